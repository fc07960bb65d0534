#include "MergeRunTest.h"
#include "merge/text/Codec.h"
#include "support/AddressSpace.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <unistd.h>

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

// A file far bigger than the address space left, in a code page told from
// its bytes, is merged and its duplicates removed a piece at a time: the
// same bytes as without the limit.
TEST_F(MergeRunBudgetTest, bigFileOfACodePageIsMergedWithinALimitOnMemory)
{
#ifdef TXTMERGE_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room under such a limit";
#else
    const LocaleScope locale("zh_CN.UTF-8");
    const Codec &gbk = Codec::forCodePage(936);
    QString block;
    for (int i = 0; i < 1000; ++i)
        block += QStringLiteral("第%1章 中文的一行，又一行\r\n").arg(i * 7 % 600);
    const QByteArray bytes = gbk.encode(block).repeated(2600);
    const QList<FileRow> rows{writeFile(QStringLiteral("big.txt"), bytes)};
    m_settings.detectEncodings = true;
    m_settings.constantDuringRun = true;
    m_settings.memory = 16 << 20;
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal);
        m_settings.withoutDuplicates = removal;
        expectDone(merge(rows));
        const QByteArray unlimited = readFile(QStringLiteral("all.txt"));
        if (!removal) {
            EXPECT_TRUE(unlimited
                        == "\xEF\xBB\xBF"
                               + Codec::forEncoding(Encoding::Utf8).encode(block).repeated(2600));
        }
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("all.txt"))));
        // Less room than the file takes, the budget and a few pieces besides.
        const ChildRun run = mergeInChild(rows, []() {
            if (!limitAddressSpaceToMappedPlus(48 << 20))
                ::_exit(3);
        });
        EXPECT_TRUE(run.succeeded) << run.error.toStdString();
        EXPECT_TRUE(readFile(QStringLiteral("all.txt")) == unlimited);
    }
#endif
}

} // namespace
