// A dropped path taken apart: folder and name give the path back, the name
// holds no separator, and the kind is the name's last four characters with
// Latin letters in capitals.

#include "FuzzSupport.h"

#include "merge/files/FileList.h"
#include "merge/files/FileRow.h"

#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    for (const QString &path : {unitsOf(bytes), QFile::decodeName(bytes.toByteArray())}) {
        const FileRow parts = fileRowFor(path);
        FUZZ_CHECK(parts.folder + parts.fileName == path);
        FUZZ_CHECK(!parts.fileName.contains(u'/'));
        FUZZ_CHECK(parts.folder.isEmpty() || parts.folder.endsWith(u'/'));

        const QString kind = FileKind(parts.fileName);
        const QString last = parts.fileName.right(4);
        FUZZ_CHECK(kind.size() == last.size());
        for (qsizetype i = 0; i < kind.size(); ++i) {
            const char16_t c = last[i].unicode();
            FUZZ_CHECK(kind[i].unicode() == (c >= u'a' && c <= u'z' ? c - 32 : c));
        }
        FUZZ_CHECK(IsMergeableKind(kind)
                   == (kind == QStringLiteral(".TXT") || kind == QStringLiteral(".RTF")));

        // A dropped item: a local file's path keeps its name, without a
        // separator at its end; anything else is no file.
        const QString local = DroppedLocalPath(QUrl::fromLocalFile(path));
        FUZZ_CHECK(local.size() <= 1 || !local.endsWith(u'/'));
        DroppedLocalPath(QUrl(path));
    }
    return 0;
}
