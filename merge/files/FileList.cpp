/*
 * Gives a file's kind from the end of its name, tells which kinds can be merged, and finds local
 * paths and file sizes. Also formats a size as kilobytes text.
 */
#include "merge/files/FileList.h"

#include "merge/base/FilePath.h"

#include <QLocale>
#include <QUrl>

#include <sys/stat.h>

namespace {
constexpr QChar PathSeparator = u'/';
}

QString FileKind(const QString &name)
{
    // The last four characters in ASCII capitals, or the whole name when it is shorter: "a.txt"
    // gives ".TXT".
    QString kind = name.right(4);
    for (QChar &c : kind) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return kind;
}

bool IsMergeableKind(const QString &kind)
{
    return kind == QStringLiteral(".TXT") || kind == QStringLiteral(".RTF");
}

QString DroppedLocalPath(const QUrl &item)
{
    QString path = pathOfFileUrl(item);
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (path.size() > 1 && path.endsWith(PathSeparator))
        path.chop(1);
    return path;
}

qint64 FileSizeByName(const QString &path)
{
    struct stat entry {};
    const QByteArray name = pathBytes(path);
    // Gives -1 for an empty path, one holding a NUL byte, one that stat cannot read, or a
    // directory.
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &entry) != 0
        || S_ISDIR(entry.st_mode))
        return -1;
    return entry.st_size;
}

QString SizeText(qint64 size, const QLocale &locale)
{
    // Whole hundredths of a KB in integers, so that no rounding error of a
    // double can move a half to the wrong side.
    const bool negative = size < 0;
    const quint64 bytes = negative ? 0 - static_cast<quint64>(size) : static_cast<quint64>(size);
    // Rounds to the nearest hundredth, with halves rounded up: 1536 gives 150 ("1.50 KB"), and
    // 2047 gives 100 + 100 = 200 ("2.00 KB").
    const quint64 hundredths = bytes / 1024 * 100 + (bytes % 1024 * 100 + 512) / 1024;
    // No minus sign when the size rounds to zero, so the text never reads "-0.00".
    const QString sign = negative && hundredths != 0 ? QStringLiteral("-") : QString();
    const quint64 fraction = hundredths % 100;
    return sign + QString::number(hundredths / 100) + locale.decimalPoint()
           + (fraction < 10 ? QStringLiteral("0") : QString()) + QString::number(fraction)
           + QStringLiteral(" KB");
}
