// Paths on the command line and in --files-from lists are bytes: a name that
// is not UTF-8 reaches the file system exactly as given.

#include "merge/base/FilePath.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

class FilesFromTest : public ::testing::Test {
protected:
    // Asserted first: every later path is built inside m_dir.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Runs the program in the temporary folder, input on its standard input.
    ProgramResult runCli(const QList<QByteArray> &arguments, const QByteArray &input = QByteArray())
    {
        // The folder is both the working directory and the base for relative names; input becomes
        // the program's standard input.
        return runProgram(TXTMERGE_CLI_PATH, arguments, m_dir.bytes(), input);
    }

    // Returns m_dir.bytesOf(name), so names with bytes that are not UTF-8 stay byte strings all
    // the way to the file system.
    QByteArray at(const QByteArray &name) const { return m_dir.bytesOf(name); }

    RawTemporaryDir m_dir;
};

TEST_F(FilesFromTest, argumentsThatAreNotUtf8NameExactlyTheirFiles)
{
    writeRawFile(at("caf\xE9.txt"), "latin\r\n");
    writeRawFile(at("\xB5\xDA\xD2\xBB.txt"), "gbk\r\n");
    // Output and first input are given as full byte paths, the second input as a bare relative
    // name.
    const ProgramResult result = runCli({"--add-name", "-e", "utf-8", "-o", at("o\xFF.txt"),
                                         at("caf\xE9.txt"), "\xB5\xDA\xD2\xBB.txt"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    // The name headers hold the file names without extension; bytes that are not valid UTF-8 come
    // out as EF BF BD, the rest pass through.
    EXPECT_EQ(readRawFile(at("o\xFF.txt")),
              QByteArray("\xEF\xBB\xBF"
                         "caf\xEF\xBF\xBD\r\nlatin\r\n"
                         "\xEF\xBF\xBD\xEF\xBF\xBD\xD2\xBB\r\ngbk\r\n"));
    // That name and no other: not the one with U+FFFD in place of the byte.
    EXPECT_EQ(rawEntries(m_dir.bytes()),
              (QList<QByteArray>{"caf\xE9.txt", "o\xFF.txt", "\xB5\xDA\xD2\xBB.txt"}));
}

TEST_F(FilesFromTest, failureNamesThePathWithReplacementCharacters)
{
    writeRawFile(at("a.txt"), "a");
    // Exit 1 because the folder named with byte FF does not exist.
    const ProgramResult result = runCli({"-o", at("missing\xFF/all.txt"), "a.txt", "a.txt"});
    EXPECT_EQ(result.exitCode, 1);
    // The reported path shows EF BF BD where the FF byte was.
    EXPECT_EQ(result.err, "ClassName: EFCreateError\nMessage: Cannot create file \""
                              + QByteArray(at("missing\xEF\xBF\xBD/all.txt"))
                              + "\". No such file or directory\n");
}

// Bytes with NULs inside.
template<std::size_t N> QByteArray withNuls(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

struct ListCase {
    const char *label;
    QList<QByteArray> arguments; // after "-o all.txt"
    QByteArray list;             // the content of list.txt, or of standard input
    // The expected bytes of all.txt.
    QByteArray output;
};

void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.label;
}

class FileListTest : public FilesFromTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(FileListTest, mergesTheListedFilesAfterTheArguments)
{
    // Names with spaces at both ends, a CR inside, and a byte that is not UTF-8 test how each list
    // format splits and trims entries.
    const QList<std::pair<QByteArray, QByteArray>> files{{"a.txt", "<a>"},
                                                         {"b.txt", "<b>"},
                                                         {" c .txt", "<c>"},
                                                         {"d\r.txt", "<d>"},
                                                         {"\xE9.txt", "<e>"}};
    for (const auto &[name, content] : files)
        writeRawFile(at(name), content);
    const ListCase &c = GetParam();
    writeRawFile(at("list.txt"), c.list);
    // The list is both written to list.txt and fed on standard input, so any case may read it from
    // either source.
    const ProgramResult result = runCli(QList<QByteArray>{"-o", "all.txt"} + c.arguments, c.list);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(readRawFile(at("all.txt")), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FileListTest,
    ::testing::Values(ListCase{"OnePerLine",
                               {"b.txt", "--files-from", "list.txt"},
                               "a.txt\n\xE9.txt\n",
                               "<b>\r\n<a>\r\n<e>\r\n"},
                      ListCase{"BeforeTheArgumentsStillAfterThem",
                               {"--files-from=list.txt", "b.txt"},
                               "a.txt",
                               "<b>\r\n<a>\r\n"},
                      ListCase{"WindowsLineEndsAndEmptyLines",
                               {"--files-from", "list.txt"},
                               "\r\na.txt\r\n\r\n\n c .txt\r\n",
                               "<a>\r\n<c>\r\n"},
                      ListCase{"NulSeparatedKeepsEverything",
                               {"-0", "--files-from", "list.txt"},
                               withNuls("d\r.txt\0\0 c .txt\0"),
                               "<d>\r\n<c>\r\n"},
                      ListCase{"StandardInput",
                               {"--null", "--files-from", "-", "a.txt"},
                               withNuls("\xE9.txt\0b.txt"),
                               "<a>\r\n<e>\r\n<b>\r\n"},
                      ListCase{"TwoListsInTurn",
                               {"--files-from", "list.txt", "--files-from", "-"},
                               "b.txt\n",
                               "<b>\r\n<b>\r\n"}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.label); });

} // namespace
