// One bar over a whole run: where each phase's progress puts it.
#include "ufrmMain/RunProgress.h"

#include <gtest/gtest.h>

namespace {

// Holds one row of the table: a phase, its progress as done of total, whether duplicates are
// removed, and where the single bar must then stand, from 0 to 1.
struct ShareCase {
    const char *label;
    RunPhase phase;
    qint64 done;
    qint64 total;
    bool removingDuplicates;
    double share;
};

TEST(RunProgress, eachPhaseFillsItsOwnStretchOfOneBar)
{
    // When duplicates are removed, reading fills 0 to 0.5, removing 0.5 to 0.8 (1 of 2 gives 0.5 +
    // 0.3 × 0.5 = 0.65), writing 0.8 to 1, and merging spilled runs 0.5 to 1 (1 of 4 gives 0.625).
    // Without removal, reading fills the whole bar. A zero total leaves the bar at the phase's
    // start, and done above total stops at its end.
    const ShareCase cases[] = {
        {"reading alone fills the bar", RunPhase::Reading, 1, 4, false, 0.25},
        {"reading done, nothing more", RunPhase::Reading, 4, 4, false, 1.0},
        {"reading before duplicates: first half", RunPhase::Reading, 4, 4, true, 0.5},
        {"spilling stands where reading starts", RunPhase::SpillingRuns, 900, 0, true, 0.0},
        {"removing starts after reading", RunPhase::RemovingDuplicates, 0, 0, true, 0.5},
        {"removing half done", RunPhase::RemovingDuplicates, 1, 2, true, 0.65},
        {"writing after removing", RunPhase::Writing, 0, 10, true, 0.8},
        {"writing done", RunPhase::Writing, 10, 10, true, 1.0},
        {"merging spilled runs: the second half", RunPhase::MergingRuns, 1, 4, true, 0.625},
        {"more done than total is full", RunPhase::Writing, 12, 10, true, 1.0},
    };
    // All cases share one test, so the label tells which case failed.
    for (const ShareCase &c : cases)
        EXPECT_DOUBLE_EQ(runShare(c.phase, c.done, c.total, c.removingDuplicates), c.share)
            << c.label;
}

} // namespace
