/*
 * Checks NameLine, which turns a path into a single display line. It drops the folder part, then
 * the first ".txt" anywhere in the name, then the first ".rtf", both matched without regard to
 * case, and it turns each carriage return or line feed into a space. One table-driven test covers
 * ordinary paths, and one covers bytes that are not UTF-8.
 */
#include "merge/base/FilePath.h"
#include "merge/run/NameLine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// One table row: the path given and the exact line expected.
struct NameLineCase {
    const char *path;
    const char *nameLine;
};

// Lets gtest name a failing row by its quoted path alone.
void PrintTo(const NameLineCase &c, std::ostream *os)
{
    *os << '"' << c.path << '"';
}

class NameLineTest : public ::testing::TestWithParam<NameLineCase> {};

TEST_P(NameLineTest, dropsFolderThenFirstTxtThenFirstRtf)
{
    EXPECT_EQ(NameLine(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().nameLine));
}

// "my.txt.backup" shows the ".txt" is cut wherever it first appears, not only at the end, and
// "a.rtf.rtf" shows only one ".rtf" goes. Backslash and colon stay in the name, since only '/'
// ends the folder part.
INSTANTIATE_TEST_SUITE_P(
    Names, NameLineTest,
    ::testing::Values(NameLineCase{"Notes.TXT", "Notes"}, NameLineCase{"report.rtf", "report"},
                      NameLineCase{"a.txt.txt", "a.txt"},
                      NameLineCase{"my.txt.backup", "my.backup"}, NameLineCase{"a.txt.rtf", "a"},
                      NameLineCase{"x.rtf.txt", "x"}, NameLineCase{"a.rtf.rtf", "a.rtf"},
                      NameLineCase{".TxT.RtF", ""},
                      NameLineCase{"/home/user/书/第一章.txt", "第一章"},
                      NameLineCase{"/data/v1.txt/notes.Rtf", "notes"},
                      NameLineCase{"/data/back\\slash.txt", "back\\slash"},
                      NameLineCase{"/data/C:notes.txt", "C:notes"},
                      NameLineCase{"/data/readme", "readme"}, NameLineCase{"/data/", ""},
                      // One line whatever the name holds: each break is a space.
                      NameLineCase{"/data/line\nbreak.txt", "line break"},
                      NameLineCase{"/data/cr\rhere.TXT", "cr here"},
                      NameLineCase{"/data/both\r\nends\n\r.rtf", "both  ends  "},
                      NameLineCase{"/data/\n", " "}));

TEST(NameLineBytes, bytesThatAreNotUtf8ShowAsReplacementCharacters)
{
    // The folder drops out whatever its bytes. In the name, the byte that is not UTF-8 becomes
    // U+FFFD, the newline a space, and ".txt" is cut.
    EXPECT_EQ(NameLine(pathFromBytes("/d/\xB5\xDA/caf\xE9\n.txt")), QStringLiteral("caf\uFFFD "));
}
