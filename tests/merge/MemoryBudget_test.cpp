#include "merge/dedup/MemoryBudget.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// A tree of control group files in a temporary folder, as /sys/fs/cgroup
// shows it, and the lines of /proc/self/cgroup that lead into it.
TEST(ControlGroupLimitTest, theLowestLimitOfTheGroupsAndTheGroupsAboveThem)
{
    constexpr qint64 M = qint64(1) << 20;
    struct Case {
        const char *name;
        QByteArray selfCgroup;
        std::vector<std::pair<const char *, const char *>> files;
        std::optional<qint64> limit;
    };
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
        EXPECT_EQ(controlGroupMemoryLimit(c.selfCgroup, root.path()), c.limit);
    }
}

} // namespace
