// Paths through their bytes: any bytes come back exactly, well-formed UTF-8
// decodes as UTF-8 does, anything else leaves a kept byte, and what a person
// is shown never holds an unpaired surrogate.

#include "FuzzSupport.h"

#include "merge/base/FilePath.h"
#include "merge/files/FileList.h"
#include "merge/text/Utf8Validation.h"

#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString path = pathFromBytes(bytes);
    FUZZ_CHECK(pathBytes(path) == bytes);
    if (isWellFormedUtf8(bytes))
        FUZZ_CHECK(path == QString::fromUtf8(bytes) && !hasUnpairedSurrogate(path));
    else
        FUZZ_CHECK(hasUnpairedSurrogate(path));
    const QString shown = displayName(path);
    FUZZ_CHECK(shown.size() == path.size() && !hasUnpairedSurrogate(shown));

    // A dropped file URL gives back the path it was made from.
    if (bytes.startsWith('/') && !bytes.contains('\0')) {
        QString dropped = path;
        while (dropped.size() > 1 && dropped.endsWith(u'/'))
            dropped.chop(1);
        FUZZ_CHECK(DroppedLocalPath(fileUrl(path)) == dropped);
    }

    // Any UTF-16, surrogates of every kind included, is written as bytes that
    // read back as the same bytes.
    const QByteArray written = pathBytes(unitsOf(bytes));
    FUZZ_CHECK(pathBytes(pathFromBytes(written)) == written);
    return 0;
}
