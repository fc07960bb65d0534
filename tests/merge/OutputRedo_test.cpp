/*
 * Checks whatToRedo, which compares the output answers a pass began with, the answers at its end
 * and how the pass held its output. From these it picks one Redo: commit as written, write again,
 * or redo the pass with or without duplicate removal. changed builds the end answers by altering
 * one or two fields of the starting ones. Each RedoCase pairs a kind of pass and a change with the
 * Redo the table expects.
 */
#include "merge/run/OutputRedo.h"

#include <gtest/gtest.h>

namespace {

// What changed between the start of the output and the last row.
enum class Change {
    Nothing,
    Path,
    ToStandardOutput,
    Encoding,
    DuplicateRemovalSwitched,
    // Both changes at once: the cases expect the same Redo as the removal switch alone, so the
    // switch outweighs the path.
    PathAndRemovalSwitched
};

struct RedoCase {
    const char *label;
    // How the begun pass kept its output. The test also derives from it whether removal was on at
    // the start.
    PassDone done;
    Change change;
    Redo redo;
};

void PrintTo(const RedoCase &c, std::ostream *os)
{
    *os << c.label;
}

// Takes the answers by value, so the begun answers stay intact for the comparison.
OutputAnswers changed(OutputAnswers answers, Change change)
{
    switch (change) {
    case Change::Nothing:
        break;
    case Change::Path:
        answers.target.path = QStringLiteral("elsewhere/all.txt");
        break;
    case Change::ToStandardOutput:
        answers.target = OutputTarget::standardOutput();
        break;
    case Change::Encoding:
        answers.encoding = Encoding::Unicode;
        break;
    case Change::DuplicateRemovalSwitched:
        // Flipped, not set: a streamed pass (removal off) turns it on, and a collected or spilled
        // pass turns it off.
        answers.removeDuplicates = !answers.removeDuplicates;
        break;
    case Change::PathAndRemovalSwitched:
        answers.target.path = QStringLiteral("elsewhere/all.txt");
        answers.removeDuplicates = !answers.removeDuplicates;
        break;
    }
    return answers;
}

class OutputRedoTest : public ::testing::TestWithParam<RedoCase> {};

TEST_P(OutputRedoTest, redoesOnlyWhatTheChangeUndoes)
{
    const RedoCase &c = GetParam();
    // Duplicate removal begins in runs on disk or in memory; without it the
    // output is streamed.
    OutputAnswers begun{QStringLiteral("out/all.txt"), Encoding::Utf8,
                        c.done != PassDone::Streamed};
    // The table says: a streamed pass writes again on any change of path, target or encoding and
    // is redone for removal. A collected pass always commits. A spilled pass is redone without
    // removal only when removal goes off.
    EXPECT_EQ(whatToRedo(begun, changed(begun, c.change), c.done), c.redo);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OutputRedoTest,
    ::testing::Values(
        RedoCase{"streamed, nothing changed", PassDone::Streamed, Change::Nothing, Redo::Commit},
        RedoCase{"streamed, path changed", PassDone::Streamed, Change::Path, Redo::WriteAgain},
        RedoCase{"streamed, then standard output", PassDone::Streamed, Change::ToStandardOutput,
                 Redo::WriteAgain},
        RedoCase{"streamed, encoding changed", PassDone::Streamed, Change::Encoding,
                 Redo::WriteAgain},
        RedoCase{"streamed, duplicate removal on", PassDone::Streamed,
                 Change::DuplicateRemovalSwitched, Redo::RedoWithDuplicateRemoval},
        RedoCase{"streamed, path changed and duplicate removal on", PassDone::Streamed,
                 Change::PathAndRemovalSwitched, Redo::RedoWithDuplicateRemoval},
        RedoCase{"collected, nothing changed", PassDone::Collected, Change::Nothing, Redo::Commit},
        RedoCase{"collected, duplicate removal off", PassDone::Collected,
                 Change::DuplicateRemovalSwitched, Redo::Commit},
        RedoCase{"collected, path changed", PassDone::Collected, Change::Path, Redo::Commit},
        RedoCase{"spilled, nothing changed", PassDone::Spilled, Change::Nothing, Redo::Commit},
        RedoCase{"spilled, encoding changed", PassDone::Spilled, Change::Encoding, Redo::Commit},
        RedoCase{"spilled, duplicate removal off", PassDone::Spilled,
                 Change::DuplicateRemovalSwitched, Redo::RedoWithout},
        RedoCase{"spilled, path changed and duplicate removal off", PassDone::Spilled,
                 Change::PathAndRemovalSwitched, Redo::RedoWithout}));

} // namespace
