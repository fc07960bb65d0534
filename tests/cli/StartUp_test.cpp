// What both programs answer before they do any work: help and the version
// where there is no display, and a relative name once the folder it would
// be looked up in has been deleted.

#include "CliFolder.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes a.txt, b.txt and a list that names both by relative name. m_a, m_b and m_list keep their
// absolute paths as bytes.
class StartUpTest : public CliFolder {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, before any file is written into its folder.
        CliFolder::SetUp();
        m_a = QFile::encodeName(writeFile(QStringLiteral("a.txt"), "a\n"));
        m_b = QFile::encodeName(writeFile(QStringLiteral("b.txt"), "b\n"));
        m_list = QFile::encodeName(writeFile(QStringLiteral("list.txt"), "a.txt\nb.txt\n"));
    }

    QByteArray folder() const { return QFile::encodeName(m_dir.path()); }

    QByteArray m_a, m_b, m_list; // absolute
};

// No display of any kind: as on a server, or in a login over ssh.
const auto withoutDisplay = [] {
    // Unsetting all three leaves Qt no display or platform name to pick up from the environment.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ::unsetenv(name);
};

TEST_F(StartUpTest, windowAnswersHelpAndVersionWithoutADisplay)
{
    const ProgramResult help = runProgram(TXTMERGE_PATH, {"--help"}, folder(), {}, withoutDisplay);
    EXPECT_EQ(help.exitCode, 0) << help.err.constData();
    // Help must come on standard output with exit code 0, even though no window could open.
    EXPECT_TRUE(help.out.startsWith("Usage: txtmerge [--new-window] [FILE...]\n"));
    EXPECT_TRUE(help.out.contains("--version"));
    const ProgramResult version =
        runProgram(TXTMERGE_PATH, {"--version"}, folder(), {}, withoutDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err.constData();
    // The version output is the program name, a three-part number and a newline, with nothing
    // else.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^txtmerge \\d+\\.\\d+\\.\\d+\n$"))
                    .match(QString::fromUtf8(version.out))
                    .hasMatch())
        << version.out.constData();
}

// One program and command line to run after its working folder has been deleted, with the exit
// code and the exact standard error expected.
struct GoneFolderCase {
    const char *label;
    const char *program;
    // "A", "B" and "L" stand for a.txt, b.txt and list.txt by absolute path.
    QList<QByteArray> arguments;
    int exitCode;
    QByteArray err;
};

// gtest prints the label for a failing parameter instead of dumping its bytes.
void PrintTo(const GoneFolderCase &c, std::ostream *os)
{
    *os << c.label;
}

class GoneFolderTest : public StartUpTest, public ::testing::WithParamInterface<GoneFolderCase> {};

TEST_P(GoneFolderTest, relativeNameIsRefusedWithTheReason)
{
    const GoneFolderCase &c = GetParam();
    QList<QByteArray> arguments;
    // A, B and L become the absolute paths from SetUp. Any other argument passes unchanged, so
    // "b.txt" stays relative.
    for (const QByteArray &argument : c.arguments)
        arguments.append(argument == "A"   ? m_a
                         : argument == "B" ? m_b
                         : argument == "L" ? m_list
                                           : argument);
    // Each run gets a fresh "gone" folder. The child enters it and removes it, so its working
    // directory no longer exists when the program starts.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("gone")));
    const ProgramResult result = runProgram(c.program, arguments, folder(), {}, [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A window that opened instead would wait for a person.
        ::alarm(60);
        // If either step fails, the child exits with 126, which no case expects. A broken setup
        // therefore cannot pass as a result.
        if (::chdir("gone") != 0 || ::rmdir("../gone") != 0)
            ::_exit(126);
    });
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
}

// In each case exactly one name is relative and must be the one quoted, with exit code 1. In
// relativeInput the output /dev/null/x is absolute, so only b.txt is relative. In
// relativeNameInAList the list's own path is absolute, so the refusal is for a.txt inside it.
INSTANTIATE_TEST_SUITE_P(
    Names, GoneFolderTest,
    ::testing::Values(
        GoneFolderCase{"relativeInput",
                       TXTMERGE_CLI_PATH,
                       {"-o", "/dev/null/x", "A", "b.txt"},
                       1,
                       "txtmerge-cli: cannot use the relative name 'b.txt': the current folder "
                       "has been deleted\n"},
        GoneFolderCase{"relativeOutput",
                       TXTMERGE_CLI_PATH,
                       {"-o", "all.txt", "A", "B"},
                       1,
                       "txtmerge-cli: cannot use the relative name 'all.txt': the current folder "
                       "has been deleted\n"},
        GoneFolderCase{"relativeList",
                       TXTMERGE_CLI_PATH,
                       {"-o", "-", "--files-from", "list.txt"},
                       1,
                       "txtmerge-cli: cannot use the relative name 'list.txt': the current "
                       "folder has been deleted\n"},
        GoneFolderCase{"relativeNameInAList",
                       TXTMERGE_CLI_PATH,
                       {"-o", "-", "--files-from", "L"},
                       1,
                       "txtmerge-cli: cannot use the relative name 'a.txt': the current folder "
                       "has been deleted\n"},
        GoneFolderCase{"windowsFile",
                       TXTMERGE_PATH,
                       {"--new-window", "a.txt"},
                       1,
                       "txtmerge: cannot use the relative name 'a.txt': the current folder has "
                       "been deleted\n"}),
    [](const ::testing::TestParamInfo<GoneFolderCase> &info) {
        // The label becomes the test's name suffix.
        return std::string(info.param.label);
    });

TEST_F(StartUpTest, absoluteNamesStillMergeWhenTheFolderIsGone)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("gone")));
    const ProgramResult result =
        runProgram(TXTMERGE_CLI_PATH, {"-o", "-", m_a, m_b}, folder(), {}, [] {
            if (::chdir("gone") != 0 || ::rmdir("../gone") != 0)
                ::_exit(126);
        });
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    // Absolute names need no current folder, and the merge goes to standard output with CRLF line
    // ends.
    EXPECT_EQ(result.out, "a\r\nb\r\n");
}

} // namespace
