/*
 * Works out how much memory duplicate removal may use and where its spill files go. A size the
 * user gives is read by parseMemorySize; with none, defaultMemoryBudget starts from physical
 * memory, lowers it to the control group limit that controlGroupMemoryLimit finds and to the soft
 * address space and heap limits, and keeps a quarter. memoryBudgetFor raises either result to the
 * floor.
 */
#include "merge/dedup/MemoryBudget.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

std::optional<qint64> parseMemorySize(QStringView text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    // At most 18 digits fit a qint64 unchecked, and at most one character may follow them as the
    // suffix.
    if (digits == 0 || digits > 18 || text.size() - digits > 1)
        return std::nullopt;
    const qint64 number = text.first(digits).toLongLong();
    // A bare number counts in KiB: "5" is 5120 bytes.
    const QChar suffix = digits < text.size() ? text[digits] : QChar(u'K');
    if (suffix == u'%') {
        if (number > 100 || physicalMemory() == 0)
            return std::nullopt;
        // "50%" with 8 GiB of memory gives 4 GiB; a share that rounds to zero is refused.
        const qint64 share = qint64(double(physicalMemory()) * double(number) / 100);
        return share > 0 ? std::optional(share) : std::nullopt;
    }
    static constexpr char16_t kUnits[] = u"bKMGT";
    int power = -1;
    // Letters match either case, so "64m" and "64M" both give power 2, and 64 * 1024 * 1024 =
    // 67108864 bytes.
    for (int i = 0; i < 5; ++i) {
        if (suffix.toUpper() == QChar(kUnits[i]).toUpper())
            power = i;
    }
    if (power < 0 || number == 0)
        return std::nullopt;
    qint64 bytes = number;
    for (int i = 0; i < power; ++i) {
        // Refuses a product that would pass the largest qint64 instead of wrapping.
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
    // sysconf gives -1 when it cannot tell, which ends here as 0.
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

namespace {

// The number a control group file holds; none for "max" (no limit) or
// anything else.
std::optional<qint64> limitIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Only the first 64 bytes of the first line are read; "max" does not parse, and 0 counts as no
    // limit.
    const qint64 value = file.readLine(64).trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<qint64> controlGroupMemoryLimit(const QByteArray &selfCgroup, const QString &root)
{
    std::optional<qint64> lowest;
    for (const QByteArray &line : selfCgroup.split('\n')) {
        // hierarchy:controllers:path, as "0::/user.slice" (version 2) or
        // "4:memory:/docker/3f2a" (version 1).
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        QStringList mounts;
        QString file;
        // Version 2 lines have hierarchy 0 and no controllers.
        if (fields[0] == "0" && fields[1].isEmpty()) {
            // Mounted alone, or beside version 1 as "unified".
            mounts = {root, root + QStringLiteral("/unified")};
            file = QStringLiteral("memory.max");
        } else if (fields[1].split(',').contains("memory")) {
            mounts = {root + QStringLiteral("/memory")};
            file = QStringLiteral("memory.limit_in_bytes");
        } else {
            continue;
        }
        // The path itself may hold ':'.
        QString group = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
        // A group's limit holds for every group below it.
        for (;;) {
            for (const QString &mount : std::as_const(mounts)) {
                const std::optional<qint64> limit = limitIn(mount + group + u'/' + file);
                if (limit && (!lowest || *limit < *lowest))
                    lowest = limit;
            }
            if (group.isEmpty() || group == u"/")
                break;
            // Walks up one level at a time: "/a/b" becomes "/a", then "", whose file at the
            // mount's root is read before the loop ends.
            group.truncate(std::max<qsizetype>(0, group.lastIndexOf(u'/')));
        }
    }
    return lowest;
}

qint64 defaultMemoryBudget()
{
    qint64 memory = physicalMemory();
    // With memory unknown, 4 GiB stands in.
    if (memory == 0)
        memory = qint64(4) << 30;
    QFile self(QStringLiteral("/proc/self/cgroup"));
    if (self.open(QIODevice::ReadOnly)) {
        const std::optional<qint64> limit =
            controlGroupMemoryLimit(self.readAll(), QStringLiteral("/sys/fs/cgroup"));
        if (limit)
            memory = std::min(memory, *limit);
    }
    // A limit on the address space or the heap is less memory to use.
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        // Only the soft limit counts, held to the largest qint64.
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            memory = std::min(memory, qint64(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)));
    }
    // A quarter leaves room for everything the run holds besides its budget.
    return memory / 4;
}

qint64 memoryBudgetFor(qint64 asked)
{
    // A zero or negative request takes the default; no result is below the floor.
    return std::max(asked > 0 ? asked : defaultMemoryBudget(), kMemoryBudgetFloor);
}

QString defaultSpillFolder(const QString &outputFolder)
{
    // An empty TMPDIR counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("TMPDIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!outputFolder.isEmpty())
        return outputFolder;
    return QStringLiteral("/tmp");
}
