/*
 * Tests the memory budget code. controlGroupMemoryLimit is run over control group trees built in a
 * temporary folder, and parseMemorySize is run over size texts with binary suffixes, a bare number
 * and percentages. defaultMemoryBudget is checked to be a quarter of the lowest of physical
 * memory, the group limit and an address-space limit. The address-space case sets its limit inside
 * a child process, so the limit ends with that child.
 */
#include "merge/dedup/MemoryBudget.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// A tree of control group files in a temporary folder, as /sys/fs/cgroup
// shows it, and the lines of /proc/self/cgroup that lead into it.
TEST(ControlGroupLimitTest, theLowestLimitOfTheGroupsAndTheGroupsAboveThem)
{
    // One MiB.
    constexpr qint64 M = qint64(1) << 20;
    struct Case {
        const char *name;
        QByteArray selfCgroup;
        std::vector<std::pair<const char *, const char *>> files;
        std::optional<qint64> limit;
    };
    // The cases cover version 2 groups, where memory.max files are read along the group's path and
    // "max" means no limit, and version 1, where the memory line's path is read under memory/ from
    // memory.limit_in_bytes. When both versions are listed, version 2 files are read under
    // unified/. A very large version 1 value is returned as it is.
    const Case cases[] = {
        {"version 2, the group's own",
         "0::/app/run\n",
         {{"app/run/memory.max", "536870912\n"}},
         512 * M},
        {"version 2, a group above",
         "0::/app/run\n",
         {{"app/run/memory.max", "max\n"}, {"app/memory.max", "268435456\n"}},
         256 * M},
        {"version 2, none set", "0::/app/run\n", {{"app/run/memory.max", "max\n"}}, std::nullopt},
        {"version 2 in a container", "0::/\n", {{"memory.max", "1073741824\n"}}, 1024 * M},
        {"version 2 beside version 1",
         "1:cpu:/\n0::/a\n",
         {{"unified/a/memory.max", "104857600\n"}},
         100 * M},
        {"version 1",
         "5:cpuacct,cpu:/x\n4:memory:/docker/3f2a\n0::/\n",
         {{"memory/docker/3f2a/memory.limit_in_bytes", "209715200\n"},
          {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         200 * M},
        {"version 1 with no limit",
         "4:memory:/docker/3f2a\n",
         {{"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         qint64(9223372036854771712)},
        {"no memory controller", "3:cpuset:/\n", {{"memory.max", "1048576\n"}}, std::nullopt},
        {"no such group", "0::/gone\n", {}, std::nullopt},
    };
    // Each case gets a fresh temporary root, so files from one case never count for another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto &[name, text] : c.files) {
            const QString path = root.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        // The temporary root takes the place of /sys/fs/cgroup.
        EXPECT_EQ(controlGroupMemoryLimit(c.selfCgroup, root.path()), c.limit);
    }
}

TEST(MemoryBudgetTest, readsSizesAsSortDoes)
{
    const qint64 k = 1024;
    struct Case {
        const char16_t *text;
        std::optional<qint64> bytes;
    };
    // A bare number counts KiB, so "100" is 102,400 bytes, and "b" counts bytes. Zero, a negative
    // number, a fraction, an unknown or lone suffix, more than 100%, and 9999999999T (about
    // 1.1e22, beyond qint64) give no size.
    const Case cases[] = {
        {u"512M", 512 * k * k},  {u"4G", 4 * k * k * k},
        {u"100", 100 * k},       {u"100b", 100},
        {u"8k", 8 * k},          {u"1T", k * k * k * k},
        {u"", std::nullopt},     {u"M", std::nullopt},
        {u"0", std::nullopt},    {u"12X", std::nullopt},
        {u"1.5G", std::nullopt}, {u"-1", std::nullopt},
        {u"101%", std::nullopt}, {u"9999999999T", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(parseMemorySize(QStringView(c.text)), c.bytes);
    }
    if (physicalMemory() > 0) {
        // A percentage is taken of physical memory and is only checked when that size is known.
        EXPECT_EQ(parseMemorySize(u"50%"), physicalMemory() / 2);
        // Only here: a test runner's own limit would change it.
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // Compared only with no address-space limit on the process, since a limit would lower the
        // budget below what is computed here.
        if (limit.rlim_cur == RLIM_INFINITY) {
            QFile self(QStringLiteral("/proc/self/cgroup"));
            const std::optional<qint64> group =
                self.open(QIODevice::ReadOnly)
                    ? controlGroupMemoryLimit(self.readAll(), QStringLiteral("/sys/fs/cgroup"))
                    : std::nullopt;
            EXPECT_EQ(defaultMemoryBudget(),
                      std::min(physicalMemory(), group.value_or(physicalMemory())) / 4);
        }
    }
}

// A limit on the address space is less memory to use.
TEST(MemoryBudgetTest, aLimitOnTheAddressSpaceLowersTheDefaultBudget)
{
#ifdef TXTMERGE_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room under such a limit";
#endif
    EXPECT_EQ(inChild([] {
                  // A 64 GiB soft limit with no hard limit. The child returns 0 when the budget
                  // matches, 1 when it does not, and 2 when the limit could not be set.
                  const rlimit limit{rlim_t(64) << 30, RLIM_INFINITY};
                  if (::setrlimit(RLIMIT_AS, &limit) != 0)
                      return 2;
                  const qint64 memory = physicalMemory() ? physicalMemory() : qint64(4) << 30;
                  // The test takes 4 GiB when physical memory is unknown. For example, a 128 GiB
                  // machine gives min(128, 64) / 4 = 16 GiB.
                  return defaultMemoryBudget() == std::min(memory, qint64(64) << 30) / 4 ? 0 : 1;
              }),
              0);
}

} // namespace
