#pragma once

#include <QString>
#include <QStringView>

// The box that gets the keyboard focus when a check of the merge command fails.
enum class MergeFocus { None, OutputFolder, OutputName };

// The outcome of the merge command's checks: passed, or the status-line text
// to show and where the focus goes.
struct MergeCheck {
    bool passed = true;
    QString status;
    MergeFocus focus = MergeFocus::None;
};

// The checks made before a merge, in this order: an output folder, an output
// name (both judged without the characters U+0000..U+0020 at their ends; the
// path itself is built from the untrimmed texts), and at least two file rows.
MergeCheck CheckMergeCommand(QStringView outputFolder, QStringView outputName,
                             qsizetype fileRowCount);

// The status texts of the merge command.
QString noOutputFolderText();
QString noOutputNameText();
QString tooFewFilesText();

// True when the text holds nothing but characters U+0000..U+0020.
bool isBlankForCheck(QStringView text);
