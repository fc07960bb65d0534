// A stop asked for while the merge runs: the run ends at its next
// checkpoint, the old output stays and nothing is reported as an error.
#include "MergeRunTest.h"

#include "support/QtPrinters.h"

TEST_F(MergeRunTest, stopAskedForAtACheckpointKeepsTheOldOutputAndShowsNoError)
{
    const QList<FileRow> rows{writeFile(QStringLiteral("a.txt"), "a"),
                              writeFile(QStringLiteral("b.txt"), "b"),
                              writeFile(QStringLiteral("c.txt"), "c")};
    writeFile(QStringLiteral("all.txt"), "old\r\n");
    const QStringList before = folderEntries();
    struct Case {
        const char *label;
        bool streamed;
        bool removeDuplicates;
        int stopAtPump; // one before each row, then one before and after removal
    };
    for (const Case &c : {Case{"before the second file, plain", false, false, 2},
                          Case{"before the second file, streamed", true, false, 2},
                          Case{"before duplicate removal", false, true, 4},
                          Case{"after duplicate removal", false, true, 5}}) {
        SCOPED_TRACE(c.label);
        m_settings.constantDuringRun = c.streamed;
        m_settings.withoutDuplicates = c.removeDuplicates;
        m_stop = std::stop_source();
        int pumps = 0;
        m_pump = [&] {
            if (++pumps == c.stopAtPump)
                m_stop.request_stop();
        };
        const MergeResult result = merge(rows);
        EXPECT_EQ(result.outcome, RunOutcome::Stopped);
        EXPECT_TRUE(result.errorText.isEmpty());
        // Ended there: not a file more read, not a phase more begun.
        EXPECT_EQ(pumps, c.stopAtPump);
        EXPECT_TRUE(m_errors.isEmpty());
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old\r\n"));
        EXPECT_EQ(folderEntries(), before);
    }
}
