#include "MergeRunTest.h"
#include "support/QtPrinters.h"

namespace {

// Lines with repeats that differ in case, spread over files of more than a
// tiny budget holds, raised to its floor.
QByteArray wordsFile(int seed)
{
    QByteArray bytes;
    for (int i = 0; i < 6000; ++i)
        bytes += (i % 2 ? "Word" : "WORD") + QByteArray::number((i * 7 + seed) % 900) + "\r\n";
    return bytes;
}

class MergeRunBudgetTest : public MergeRunTest {
protected:
    void SetUp() override
    {
        MergeRunTest::SetUp();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("spill")));
        m_settings.withoutDuplicates = true;
        m_settings.textEncoding = Encoding::Utf8;
        m_settings.temporaryFolder = path(QStringLiteral("spill"));
    }

    bool spillFolderEmpty() const
    {
        return QDir(path(QStringLiteral("spill")))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(MergeRunBudgetTest, optionsThatMayChangeGiveTheSameBytesInATinyBudget)
{
    const QList<FileRow> rows{writeFile(QStringLiteral("a.txt"), wordsFile(1)),
                              writeFile(QStringLiteral("b.txt"), wordsFile(2)),
                              writeFile(QStringLiteral("c.txt"), wordsFile(3))};
    QByteArray inMemory;
    for (const qint64 memory : {qint64(0), qint64(4096)}) {
        SCOPED_TRACE(memory);
        m_settings.memory = memory;
        m_settings.withFileName = false;
        int rowsStarted = 0;
        // The name lines start with the second file: asked for each file.
        m_pump = [&] {
            if (++rowsStarted == 2)
                m_settings.withFileName = true;
        };
        expectDone(merge(rows));
        if (memory == 0)
            inMemory = readFile(QStringLiteral("all.txt"));
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), inMemory);
        EXPECT_TRUE(inMemory.startsWith("\xEF\xBB\xBF"
                                        "b\r\nc\r\n"));
        EXPECT_TRUE(spillFolderEmpty());
    }
}

TEST_F(MergeRunBudgetTest, removalClearedAfterRunsWereSpilledMergesTheFilesAsTheyAre)
{
    const QList<FileRow> rows{writeFile(QStringLiteral("a.txt"), wordsFile(1)),
                              writeFile(QStringLiteral("b.txt"), wordsFile(2))};
    m_settings.memory = 4096;
    m_pump = [&] { m_settings.withoutDuplicates = false; };
    expectDone(merge(rows));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), "\xEF\xBB\xBF" + wordsFile(1) + wordsFile(2));
    EXPECT_TRUE(spillFolderEmpty());
}

} // namespace
