// Options that change while a merge runs: the merge that writes as it reads
// gives the bytes of the one that keeps every line, for the same answers at
// the same moments, even where an answer asked after the last row (duplicate
// removal, the output's encoding or path) undoes what it had begun with.
#include "MergeRunTest.h"

#include "merge/text/LineList.h"
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QDir>

#include <map>

namespace {

// The settings as the pump changes them: at pump n (one before each row),
// change n is made.
using Changes = std::map<int, std::function<void(MergeSettings &)>>;

struct Case {
    const char *label;
    std::function<void(MergeSettings &)> start;
    Changes changes;
};

class MergeRunAnswersTest : public MergeRunTest {
protected:
    struct Outcome {
        RunOutcome outcome = RunOutcome::Failed;
        QByteArray bytes;
        QStringList entries;
        int pumps = 0;
    };

    // Merges the rows in one of the two ways from the settings start gives,
    // making the changes as the pumps come; returns the output and the
    // folder's entries, then removes what the merge made.
    Outcome mergeOneWay(bool keepingLines, const QList<FileRow> &rows, const Case &c)
    {
        m_settings = MergeSettings();
        m_settings.folder = m_dir.path();
        m_settings.name = QStringLiteral("all");
        m_settings.textEncoding = Encoding::Utf8;
        if (c.start)
            c.start(m_settings);
        Outcome result;
        MergeRun run(m_settings);
        run.setErrorHandler([this](const QString &text) { m_errors.append(text); });
        run.setControl({[&] {
                            const auto change = c.changes.find(++result.pumps);
                            if (change != c.changes.end())
                                change->second(m_settings);
                        },
                        {}});
        LineList lines;
        result.outcome = (keepingLines ? run.run(rows, lines) : run.run(rows)).outcome;
        const QString output = m_settings.folder + u'/' + m_settings.name + m_settings.extension;
        result.bytes = readAll(output);
        result.entries = folderEntries();
        for (const QString &made : result.entries) {
            if (made.startsWith(u"in"))
                continue;
            if (!QFile::remove(path(made)))
                QDir(path(made)).removeRecursively();
        }
        return result;
    }
};

TEST_F(MergeRunAnswersTest, writingAsItReadsGivesTheBytesOfKeepingEveryLine)
{
    const LocaleScope locale("en_US.UTF-8");
    const QList<FileRow> rows{
        writeFile(QStringLiteral("in1.txt"), "\xEF\xBB\xBFone\r\nB\nzwei\r"),
        writeFile(QStringLiteral("in2.txt"), QByteArray("\xFF\xFE"
                                                        "a\0\r\0\n\0\xE9\0",
                                                        10)),
        writeFile(QStringLiteral("in3.txt"), "b\r\n\xE4\xB8\xAD\xFF\r\nbee\n")};
    const QString elsewhere = path(QStringLiteral("out"));
    const Case cases[] = {
        {"nothing changes", {}, {}},
        {"name line, then blank line switched on",
         {},
         {{2, [](MergeSettings &s) { s.withFileName = true; }},
          {3, [](MergeSettings &s) { s.withBlankLine = true; }}}},
        {"name line switched off before the last file",
         [](MergeSettings &s) { s.withFileName = s.withBlankLine = true; },
         {{3, [](MergeSettings &s) { s.withFileName = false; }}}},
        {"encoding changed between files, so the output's too",
         {},
         {{2, [](MergeSettings &s) { s.textEncoding = Encoding::Unicode; }},
          {3, [](MergeSettings &s) { s.textEncoding = Encoding::Ascii; }}}},
        {"encoding changed and back again",
         [](MergeSettings &s) { s.textEncoding = Encoding::Ansi; },
         {{2, [](MergeSettings &s) { s.textEncoding = Encoding::Utf7; }},
          {3, [](MergeSettings &s) { s.textEncoding = Encoding::Ansi; }}}},
        {"output name changed",
         {},
         {{2, [](MergeSettings &s) { s.name = QStringLiteral("renamed"); }}}},
        {"duplicate removal switched on",
         [](MergeSettings &s) { s.withBlankLine = true; },
         {{2, [](MergeSettings &s) { s.withoutDuplicates = true; }},
          {3, [](MergeSettings &s) { s.textEncoding = Encoding::UnicodeBigEndian; }}}},
        {"duplicate removal switched off",
         [](MergeSettings &s) { s.withoutDuplicates = true; },
         {{2, [](MergeSettings &s) { s.withoutDuplicates = false; }}}},
        {"missing output folder made and chosen",
         [&](MergeSettings &s) { s.folder = elsewhere; },
         {{2,
           [&](MergeSettings &s) {
               QDir().mkdir(elsewhere);
               s.extension = QStringLiteral(".rtf");
           }}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome kept = mergeOneWay(true, rows, c);
        const Outcome streamed = mergeOneWay(false, rows, c);
        EXPECT_EQ(kept.outcome, RunOutcome::Done);
        EXPECT_EQ(streamed.outcome, RunOutcome::Done);
        EXPECT_EQ(streamed.bytes, kept.bytes);
        EXPECT_EQ(streamed.entries, kept.entries);
        EXPECT_NE(kept.bytes, QByteArray("<missing>"));
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

} // namespace

namespace {

TEST_F(MergeRunTest, duplicateRemovalAndTheWritingAfterItAreReportedAsPhases)
{
    m_settings.withoutDuplicates = true;
    QList<std::tuple<RunPhase, qint64, qint64>> reports;
    MergeRun run(m_settings);
    RunControl control;
    control.report = [&](RunPhase phase, qint64 done, qint64 total) {
        reports.append({phase, done, total});
    };
    run.setControl(control);
    ASSERT_TRUE(done(run.run({writeFile(QStringLiteral("a.txt"), "bb\r\na\r\n"),
                              writeFile(QStringLiteral("b.txt"), "a\r\n")})));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(std::get<0>(reports.first()), RunPhase::RemovingDuplicates);
    // The writing comes last and counts the lines "a", "bb" and their CR LF.
    EXPECT_EQ(std::get<0>(reports.last()), RunPhase::Writing);
    EXPECT_EQ(std::get<2>(reports.last()), 7);
    for (const auto &[phase, done, total] : reports)
        EXPECT_LE(done, total > 0 ? total : done);
}

// A file big enough to be read and written while the caller pumps gives the
// bytes of one read at once, in both ways.
TEST_F(MergeRunTest, bigFileMergedWhileThePumpRunsGivesTheSameBytes)
{
    QByteArray big;
    while (big.size() <= (qsizetype(9) << 20))
        big += "a line of text\n\xE4\xB8\xAD\r\n";
    const QList<FileRow> rows{writeFile(QStringLiteral("small.txt"), "x"),
                              writeFile(QStringLiteral("big.txt"), big)};
    m_settings.textEncoding = Encoding::Utf8;
    m_pump = [] {};
    expectDone(merge(rows));
    const QByteArray streamed = readFile(QStringLiteral("all.txt"));
    LineList lines;
    MergeRun run(m_settings);
    run.setControl({m_pump, {}});
    expectDone(run.run(rows, lines));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), streamed);
    EXPECT_EQ(streamed.size(), 3 + 3 + big.size() + big.count('\n') - big.count("\r\n"));
}

} // namespace
