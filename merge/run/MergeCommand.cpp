/*
 * Runs the merge command's checks; the first to fail returns its failure and focus, else a passed
 * MergeCheck.
 */
#include "merge/run/MergeCommand.h"

bool isBlankForCheck(QStringView text)
{
    for (const QChar c : text) {
        // One character above U+0020 anywhere makes the text not blank; an empty text is blank.
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

MergeCheck CheckBookMerge(bool book, bool removeDuplicates)
{
    if (book && removeDuplicates)
        return {false, MergeCheckFailure::DuplicatesInBook, MergeFocus::RemoveDuplicates};
    return {};
}

MergeCheck CheckMergeCommand(QStringView outputFolder, QStringView outputName,
                             qsizetype fileRowCount)
{
    if (isBlankForCheck(outputFolder))
        return {false, MergeCheckFailure::NoOutputFolder, MergeFocus::OutputFolder};
    if (isBlankForCheck(outputName))
        return {false, MergeCheckFailure::NoOutputName, MergeFocus::OutputName};
    // Only reached once both texts pass; a count of 0 or 1 fails.
    if (fileRowCount < 2)
        return {false, MergeCheckFailure::TooFewFiles, MergeFocus::None};
    return {};
}
