/*
 * Tests the checks made before a merge. CheckMergeCommand looks at the folder, then the name, then
 * the number of file rows, and reports only the first failure, with the field to focus.
 * CheckBookMerge refuses only a book that also asks for duplicate removal.
 */
#include "merge/run/MergeCommand.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// One case: the folder, name and row count given, and the expected pass flag, failure and focus.
struct CheckCase {
    const char *label;
    const char16_t *folder;
    const char16_t *name;
    qsizetype fileRows;
    bool passed;
    MergeCheckFailure failure;
    MergeFocus focus;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.label;
}

class MergeCommandTest : public ::testing::TestWithParam<CheckCase> {};

// Both the folder and the name being blank reports only the folder, and a missing name is reported
// before too few rows.
TEST_P(MergeCommandTest, checksFolderThenNameThenFileCount)
{
    const CheckCase &c = GetParam();
    const MergeCheck check = CheckMergeCommand(c.folder, c.name, c.fileRows);
    EXPECT_EQ(check.passed, c.passed);
    EXPECT_EQ(check.failure, c.failure);
    EXPECT_EQ(check.focus, c.focus);
}

// Short names that keep the case table readable.
constexpr MergeCheckFailure noFolder = MergeCheckFailure::NoOutputFolder;
constexpr MergeCheckFailure noName = MergeCheckFailure::NoOutputName;
constexpr MergeCheckFailure tooFew = MergeCheckFailure::TooFewFiles;

// A field counts as blank when it holds only characters from U+0000 to U+0020. A folder with a
// leading space still passes, and fewer than two rows fails with no field to focus.
INSTANTIATE_TEST_SUITE_P(
    Checks, MergeCommandTest,
    ::testing::Values(CheckCase{"folderOfThreeSpaces", u"   ", u"all", 5, false, noFolder,
                                MergeFocus::OutputFolder},
                      CheckCase{"bothEmptyReportsFolderOnly", u"", u"", 0, false, noFolder,
                                MergeFocus::OutputFolder},
                      CheckCase{"folderOfControlCharacters", u"\t\r\n\u0001\u001F ", u"all", 2,
                                false, noFolder, MergeFocus::OutputFolder},
                      CheckCase{"nameOfSpacesAndTabs", u"/data", u" \t ", 2, false, noName,
                                MergeFocus::OutputName},
                      CheckCase{"nameMissingComesBeforeFileCount", u"/data", u"", 0, false, noName,
                                MergeFocus::OutputName},
                      CheckCase{"oneFileRow", u"/data", u"all", 1, false, tooFew, MergeFocus::None},
                      CheckCase{"noFileRow", u"/data", u"all", 0, false, tooFew, MergeFocus::None},
                      CheckCase{"twoFileRowsPass", u"/data", u"all", 2, true,
                                MergeCheckFailure::None, MergeFocus::None},
                      CheckCase{"folderWithLeadingSpacePasses", u" /data", u"all", 2, true,
                                MergeCheckFailure::None, MergeFocus::None},
                      // Only U+0000..U+0020 are trimmed: wider spaces are text.
                      CheckCase{"ideographicSpaceIsText", u"\u3000", u"\u00A0", 2, true,
                                MergeCheckFailure::None, MergeFocus::None}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.label); });

// Of the four combinations, only a book with duplicate removal fails. That case reports
// DuplicatesInBook and focuses RemoveDuplicates, and the other three report no failure and no
// focus.
TEST(CheckBookMerge, refusesDuplicateRemovalForABookOnly)
{
    struct Case {
        bool book;
        bool removeDuplicates;
        bool passed;
    };
    for (const Case &c : {Case{false, false, true}, Case{false, true, true},
                          Case{true, false, true}, Case{true, true, false}}) {
        const MergeCheck check = CheckBookMerge(c.book, c.removeDuplicates);
        EXPECT_EQ(check.passed, c.passed) << c.book << c.removeDuplicates;
        EXPECT_EQ(check.failure,
                  c.passed ? MergeCheckFailure::None : MergeCheckFailure::DuplicatesInBook);
        EXPECT_EQ(check.focus, c.passed ? MergeFocus::None : MergeFocus::RemoveDuplicates);
    }
}
