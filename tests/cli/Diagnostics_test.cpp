// What the command line says when it cannot do what was asked: the failure
// it names is the one that happened, in words the user's terminal shows.

#include "CliFolder.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include <unistd.h>

namespace {

// Every test in this fixture and the tables derived from it starts with a.txt and b.txt present in
// the folder.
class DiagnosticsTest : public CliFolder {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so the folder exists before the two files are written into
        // it.
        CliFolder::SetUp();
        writeFile(QStringLiteral("a.txt"), "a\n");
        writeFile(QStringLiteral("b.txt"), "b\n");
    }

    // runProgram takes byte strings, so the folder path is converted with the file-name encoding.
    QByteArray folder() const { return QFile::encodeName(m_dir.path()); }
};

struct DiagnosticCase {
    const char *label;
    QList<QByteArray> arguments;
    // When true, the hook given to runProgram closes descriptor 0, so the program starts with no
    // standard input at all.
    bool closeInput;
    int exitCode;
    QByteArray err;
};

void PrintTo(const DiagnosticCase &c, std::ostream *os)
{
    *os << c.label;
}

class DiagnosticTable : public DiagnosticsTest,
                        public ::testing::WithParamInterface<DiagnosticCase> {};

TEST_P(DiagnosticTable, namesTheFailureThatHappened)
{
    const DiagnosticCase &c = GetParam();
    // Runs with no input bytes; the hook passed last is the only per-case change besides the
    // arguments.
    const ProgramResult result = runProgram(TXTMERGE_CLI_PATH, c.arguments, folder(), {}, [&c] {
        if (c.closeInput)
            ::close(STDIN_FILENO);
    });
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, QByteArray());
}

// A name of 5004 bytes, far past what a single file name may hold, so creating the output fails
// with "File name too long".
const QByteArray longName = QByteArray(5000, 'x') + ".txt";

INSTANTIATE_TEST_SUITE_P(
    Failures, DiagnosticTable,
    ::testing::Values(
        DiagnosticCase{"closedStandardInputAsList",
                       {"-o", "all.txt", "--files-from", "-"},
                       true,
                       1,
                       "txtmerge-cli: cannot read the file list 'standard input': it is not open "
                       "for reading\n"},
        // The system failed, not the arguments.
        DiagnosticCase{"listThatCannotBeRead",
                       {"-o", "all.txt", "--files-from", "no list", "a.txt", "b.txt"},
                       false,
                       1,
                       "txtmerge-cli: cannot read the file list 'no list': No such file or "
                       "directory\n"},
        DiagnosticCase{"outputOfBlanks",
                       {"-o", "   ", "a.txt", "b.txt"},
                       false,
                       2,
                       "提示: 请输入新文件名 ！\n"},
        DiagnosticCase{"standardInputAsAFile",
                       {"-o", "all.txt", "a.txt", "-", "b.txt"},
                       false,
                       2,
                       "txtmerge-cli: '-' cannot be merged: standard input is not read as a file "
                       "(name a file called - as ./-)\n"
                       "Try 'txtmerge-cli --help' for more information.\n"},
        DiagnosticCase{"nameTooLongShownByItsEnds",
                       {"-o", longName, "a.txt", "b.txt"},
                       false,
                       1,
                       "ClassName: EFCreateError\nMessage: Cannot create file \"./"
                           + QByteArray(118, 'x') + "\xE2\x80\xA6" + QByteArray(116, 'x')
                           + ".txt\". File name too long\n"}),
    [](const ::testing::TestParamInfo<DiagnosticCase> &info) {
        return std::string(info.param.label);
    });

TEST_F(DiagnosticsTest, duplicateRemovalToStandardOutputSpillsIntoTheTemporaryFolder)
{
    QByteArray lines;
    // Numbers 0 to 999, each three times; the same file is then given twice, so most lines are
    // duplicates.
    for (int i = 0; i < 3000; ++i)
        lines += QByteArray::number(i % 1000) + "\n";
    const QByteArray input = QFile::encodeName(writeFile(QStringLiteral("many.txt"), lines));
    const QList<QByteArray> arguments{
        "--remove-duplicates", "-e", "UTF-8", "-o", "-", input, input};
    const ProgramResult inMemory = runProgram(TXTMERGE_CLI_PATH, arguments, folder());
    ASSERT_EQ(inMemory.exitCode, 0) << inMemory.err.constData();
    // Run from a folder that can hold no file: the runs must go elsewhere.
    const ProgramResult spilled =
        runProgram(TXTMERGE_CLI_PATH, QList<QByteArray>{"--memory=4K"} + arguments, "/proc", {},
                   [] { ::unsetenv("TMPDIR"); });
    EXPECT_EQ(spilled.exitCode, 0) << spilled.err.constData();
    EXPECT_EQ(spilled.out, inMemory.out);
}

// A locale of the given name built into a folder of the test's own, which
// LOCPATH then points at: the machine need not have it installed.
class LocaleTest : public DiagnosticsTest {
protected:
    bool build(const char *source, const char *characterSet, const char *name)
    {
        // Builds locale source with characterSet into m_locales under name; true only if localedef
        // exits normally with code 0 within 60 seconds.
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QString::fromLatin1(source), QStringLiteral("-f"),
                         QString::fromLatin1(characterSet),
                         m_locales.filePath(QString::fromLatin1(name))});
        return localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit
               && localedef.exitCode() == 0;
    }

    QByteArray blankOutputMessageIn(const QByteArray &locale)
    {
        const QByteArray locales = QFile::encodeName(m_locales.path());
        // LOCPATH and LC_ALL are set in the hook, so only the child sees the built locale;
        // standard error alone is returned.
        return runProgram(TXTMERGE_CLI_PATH, {"-o", "   ", "a.txt", "b.txt"}, folder(), {},
                          [&] {
                              ::setenv("LOCPATH", locales.constData(), 1);
                              ::setenv("LC_ALL", locale.constData(), 1);
                          })
            .err;
    }

    // Holds the built locales; QTemporaryDir removes it with the fixture.
    QTemporaryDir m_locales;
};

TEST_F(LocaleTest, messagesAreInTheLocalesCharacterSet)
{
    // Machines without localedef or the GBK charmap skip the test instead of failing it.
    if (!build("zh_CN", "GBK", "zh_CN.GBK"))
        GTEST_SKIP() << "localedef cannot build zh_CN.GBK here";
    // In the GBK locale the blank-name message must come out as these bytes, not the UTF-8 form
    // the C and C.UTF-8 runs below expect.
    EXPECT_EQ(blankOutputMessageIn("zh_CN.GBK"),
              "\xCC\xE1\xCA\xBE: \xC7\xEB\xCA\xE4\xC8\xEB\xD0\xC2\xCE\xC4\xBC\xFE\xC3\xFB "
              "\xA3\xA1\n");
    // ASCII only because nothing was chosen: UTF-8 shows the words.
    EXPECT_EQ(blankOutputMessageIn("C"), "提示: 请输入新文件名 ！\n");
    EXPECT_EQ(blankOutputMessageIn("C.UTF-8"), "提示: 请输入新文件名 ！\n");
}

} // namespace
