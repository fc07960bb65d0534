/*
 * Checks that StartArguments::parse turns command-line bytes and a working folder into an action,
 * a new-window flag and file URLs. The table cases run through parse, turn each URL back into
 * bytes with pathOfFileUrl and pathBytes, and compare the bytes exactly. Separate tests cover
 * unknown options, help and version, and relative names when the working folder is gone.
 */
#include "SingleInstance/StartArguments.h"
#include "merge/base/FilePath.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentsCase {
    const char *name;
    QList<QByteArray> arguments;
    QByteArray workingFolder;
    // Expected absolute paths in argument order.
    QList<QByteArray> paths; // the bytes each file's URL names
    bool newWindow;
};

// Lets gtest print the case's name in failure messages instead of its raw bytes.
void PrintTo(const ArgumentsCase &c, std::ostream *os)
{
    *os << c.name;
}

class StartArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartArgumentsTest, filesBecomeUrlsOfTheirAbsolutePaths)
{
    // Every table case is expected to give Open, even the one with no arguments.
    const StartArguments start =
        StartArguments::parse(GetParam().arguments, GetParam().workingFolder);
    EXPECT_EQ(start.action, StartArguments::Action::Open);
    EXPECT_EQ(start.newWindow, GetParam().newWindow);
    QList<QByteArray> paths;
    for (const QUrl &file : start.files) {
        // Each URL must be a local file URL, and its encoded form is printed if it is not.
        EXPECT_TRUE(file.isLocalFile()) << file.toEncoded().constData();
        paths.append(pathBytes(pathOfFileUrl(file)));
    }
    EXPECT_EQ(paths, GetParam().paths);
}

// dotSlashDropped: a leading "./" goes away, "../" stays, and a working folder ending in "/" gives
// no double slash. absoluteAsGiven: absolute names are not normalised. After "--", names that look
// like options are files. "-" is a file name, and an empty argument yields no file.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartArgumentsTest,
    ::testing::Values(ArgumentsCase{"none", {}, "/home/u", {}, false},
                      ArgumentsCase{"relative",
                                    {"第1章.txt", "sub/b.rtf"},
                                    "/home/u",
                                    {"/home/u/第1章.txt", "/home/u/sub/b.rtf"},
                                    false},
                      ArgumentsCase{"dotSlashDropped",
                                    {"./a.txt", "././b.txt", "../c.txt"},
                                    "/home/u/",
                                    {"/home/u/a.txt", "/home/u/b.txt", "/home/u/../c.txt"},
                                    false},
                      ArgumentsCase{"absoluteAsGiven",
                                    {"/data/a.txt", "//x/./y.txt"},
                                    "/home/u",
                                    {"/data/a.txt", "//x/./y.txt"},
                                    false},
                      ArgumentsCase{"inTheRootFolder", {"a.txt"}, "/", {"/a.txt"}, false},
                      ArgumentsCase{"bytesThatAreNotUtf8",
                                    {"caf\xE9.txt", "line\nbreak.txt"},
                                    "/d\xB5",
                                    {"/d\xB5/caf\xE9.txt", "/d\xB5/line\nbreak.txt"},
                                    false},
                      ArgumentsCase{
                          "newWindow", {"a.txt", "--new-window"}, "/h", {"/h/a.txt"}, true},
                      ArgumentsCase{"doubleDashEndsTheOptions",
                                    {"--", "--new-window", "-h"},
                                    "/h",
                                    {"/h/--new-window", "/h/-h"},
                                    false},
                      ArgumentsCase{"dashAndEmpty", {"-", ""}, "/h", {"/h/-"}, false}),
    [](const ::testing::TestParamInfo<ArgumentsCase> &info) {
        // Names each test after its case, so every name must be a valid gtest test name.
        return std::string(info.param.name);
    });

TEST(StartArguments, unknownOptionIsAUsageErrorAndHelpIsAsked)
{
    // Any unknown option gives UsageError, even one that comes after a file.
    const StartArguments bogus = StartArguments::parse({"a.txt", "--bogus"}, "/h");
    EXPECT_EQ(bogus.action, StartArguments::Action::UsageError);
    EXPECT_EQ(bogus.usageError, QStringLiteral("unknown option '--bogus'"));
    EXPECT_EQ(StartArguments::parse({"--help"}, "/h").action, StartArguments::Action::Help);
    // Help wins over a later unknown option.
    EXPECT_EQ(StartArguments::parse({"-h", "--bogus"}, "/h").action, StartArguments::Action::Help);
    EXPECT_EQ(StartArguments::parse({"--version"}, "/h").action, StartArguments::Action::Version);
    EXPECT_TRUE(StartArguments::usageText().startsWith(
        QStringLiteral("Usage: txtmerge [--new-window] [FILE...]\n")));
}

TEST(StartArguments, relativeNameIsRefusedWhenTheWorkingFolderIsGone)
{
    // An empty working folder stands for a deleted current folder. Absolute names still work, but
    // the first relative one makes the start Refused, with the name quoted in the message.
    const StartArguments relative = StartArguments::parse({"/a.txt", "b.txt"}, {});
    EXPECT_EQ(relative.action, StartArguments::Action::Refused);
    EXPECT_EQ(relative.usageError,
              QStringLiteral(
                  "cannot use the relative name 'b.txt': the current folder has been deleted"));
    const StartArguments absolute = StartArguments::parse({"/a.txt"}, {});
    EXPECT_EQ(absolute.action, StartArguments::Action::Open);
    EXPECT_EQ(absolute.files, QList<QUrl>{fileUrl(u"/a.txt")});
}

} // namespace
