/*
 * Checks that DuplicateRemover, fed lines one at a time or as one text within a memory budget,
 * keeps exactly the lines that RemoveDuplicateLines keeps in memory, across locales, budgets and
 * input shapes, whether or not it spills. The helpers build mixed inputs and the in-memory
 * reference answer. Each test then drives addLine or addText followed by finish. They check the
 * spill folder is empty afterwards, that stop requests end the run as Stopped, and the order of
 * progress reports. Other tests cover SortedRuns merging in passes. Child processes run via
 * inChild cover a full disk, termination and a capped address space, and report back through small
 * exit codes.
 */
#include "merge/base/PhaseWatch.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/DuplicateRemover.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/dedup/SortedRuns.h"
#include "merge/dedup/SpillFile.h"
#include "merge/text/LineList.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/RemoveDuplicateLines.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stop_token>
#include <sys/resource.h>
#include <tuple>
#include <vector>

namespace {

// Copies each view into an owned QString, so the result still holds valid text after the LineList
// goes away.
QStringList texts(const LineList &lines)
{
    QStringList result;
    for (const QStringView line : lines)
        result.append(line.toString());
    return result;
}

// Lines with repeats, case and width variants, spaces, Chinese and accents,
// spread so that equal lines fall in different runs.
QStringList mixedLines(int count)
{
    // Fifteen words. Since 7 and 15 share no factor, index (i * 7) % 15 visits every word once in
    // any 15 consecutive i, and equal words end up far apart in the input.
    static const QStringList kWords{QStringLiteral("apple"),
                                    QStringLiteral("APPLE"),
                                    QStringLiteral("Ａｐｐｌｅ"),
                                    QStringLiteral("中文"),
                                    QStringLiteral("汉字"),
                                    QStringLiteral("     "),
                                    QString(),
                                    QStringLiteral(" "),
                                    QStringLiteral("résumé"),
                                    QStringLiteral("resume"),
                                    QStringLiteral("Zürich"),
                                    QStringLiteral("ı"),
                                    QStringLiteral("I"),
                                    QStringLiteral("ch"),
                                    QStringLiteral("cH")};
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const QString &word = kWords[(i * 7) % kWords.size()];
        // Every third line is the bare word; the rest get a suffix in 0..count/4. Example: count
        // 300, i 1 gives kWords[7] " " plus "31", that is " 31". count/4 + 1 is at least 1, so the
        // modulo never divides by zero.
        lines.append(i % 3 == 0 ? word : word + QString::number((i * 31) % (count / 4 + 1)));
    }
    return lines;
}

// The reference answer: the same collation applied to the whole input in memory, with no budget.
QStringList inMemory(const QStringList &input, const Collation &collation)
{
    LineList lines;
    for (const QString &line : input)
        lines.append(line);
    RemoveDuplicateLines(lines, collation);
    return texts(lines);
}

struct Removal {
    QStringList kept;
    bool spilled = false;
};

// Feeds the lines one by one, or as one text with mixed line breaks.
Removal removeWithin(const QStringList &input, const Collation &collation, qint64 budget,
                     const QString &folder, bool asText)
{
    const RunControl control;
    DuplicateRemover remover(collation, budget, folder, control);
    if (asText) {
        QString text;
        static const QString kBreaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"),
                                          QStringLiteral("\r")};
        for (qsizetype i = 0; i < input.size(); ++i) {
            // A lone CR before an empty line would join with its LF.
            const QString &lineBreak = kBreaks[i % 3];
            // Lone CR is swapped for CR LF, so the breaks cycle CR LF, LF, CR LF. For example, i 2
            // ends with CR LF, not CR.
            text += input[i] + (lineBreak == u"\r" ? QStringLiteral("\r\n") : lineBreak);
        }
        EXPECT_TRUE(remover.addText(text));
    } else {
        for (const QString &line : input)
            EXPECT_TRUE(remover.addLine(line));
    }
    Removal result;
    // Read before finish, so it records whether adding the lines alone went over the budget.
    result.spilled = remover.spilled();
    // finish passes each kept line to the callback in output order and must report Done.
    EXPECT_EQ(remover.finish([&](QStringView line) { result.kept.append(line.toString()); }),
              RunOutcome::Done);
    return result;
}

// Each test gets a fresh temporary folder for spills. Tests check it ends up empty.
class DuplicateRemoverTest : public ::testing::Test {
protected:
    QTemporaryDir m_folder;
};

TEST_F(DuplicateRemoverTest, spilledRunsKeepWhatMemoryKeepsInEveryLocaleAndBudget)
{
    ASSERT_TRUE(m_folder.isValid());
    const QList<QStringList> inputs{
        {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B"),
         QString()},
        {QStringLiteral("     "), QStringLiteral("x"), QStringLiteral("     ")},
        {},
        mixedLines(300),
        mixedLines(3000),
    };
    // The empty locale name is tested alongside named ones, as is tr_TR with its dotless i in
    // mixedLines.
    for (const char *locale : {"en_US", "zh_CN", "", "tr_TR", "cs_CZ", "th_TH"}) {
        const Collation collation{QByteArray(locale)};
        for (const QStringList &input : inputs) {
            const QStringList expected = inMemory(input, collation);
            // 4096 and 20000 bytes are small enough to force spills on large inputs. 1 << 30 is
            // large enough that nothing spills.
            for (const qint64 budget : {qint64(4096), qint64(20000), qint64(1) << 30}) {
                for (const bool asText : {false, true}) {
                    SCOPED_TRACE(testing::Message() << locale << " lines " << input.size()
                                                    << " budget " << budget << " text " << asText);
                    const Removal removal =
                        removeWithin(input, collation, budget, m_folder.path(), asText);
                    EXPECT_EQ(removal.kept, expected);
                    // Only the 3000-line input is required to spill, and only at the two small
                    // budgets; smaller inputs may or may not spill.
                    if (input.size() >= 3000 && budget <= 20000) {
                        EXPECT_TRUE(removal.spilled);
                    }
                    if (budget > 20000) {
                        EXPECT_FALSE(removal.spilled);
                    }
                }
            }
        }
    }
    // After 6 locales × 5 inputs × 3 budgets × 2 forms, no spill file, hidden or not, is left
    // behind.
    EXPECT_TRUE(
        QDir(m_folder.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(DuplicateRemoverTest, textCutBetweenRunsSplitsAsTheWholeText)
{
    ASSERT_TRUE(m_folder.isValid());
    const Collation collation{QByteArray("en_US")};
    // Breaks of every kind at every place a cut can fall, a NUL that ends
    // the text, and a last line without a break.
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QString::number(i % 1500)
                + QStringList{u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u"\n\r"_qs, u"\r\r\n"_qs}[i % 5];
    text += QStringLiteral("last");
    // The expected lines come from splitIntoLines on the same whole text, so the remover only has
    // to split as that function does, NUL included.
    for (const QString &whole : {text, QString(text + QChar(0) + QStringLiteral("gone\nalso"))}) {
        LineList lines;
        splitIntoLines(whole, lines);
        RemoveDuplicateLines(lines, collation);
        const RunControl control;
        // A 4096-byte budget with 4000 lines must spill, so the text is cut between runs.
        DuplicateRemover remover(collation, 4096, m_folder.path(), control);
        ASSERT_TRUE(remover.addText(whole));
        EXPECT_TRUE(remover.spilled());
        QStringList kept;
        ASSERT_EQ(remover.finish([&](QStringView line) { kept.append(line.toString()); }),
                  RunOutcome::Done);
        EXPECT_EQ(kept, texts(lines));
    }
}

TEST_F(DuplicateRemoverTest, spillFileHasNoNameEvenWhileRunsAreMerged)
{
    ASSERT_TRUE(m_folder.isValid());
    const Collation collation{QByteArray("zh_CN")};
    const RunControl control;
    DuplicateRemover remover(collation, 4096, m_folder.path(), control);
    for (const QString &line : mixedLines(2000))
        ASSERT_TRUE(remover.addLine(line));
    ASSERT_TRUE(remover.spilled());
    int seen = 0;
    remover.finish([&](QStringView) {
        // Checked at the first delivered line, while the merge is still reading the runs.
        if (seen++ == 0) {
            EXPECT_TRUE(QDir(m_folder.path())
                            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot));
        }
    });
    // Guards against a finish that delivered nothing, which would make the check above vacuous.
    EXPECT_GT(seen, 0);
}

TEST_F(DuplicateRemoverTest, stopWhileSpillingOrMergingEndsStopped)
{
    ASSERT_TRUE(m_folder.isValid());
    const Collation collation{QByteArray("en_US")};
    const QStringList input = mixedLines(30000);
    for (const bool duringMerge : {false, true}) {
        SCOPED_TRACE(duringMerge);
        std::stop_source source;
        RunControl control;
        // Requesting stop on source makes the remover see it through control.stop.
        control.stop = source.get_token();
        DuplicateRemover remover(collation, 16384, m_folder.path(), control);
        bool stopped = false;
        for (const QString &line : input) {
            // In the spill case, stop is requested right after the first spill. The next addLine
            // must then return false.
            if (!duringMerge && remover.spilled())
                source.request_stop();
            if (!remover.addLine(line)) {
                stopped = true;
                break;
            }
        }
        // Stopping in the merge case must not affect adding, so every addLine succeeds there.
        EXPECT_EQ(stopped, !duringMerge);
        if (duringMerge) {
            int given = 0;
            // Stop is requested as the first kept line arrives; finish must stop early and report
            // Stopped.
            EXPECT_EQ(remover.finish([&](QStringView) {
                if (++given == 1)
                    source.request_stop();
            }),
                      RunOutcome::Stopped);
            // Fewer than 15000 lines delivered shows the merge actually stopped rather than
            // running to the end.
            EXPECT_LT(given, input.size() / 2);
        }
    }
}

TEST_F(DuplicateRemoverTest, fullDiskWhileSpillingIsAWriteErrorNamingTheFolder)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString folder = m_folder.path();
    const int code = inChild([&folder]() {
        // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Caps every file the child writes at 16384 bytes, smaller than the spill of 20000 lines.
        const rlimit limit{16384, 16384};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        const Collation collation{QByteArray("en_US")};
        const RunControl control;
        try {
            // Budget 8192 makes the remover spill and hit the cap.
            DuplicateRemover remover(collation, 8192, folder, control);
            for (const QString &line : mixedLines(20000))
                remover.addLine(line);
            remover.finish([](QStringView) {});
        } catch (const ESpillWriteError &failure) {
            const QString text = errorBoxText(failure);
            // The error box names the class as EWriteError, while the detail carries the folder
            // and the EFBIG system text.
            const bool named = text.startsWith(u"ClassName: EWriteError\r")
                               && failure.detail().contains(folder)
                               && failure.detail().contains(systemErrorText(EFBIG));
            // Exit codes: 0 passes, 2 means the error text was wrong, 1 that nothing was thrown, 3
            // that the limit could not be set.
            return named ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    // Even after a failed write, the partial spill file is gone.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot));
}

TEST_F(DuplicateRemoverTest, terminatedWhileSpilledLeavesNoFile)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString folder = m_folder.path();
    const int code = inChild([&folder]() {
        const Collation collation{QByteArray("en_US")};
        const RunControl control;
        DuplicateRemover remover(collation, 4096, folder, control);
        for (const QString &line : mixedLines(2000))
            remover.addLine(line);
        if (!remover.spilled())
            return 1;
        // Restores the default action, so raising SIGTERM kills the child outright without running
        // any cleanup code.
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
        return 2;
    });
    // inChild is expected to report death by SIGTERM as 128 plus the signal number, so 1 or 2 mean
    // the child went on living.
    EXPECT_EQ(code, 128 + SIGTERM);
    // The folder is empty even though the process died while spilled.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot));
}

TEST_F(DuplicateRemoverTest, reportsSpillingThenMergingRuns)
{
    ASSERT_TRUE(m_folder.isValid());
    const Collation collation{QByteArray("en_US")};
    std::vector<std::tuple<RunPhase, qint64, qint64>> reports;
    RunControl control;
    // Records every report in call order, for the phase checks below.
    control.report = [&](RunPhase phase, qint64 done, qint64 total) {
        reports.emplace_back(phase, done, total);
    };
    DuplicateRemover remover(collation, 4096, m_folder.path(), control);
    for (const QString &line : mixedLines(20000))
        ASSERT_TRUE(remover.addLine(line));
    qint64 kept = 0;
    ASSERT_EQ(remover.finish([&](QStringView) { ++kept; }), RunOutcome::Done);
    ASSERT_FALSE(reports.empty());
    // Spilling starts before any merge report; after the first MergingRuns report, no SpillingRuns
    // report may follow.
    EXPECT_EQ(std::get<0>(reports.front()), RunPhase::SpillingRuns);
    const auto firstMerge = std::find_if(reports.begin(), reports.end(), [](const auto &r) {
        return std::get<0>(r) == RunPhase::MergingRuns;
    });
    ASSERT_NE(firstMerge, reports.end());
    EXPECT_TRUE(std::all_of(reports.begin(), firstMerge, [](const auto &r) {
        return std::get<0>(r) == RunPhase::SpillingRuns;
    }));
    EXPECT_TRUE(std::all_of(firstMerge, reports.end(),
                            [](const auto &r) { return std::get<0>(r) == RunPhase::MergingRuns; }));
    // Every record of every run is read, more than the lines kept.
    EXPECT_EQ(std::get<1>(reports.back()), std::get<2>(reports.back()));
    // The final total counts every record in every run, duplicates included, so it must exceed the
    // number of lines kept.
    EXPECT_GT(std::get<2>(reports.back()), kept);
}

// More runs than the merge's buffers read at once are merged in passes, at
// every width of pass, into what one merge and the removal in memory keep.
TEST_F(DuplicateRemoverTest, runsMergedInPassesKeepWhatMemoryKeeps)
{
    ASSERT_TRUE(m_folder.isValid());
    const Collation collation{QByteArray("en_US")};
    const QStringList input = mixedLines(3000);
    const QStringList expected = inMemory(input, collation);
    // The smallest buffer per run; SortedRuns is built with exactly this much per run.
    constexpr std::size_t floor = SortedRuns::kRunBufferFloor;
    // Merge widths of 2, 5 and 64 floors, so how many runs can be read at once changes per round.
    for (const std::size_t buffers : {2 * floor, 5 * floor, 64 * floor}) {
        SCOPED_TRACE(buffers);
        SortedRuns runs(m_folder.path(), floor);
        PhaseWatch watch;
        // Chunks of 97 lines, so 3000 lines give 30 full runs plus one of 90, that is 31 runs.
        for (qsizetype first = 0; first < input.size(); first += 97) {
            LineList chunk;
            for (const QString &line : input.mid(first, 97))
                chunk.append(line);
            // Each run is passed the position of its first line in input.
            ASSERT_TRUE(runs.addRun(chunk, quint64(first), collation, 7, watch));
        }
        // The runs must outnumber five times what 5 floors of buffers merge at once, so at least
        // the two narrower widths need several passes.
        ASSERT_GT(runs.runCount(), 5 * SortedRuns::runsAtOnce(5 * floor));
        QStringList kept;
        EXPECT_EQ(
            runs.merge(
                buffers, [&](QStringView line) { kept.append(line.toString()); }, RunControl{}),
            RunOutcome::Done);
        EXPECT_EQ(kept, expected);
    }
}

// The merge keeps to its buffers however many runs there are: with the
// address space limited to a little above what the process holds, a removal
// in a tiny budget that spills thousands of runs finishes with what memory
// keeps.
TEST_F(DuplicateRemoverTest, thousandsOfRunsMergeWithinALimitOnTheAddressSpace)
{
#if defined(TXTMERGE_UNDER_ASAN)
    GTEST_SKIP() << "no limit on the address space under the address sanitizer";
#else
    ASSERT_TRUE(m_folder.isValid());
    // Example: i 0 gives "0X", i 1 gives "7919x". The product stays below 2^31 for i < 200000, so
    // int does not overflow.
    const auto line = [](int i) -> QString {
        return QString::number(i * 7919 % 60000) + QLatin1Char(i % 3 ? 'x' : 'X');
    };
    constexpr int kLines = 200000;
    const Collation collation{QByteArray("en_US")};
    // The child makes its lines as it goes and writes what it keeps to a
    // file: memory it would take from the heap first would hide its use.
    const QString keptPath = m_folder.filePath(QStringLiteral("kept.txt"));
    const int code = inChild([&] {
        // Allows only 8 MiB of address space beyond what is already mapped. Return code 2 means
        // the limit could not be set.
        if (!limitAddressSpaceToMappedPlus(qint64(8) << 20))
            return 2;
        try {
            QFile kept(keptPath);
            if (!kept.open(QIODevice::WriteOnly))
                return 3;
            const RunControl control;
            DuplicateRemover remover(collation, 4096, m_folder.path(), control);
            for (int i = 0; i < kLines; ++i) {
                if (!remover.addLine(line(i)))
                    return 4;
            }
            // One UTF-8 line per kept line, with an LF, to compare byte for byte with the
            // reference below.
            const auto write = [&](QStringView text) { kept.write(text.toUtf8() + '\n'); };
            return remover.finish(write) == RunOutcome::Done ? 0 : 5;
        } catch (const std::bad_alloc &) {
            return 6;
        }
    });
    ASSERT_EQ(code, 0);
    LineList lines;
    // The reference is built in the parent only, so its memory never counts against the child's
    // limit.
    for (int i = 0; i < kLines; ++i)
        lines.append(line(i));
    RemoveDuplicateLines(lines, collation);
    QByteArray expected;
    for (const QStringView kept : std::as_const(lines))
        expected += kept.toUtf8() + '\n';
    QFile kept(keptPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), expected);
    // Removes the output so the shared folder holds nothing from this test.
    kept.remove();
#endif
}

} // namespace
