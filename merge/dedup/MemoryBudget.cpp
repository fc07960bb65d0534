#include "merge/dedup/MemoryBudget.h"

#include <QtGlobal>

#include <limits>
#include <unistd.h>

std::optional<qint64> parseMemorySize(QStringView text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    if (digits == 0 || digits > 18 || text.size() - digits > 1)
        return std::nullopt;
    const qint64 number = text.first(digits).toLongLong();
    const QChar suffix = digits < text.size() ? text[digits] : QChar(u'K');
    if (suffix == u'%') {
        if (number > 100 || physicalMemory() == 0)
            return std::nullopt;
        const qint64 share = qint64(double(physicalMemory()) * double(number) / 100);
        return share > 0 ? std::optional(share) : std::nullopt;
    }
    static constexpr char16_t kUnits[] = u"bKMGT";
    int power = -1;
    for (int i = 0; i < 5; ++i) {
        if (suffix.toUpper() == QChar(kUnits[i]).toUpper())
            power = i;
    }
    if (power < 0 || number == 0)
        return std::nullopt;
    qint64 bytes = number;
    for (int i = 0; i < power; ++i) {
        if (bytes > std::numeric_limits<qint64>::max() / 1024)
            return std::nullopt;
        bytes *= 1024;
    }
    return bytes;
}

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

qint64 defaultMemoryBudget()
{
    const qint64 memory = physicalMemory();
    return memory > 0 ? memory / 4 : qint64(1) << 30;
}

QString defaultSpillFolder(const QString &outputFolder)
{
    const QString fromEnvironment = qEnvironmentVariable("TMPDIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!outputFolder.isEmpty())
        return outputFolder;
    return QStringLiteral("/tmp");
}
