/*
 * Tests the duplicate-line removal run and its phases. A stop asked at any checkpoint must leave
 * the lines untouched, and one sorted chunk must fall into groups of collation-equal lines. Too
 * many lines must be refused with a fixed message, and each phase (first of each text, sort keys,
 * key order) must end early under a stopped PhaseWatch. A pumped run must report progress from the
 * calling thread. Expected lines always come from a plain RemoveDuplicateLines call with the same
 * collation and 7 but no RunControl.
 */
#include "merge/base/Exceptions.h"
#include "merge/base/PhaseWatch.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/IdenticalLines.h"
#include "merge/dedup/KeySort.h"
#include "merge/dedup/LineSource.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/dedup/SortKeys.h"
#include "merge/dedup/TooManyLines.h"
#include "merge/text/LineList.h"
#include "support/QtPrinters.h"
#include "support/RemoveDuplicateLines.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

// Appends each text in order, so the list keeps the given order and any repeats.
LineList lineList(const QStringList &texts)
{
    LineList lines;
    for (const QString &text : texts)
        lines.append(text);
    return lines;
}

// Copies each line view out to a QString, so results compare as QStringList values.
QStringList texts(const LineList &lines)
{
    QStringList result;
    for (const QStringView line : lines)
        result.append(line.toString());
    return result;
}

// A control that asks to stop at its stopAt-th checkpoint (never when 0) and
// counts the checkpoints it was asked.
struct StopAt {
    // The pump lambda captures this, so a StopAt is used where it was built and not copied; its
    // count starts at 1, so with stopAt 0 it never equals stopAt.
    explicit StopAt(int stopAt)
        : stopAt(stopAt)
    {
        control.stop = source.get_token();
        control.pump = [this] {
            if (++asked == this->stopAt)
                source.request_stop();
        };
    }
    int stopAt;
    int asked = 0;
    std::stop_source source;
    RunControl control;
};

// Distinct lines enough for every phase to run on worker threads and in
// several pieces.
LineList manyLines(int count)
{
    LineList lines;
    // Multiplying by the prime 7919 modulo count permutes 0 to count-1, since 7919 divides neither
    // 100000 nor 200000: lines are distinct but not in order, e.g. i = 1 gives "7919 行 Line".
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("%1 行 Line").arg((i * 7919) % count));
    return lines;
}

// Mixed case, an accented letter, an empty line, blanks and a repeated "b" give both collation
// groups and exact duplicates.
const QStringList kMixedLines{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"),
                              QStringLiteral("B"), QString(),           QStringLiteral("b"),
                              QStringLiteral("Ä"), QStringLiteral("  ")};

} // namespace

TEST(DuplicatePhasesTest, stopAtEachCheckpointLeavesTheLinesAsTheyWere)
{
    const Collation collation{QByteArray("en_US")};
    LineList expected = lineList(kMixedLines);
    RemoveDuplicateLines(expected, collation, 7);

    StopAt never(0);
    LineList lines = lineList(kMixedLines);
    EXPECT_EQ(RemoveDuplicateLines(lines, collation, 7, never.control), RunOutcome::Done);
    EXPECT_EQ(texts(lines), texts(expected));
    // Before each of its three phases, and before the lines are replaced.
    ASSERT_EQ(never.asked, 4);

    // Each k from 1 to 4 stops at exactly the k-th checkpoint: the run must say Stopped, ask no
    // more after it, and leave the lines as given.
    for (int k = 1; k <= never.asked; ++k) {
        SCOPED_TRACE(k);
        StopAt stop(k);
        LineList stopped = lineList(kMixedLines);
        EXPECT_EQ(RemoveDuplicateLines(stopped, collation, 7, stop.control), RunOutcome::Stopped);
        EXPECT_EQ(stop.asked, k);
        EXPECT_EQ(texts(stopped), kMixedLines);
    }
}

TEST(DuplicatePhasesTest, oneChunkSortsAloneIntoGroupsLedByTheirFirstLine)
{
    const Collation collation{QByteArray("en_US")};
    const LineList lines = lineList(kMixedLines);
    // A chunk of some of the lines, as an external sort would hand it.
    const std::vector<quint32> positions{7, 0, 1, 3, 5, 6};
    const LineSource source(lines, positions);
    const SortKeys keys(source, collation);
    const KeyOrder order(keys);

    // A new group opens wherever startsGroup is true; each item is read back through its position
    // in the source.
    QList<QStringList> groups;
    for (std::size_t i = 0; i < order.count(); ++i) {
        if (order.startsGroup(i))
            groups.append(QStringList());
        groups.last().append(source.at(order.item(i)).toString());
    }
    // With "a" absent, "A" stands alone, and "b", "B", "b" share one group led by position 0, in
    // the order the chunk listed them.
    const QList<QStringList> want{{QStringLiteral("  ")},
                                  {QStringLiteral("A")},
                                  {QStringLiteral("Ä")},
                                  {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b")}};
    EXPECT_EQ(groups, want);
}

TEST(DuplicatePhasesTest, refusesMoreLinesThanItNumbersByName)
{
    struct Case {
        qsizetype count, limit;
        bool refused;
    };
    // The limit is the largest value a quint32 position can hold.
    const qsizetype most = qsizetype(UINT32_MAX);
    EXPECT_EQ(kMaxLinesForDuplicateRemoval, most);
    // Counts at and one past the limit, both small and at the largest value.
    for (const Case &c : {Case{5, 5, false}, Case{6, 5, true}, Case{most, most, false},
                          Case{most + 1, most, true}}) {
        SCOPED_TRACE(c.count);
        if (!c.refused) {
            EXPECT_NO_THROW(refuseTooManyLines(c.count, c.limit));
            continue;
        }
        try {
            refuseTooManyLines(c.count, c.limit);
            ADD_FAILURE() << "not refused";
        } catch (const ETooManyLines &failure) {
            EXPECT_EQ(errorBoxText(failure),
                      QStringLiteral("ClassName: ETooManyLines\rMessage: Cannot remove duplicate "
                                     "lines from %1 lines: at most %2 lines can be sorted")
                          .arg(c.count)
                          .arg(c.limit));
        }
    }
    // With no limit given, one past UINT32_MAX is still refused.
    EXPECT_THROW(refuseTooManyLines(most + 1), ETooManyLines);
}

TEST(DuplicatePhasesTest, eachPhaseEndsEarlyWhenAskedToStopAndCountsWhatItDid)
{
    const Collation collation{QByteArray("zh_CN")};
    const LineList lines = manyLines(200000);
    const auto count = std::size_t(lines.count());
    std::stop_source stopped;
    // A token stopped before any phase starts makes every phase given it end at its first check.
    stopped.request_stop();

    PhaseWatch goOn, stop(stopped.get_token());
    const std::vector<quint32> all = firstOfEachText(lines, true, 7, nullptr, &goOn);
    EXPECT_EQ(all.size(), count);
    EXPECT_LT(firstOfEachText(lines, true, 7, nullptr, &stop).size(), count);

    const LineSource source(lines, all);
    // Restarting before each phase lets done() count only that phase's work.
    goOn.restart();
    const SortKeys keys(source, collation, &goOn);
    // Finished keys for the last line are longer than 1, while keys cut short leave its length at
    // 0.
    EXPECT_GT(keys.length(count - 1), 1U);
    const SortKeys unfinished(source, collation, &stop);
    EXPECT_EQ(unfinished.length(count - 1), 0U);

    goOn.restart();
    stop.restart();
    const KeyOrder order(keys, &goOn);
    EXPECT_EQ(goOn.done(), count);
    EXPECT_EQ(order.count(), count);
    const KeyOrder stoppedOrder(keys, &stop);
    EXPECT_LT(stop.done(), count);
}

TEST(DuplicatePhasesTest, pumpedRunReportsFromThisThreadAndKeepsTheSameLines)
{
    const Collation collation{QByteArray("zh_CN")};
    LineList expected = manyLines(100000);
    // A line differing only in case from one of the many lines gives the run something to merge.
    expected.append(QStringLiteral("1 行 LINE"));
    LineList lines = expected;
    RemoveDuplicateLines(expected, collation, 7);

    const std::thread::id here = std::this_thread::get_id();
    struct Report {
        RunPhase phase;
        qint64 done, total;
        bool here;
    };
    std::vector<Report> reports;
    RunControl control;
    control.pump = [] {};
    // Each report records whether it came on the test's thread; all must, with one phase and one
    // total, done never falling and ending equal to total.
    control.report = [&](RunPhase phase, qint64 done, qint64 total) {
        reports.push_back({phase, done, total, std::this_thread::get_id() == here});
    };
    EXPECT_EQ(RemoveDuplicateLines(lines, collation, 7, control), RunOutcome::Done);
    EXPECT_EQ(texts(lines), texts(expected));

    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].phase, RunPhase::RemovingDuplicates);
        EXPECT_TRUE(reports[i].here);
        EXPECT_EQ(reports[i].total, reports[0].total);
        if (i > 0) {
            EXPECT_GE(reports[i].done, reports[i - 1].done);
        }
    }
    EXPECT_GT(reports.back().total, 0);
    EXPECT_EQ(reports.back().done, reports.back().total);
}

TEST(DuplicatePhasesTest, stopWhilePumpedLeavesTheLinesAsTheyWere)
{
    const Collation collation{QByteArray("en_US")};
    const LineList original = manyLines(100000);
    // The second pump comes from a phase's worker or from the checkpoint
    // after it: either way the run stops there.
    StopAt stop(2);
    // Run on a copy, so the original stays to compare against.
    LineList lines = original;
    EXPECT_EQ(RemoveDuplicateLines(lines, collation, 7, stop.control), RunOutcome::Stopped);
    EXPECT_EQ(texts(lines), texts(original));
}
