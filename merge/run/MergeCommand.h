#pragma once

#include <QStringView>

// The box that gets the keyboard focus when a check of the merge command fails.
enum class MergeFocus { None, OutputFolder, OutputName, RemoveDuplicates };

// Which of the merge command's checks failed.
enum class MergeCheckFailure { None, NoOutputFolder, NoOutputName, TooFewFiles, DuplicatesInBook };

// The outcome of the merge command's checks: passed, or which check failed and
// where the focus goes. The words for the user are the caller's (the window's
// status line, the command line's message).
struct MergeCheck {
    bool passed = true;
    MergeCheckFailure failure = MergeCheckFailure::None;
    MergeFocus focus = MergeFocus::None;
};

// The checks made before a merge, in this order: an output folder, an output
// name (both judged without the characters U+0000..U+0020 at their ends; the
// path itself is built from the untrimmed texts), and at least two file rows.
MergeCheck CheckMergeCommand(QStringView outputFolder, QStringView outputName,
                             qsizetype fileRowCount);

// The check made after those when the output is a book: duplicate removal
// sorts the lines and would scramble the chapters, so a book refuses it,
// with the focus on the option.
MergeCheck CheckBookMerge(bool book, bool removeDuplicates);

// True when the text holds nothing but characters U+0000..U+0020.
bool isBlankForCheck(QStringView text);
