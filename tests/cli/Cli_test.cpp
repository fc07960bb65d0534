/*
 * Runs the built command-line program as a child process in each test's own folder, then checks
 * its exit code, standard output, standard error and the exact bytes it writes. CliTest adds
 * runCli to the CliFolder fixture, whose helpers place the inputs in m_dir and read the results
 * back. Every test starts the program afresh, so nothing passes between runs except files left in
 * m_dir. The tests expect exit code 0 after a merge, 1 when creating or writing a file fails, and
 * 2 for argument errors, which a parameterised table covers case by case.
 */
#include "CliFolder.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Outcome of one run, with both streams decoded from UTF-8; exitCode stays -1 only if runCli never
// fills it.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

class CliTest : public CliFolder {
protected:
    // Starts the program with the given arguments and waits for it; the default environment is the
    // caller's own, and tests that need a locale pass a copy with LC_ALL set.
    CliResult
    runCli(const QStringList &arguments,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        // Relative names such as "all.txt" or "sub/result.rtf" resolve against m_dir, so outputs
        // given without a folder land beside the inputs.
        process.setWorkingDirectory(m_dir.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TXTMERGE_CLI_PATH), arguments);
        // EXPECT rather than ASSERT: a run that hangs past 60 seconds is reported, but the test
        // still reads whatever the child produced and goes on to its own checks.
        EXPECT_TRUE(process.waitForFinished(60000));
        // A crashed child gives CrashExit, and its exit code then carries no meaning, so this
        // check keeps a crash from passing as an ordinary exit code.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

// Anchored at both ends with a single trailing newline, so standard output must hold exactly the
// success message with an hh:mm:ss time and nothing else.
const QRegularExpression
    successLine(QStringLiteral("^提示: 合并成功（\\d\\d:\\d\\d:\\d\\d）！\n$"));

} // namespace

TEST_F(CliTest, mergesFilesInTheOrderGivenAndPrintsTheSuccessLine)
{
    const CliResult result = runCli({QStringLiteral("-o"), path(QStringLiteral("all.txt")),
                                     writeFile(QStringLiteral("b.txt"), "b1\r\nb2"),
                                     writeFile(QStringLiteral("a.txt"), "a\n")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(successLine.match(result.out).hasMatch()) << result.out.toStdString();
    // No terminal on stderr, so no progress bar either.
    EXPECT_EQ(result.err, QString());
    // Inputs merge in argument order, b before a, and every line ends in CR LF: "b2" with no line
    // end gains one, and "a\n" becomes "a\r\n".
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("b1\r\nb2\r\na\r\n"));
}

TEST_F(CliTest, optionsAddNameAndBlankLinesInTheChosenEncoding)
{
    const CliResult result =
        runCli({QStringLiteral("--add-name"), QStringLiteral("--add-blank-line"),
                QStringLiteral("--encoding=utf-8"), QStringLiteral("-o"),
                path(QStringLiteral("all.txt")), writeFile(QStringLiteral("x.txt"), "a"),
                writeFile(QStringLiteral("y.TXT"), "\xEF\xBB\xBF"
                                                   "c")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // With a UTF-8 BOM first, each file is headed by its name without the extension ("x", and "y"
    // from "y.TXT", so the match ignores case), and is followed by a line of five spaces; the BOM
    // inside y.TXT is not copied into the body.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              QByteArray("\xEF\xBB\xBF"
                         "x\r\na\r\n     \r\ny\r\nc\r\n     \r\n"));
}

TEST_F(CliTest, encodingNamesIgnoreLetterCase)
{
    const CliResult result =
        runCli({QStringLiteral("-e"), QStringLiteral("unicode BIG endian"), QStringLiteral("-o"),
                path(QStringLiteral("all.txt")),
                writeFile(QStringLiteral("a.txt"), QByteArray("\xFE\xFF\0a", 4)),
                writeFile(QStringLiteral("b.txt"), QByteArray("\0b", 2))});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // 14 bytes: the big-endian BOM FE FF, then 00 'a', 00 CR, 00 LF, 00 'b', 00 CR, 00 LF; b.txt
    // has no BOM and is still read as big-endian.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              QByteArray("\xFE\xFF\0a\0\r\0\n\0b\0\r\0\n", 14));
}

TEST_F(CliTest, removeDuplicatesFollowsTheUsersLocale)
{
    // Chinese collation puts Han characters, in pinyin order, before Latin.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The collation order the test expects comes from this locale, so the result depends on the
    // child seeing LC_ALL and not on the machine's default.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    const CliResult result =
        runCli({QStringLiteral("--remove-duplicates"), QStringLiteral("-e"),
                QStringLiteral("UTF-8"), QStringLiteral("-o"), path(QStringLiteral("all.txt")),
                writeFile(QStringLiteral("a.txt"), "中国\r\nApple\r\n"),
                writeFile(QStringLiteral("b.txt"), "安徽\r\nAPPLE\r\nｂ\r\nB\r\n")},
               environment);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // "APPLE" and "B" are dropped as duplicates of "Apple" and the full-width "ｂ", which came
    // first in input order, so the first spelling seen is the one kept; output starts with a UTF-8
    // BOM since -e UTF-8 was given.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("\xEF\xBB\xBF"
                                                              "安徽\r\n中国\r\nApple\r\nｂ\r\n"));
}

TEST_F(CliTest, tinyMemoryGivesTheSameBytesAndLeavesNothingInTheTemporaryFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("spill")));
    QByteArray first, second;
    // Beyond the floor of the budget, so that runs are spilled.
    for (int i = 0; i < 30000; ++i) {
        // 1100 distinct numbers times three endings give heavy duplication; for example i = 3
        // yields "21WORD\n" (odd, into first) and i = 6 yields "42" plus the third ending (even,
        // into second), so "Word" and "WORD", and LF and CR LF, must be told apart or merged by
        // the duplicate rule.
        const QByteArray line = QByteArray::number(i * 7 % 1100)
                                + (i % 3   ? "中文 Word\r\n"
                                   : i % 2 ? "WORD\n"
                                           : "汉字\r\n");
        (i % 2 ? first : second) += line;
    }
    const QStringList inputs{writeFile(QStringLiteral("a.txt"), first),
                             writeFile(QStringLiteral("b.txt"), second)};
    // Each encoding runs the same pair of merges, so a difference between the in-memory and
    // spilled paths shows up per encoding under SCOPED_TRACE.
    for (const char *encoding : {"UTF-8", "Unicode", "ANSI"}) {
        SCOPED_TRACE(encoding);
        const QStringList common{QStringLiteral("--remove-duplicates"),
                                 QStringLiteral("--add-name"),
                                 QStringLiteral("--add-blank-line"),
                                 QStringLiteral("-e"),
                                 QString::fromLatin1(encoding),
                                 inputs[0],
                                 inputs[1]};
        const CliResult inMemory =
            runCli(common + QStringList{QStringLiteral("-o"), path(QStringLiteral("memory.txt"))},
                   environment);
        EXPECT_EQ(inMemory.exitCode, 0) << inMemory.err.toStdString();
        // Same arguments with a 4K budget and -T pointing at the empty spill folder; only the
        // output name differs, so the two files must match byte for byte.
        const CliResult spilled =
            runCli(common
                       + QStringList{QStringLiteral("--memory"), QStringLiteral("4K"),
                                     QStringLiteral("-T"), path(QStringLiteral("spill")),
                                     QStringLiteral("-o"), path(QStringLiteral("disk.txt"))},
                   environment);
        EXPECT_EQ(spilled.exitCode, 0) << spilled.err.toStdString();
        EXPECT_EQ(readFile(QStringLiteral("disk.txt")), readFile(QStringLiteral("memory.txt")));
        // Guards against two empty outputs comparing equal.
        EXPECT_GT(readFile(QStringLiteral("disk.txt")).size(), 100);
        // Every run written to the spill folder, hidden ones included, must be gone once the
        // program exits.
        EXPECT_TRUE(
            QDir(path(QStringLiteral("spill")))
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
}

TEST_F(CliTest, spillFolderThatCannotTakeFilesFailsWithTheOldOutputIntact)
{
    writeFile(QStringLiteral("out.txt"), "old");
    QByteArray lines;
    for (int i = 0; i < 20000; ++i)
        lines += QByteArray::number(i) + "\n";
    // Two 20000-line inputs with a 4K budget force spilling into a folder that does not exist.
    const CliResult result = runCli(
        {QStringLiteral("--remove-duplicates"), QStringLiteral("--memory=4K"),
         QStringLiteral("--temporary-directory=") + path(QStringLiteral("no such folder")),
         QStringLiteral("-o"), path(QStringLiteral("out.txt")),
         writeFile(QStringLiteral("a.txt"), lines), writeFile(QStringLiteral("b.txt"), lines)});
    // Fails with exit 1 and an EWriteError report that names the missing folder, not a usage
    // error.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("ClassName: EWriteError\n")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("no such folder")));
    // The earlier output survives untouched, and entries() must list only the two inputs and
    // out.txt, so the failed run leaves no partial or stray file in m_dir.
    EXPECT_EQ(readFile(QStringLiteral("out.txt")), QByteArray("old"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                      QStringLiteral("out.txt")}));
}

TEST_F(CliTest, outputPathIsTakenExactlyAsGiven)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QStringList inputs{writeFile(QStringLiteral("a.txt"), "a"),
                             writeFile(QStringLiteral("b.txt"), "b")};
    // No extension is added, changed or removed, whether the name has none, starts with a dot, or
    // has two dots.
    for (const QString &output : {QStringLiteral("sub/result.rtf"), QStringLiteral("plain"),
                                  QStringLiteral(".hidden"), QStringLiteral("sub/two.dots.txt")}) {
        const CliResult result = runCli(QStringList{QStringLiteral("-o"), output} + inputs);
        EXPECT_EQ(result.exitCode, 0) << output.toStdString() << result.err.toStdString();
        EXPECT_EQ(readFile(output), QByteArray("a\r\nb\r\n")) << output.toStdString();
    }
    // Only the two outputs written into sub exist there, so nothing else was created beside them.
    EXPECT_EQ(QDir(path(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("result.rtf"), QStringLiteral("two.dots.txt")}));
}

TEST_F(CliTest, doubleDashEndsTheOptions)
{
    // After "--", "--add-name" and "-a.txt" are file names; neither exists yet, so both are passed
    // over and the merge still succeeds with an empty output.
    const CliResult result =
        runCli({QStringLiteral("-o"), QStringLiteral("all.txt"), QStringLiteral("--"),
                QStringLiteral("--add-name"), QStringLiteral("-a.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray());
    writeFile(QStringLiteral("-a.txt"), "dash");
    writeFile(QStringLiteral("--add-name"), "name");
    EXPECT_EQ(runCli({QStringLiteral("-o"), QStringLiteral("all.txt"), QStringLiteral("--"),
                      QStringLiteral("--add-name"), QStringLiteral("-a.txt")})
                  .exitCode,
              0);
    // Contents only, in argument order, with no name headers, because "--add-name" was read as a
    // file and not as the option.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("name\r\ndash\r\n"));
}

TEST_F(CliTest, missingFilesArePassedOverAndTheOutputMayBeAnInput)
{
    const QString first = writeFile(QStringLiteral("first.txt"), "one\r\n");
    const CliResult result =
        runCli({QStringLiteral("--add-name"), QStringLiteral("-o"), first, first,
                path(QStringLiteral("missing.txt")), writeFile(QStringLiteral("two.txt"), "2")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(successLine.match(result.out).hasMatch()) << result.out.toStdString();
    // first.txt's old line "one" still appears, so its content was read before the output replaced
    // it; the missing file adds nothing, not even a header.
    EXPECT_EQ(readFile(QStringLiteral("first.txt")), QByteArray("first\r\none\r\ntwo\r\n2\r\n"));
}

TEST_F(CliTest, fewerThanTwoFilesIsAUsageErrorWithTheWindowsMessage)
{
    const CliResult result = runCli({QStringLiteral("-o"), path(QStringLiteral("all.txt")),
                                     writeFile(QStringLiteral("a.txt"), "a")});
    // A single input is rejected with exit 2 before anything is written, so no output file
    // appears.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, QStringLiteral("提示: 只有两个以上的文件才能合并呀！\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("all.txt"))));
}

TEST_F(CliTest, failedRunExitsWithOneAndTheErrorOnTwoLines)
{
    const QString output = path(QStringLiteral("missing/all.txt"));
    const CliResult result =
        runCli({QStringLiteral("-o"), output, writeFile(QStringLiteral("a.txt"), "a"),
                writeFile(QStringLiteral("b.txt"), "b")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, QString());
    // A folder that does not exist makes creating the output fail: exit 1, nothing on standard
    // output, and a ClassName line and a Message line quoting the output path exactly.
    EXPECT_EQ(result.err, QStringLiteral("ClassName: EFCreateError\nMessage: Cannot create file \"")
                              + output + QStringLiteral("\". No such file or directory\n"));
}

// One usage-error case: label names the test instance and must suit a test name, arguments are
// passed as they stand, and named is the text the error must contain.
struct UsageCase {
    const char *label;
    QStringList arguments;
    const char *named; // what the message must quote
};

// Lets googletest print a failing case by its label instead of dumping the QStringList.
void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.label;
}

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, exitsWithTwoNamingTheBadArgument)
{
    // Every case runs without a custom environment; only the arguments differ.
    const CliResult result = runCli(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, QString());
    // Usage errors carry the program-name prefix, unlike the success, merge-failure and
    // fewer-than-two messages checked above.
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("txtmerge-cli: ")));
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().named)))
        << result.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageCase{"unknownOption",
                  {QStringLiteral("--bogus"), QStringLiteral("a"), QStringLiteral("b")},
                  "'--bogus'"},
        UsageCase{"unknownEncoding",
                  {QStringLiteral("-e"), QStringLiteral("UTF-16"), QStringLiteral("-o"),
                   QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")},
                  "'UTF-16'"},
        UsageCase{"missingOutput", {QStringLiteral("a"), QStringLiteral("b")}, "-o OUTPUT"},
        UsageCase{"outputWithoutValue", {QStringLiteral("a"), QStringLiteral("-o")}, "'-o'"},
        UsageCase{"encodingWithoutValue", {QStringLiteral("--encoding")}, "'--encoding'"},
        UsageCase{"flagWithValue",
                  {QStringLiteral("--add-name=1"), QStringLiteral("-o"), QStringLiteral("x")},
                  "'--add-name'"},
        UsageCase{"outputNamingAFolder",
                  {QStringLiteral("-o"), QStringLiteral("out/"), QStringLiteral("a"),
                   QStringLiteral("b")},
                  "'out/'"},
        UsageCase{
            "standardInputAsAFile",
            {QStringLiteral("-o"), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("-")},
            "'-' cannot be merged"},
        UsageCase{"fileListWithoutValue",
                  {QStringLiteral("-o"), QStringLiteral("x"), QStringLiteral("--files-from")},
                  "'--files-from'"},
        UsageCase{"memoryWithoutSuffixItKnows",
                  {QStringLiteral("--memory=12Q"), QStringLiteral("-o"), QStringLiteral("x")},
                  "invalid memory size '12Q'"},
        UsageCase{"memoryOfNothing",
                  {QStringLiteral("--memory"), QStringLiteral("0"), QStringLiteral("-o"),
                   QStringLiteral("x")},
                  "invalid memory size '0'"},
        UsageCase{"temporaryDirectoryWithoutValue",
                  {QStringLiteral("-o"), QStringLiteral("x"), QStringLiteral("-T")},
                  "'-T'"},
        UsageCase{"nullWithValue",
                  {QStringLiteral("--null=1"), QStringLiteral("-o"), QStringLiteral("x")},
                  "'--null'"}),
    [](const ::testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.label); });

// --help and -h must print the same text, which opens with the English usage line and also holds
// the Chinese one; the counts of each option's mention span both texts, so one lost from either
// language changes a count.
TEST_F(CliTest, helpSpeaksEnglishAndChinese)
{
    const CliResult result = runCli({QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(
        result.out.startsWith(QStringLiteral("Usage: txtmerge-cli [options] -o OUTPUT FILE...")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("用法: txtmerge-cli")));
    EXPECT_EQ(result.out.count(QStringLiteral("--files-from")), 4);
    EXPECT_EQ(result.out.count(QStringLiteral("-0, --null")), 2);
    EXPECT_EQ(result.out.count(QStringLiteral("--memory")), 2);
    EXPECT_EQ(result.out.count(QStringLiteral("-T, --temporary-directory")), 2);
    EXPECT_EQ(runCli({QStringLiteral("-h")}).out, result.out);
}

TEST_F(CliTest, versionNamesTheProgram)
{
    const CliResult result = runCli({QStringLiteral("--version")});
    EXPECT_EQ(result.exitCode, 0);
    // A single line of the program name and a three-part dotted version.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^txtmerge-cli \\d+\\.\\d+\\.\\d+\n$"))
                    .match(result.out)
                    .hasMatch())
        << result.out.toStdString();
}

TEST_F(CliTest, eachInputPassedOverIsNamedOnStandardErrorWithWhy)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    // Opening a FIFO for reading blocks until a writer appears, so a program that tried to read
    // this one would hang until the 60-second limit in runCli.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const CliResult result =
        runCli({QStringLiteral("-o"), QStringLiteral("all.txt"), QStringLiteral("missing.txt"),
                writeFile(QStringLiteral("a.txt"), "a"), QStringLiteral("folder"),
                QStringLiteral("fifo")});
    // Exit 0 although only one of the four inputs is read: the skipped ones are reported, each
    // with its reason and in argument order, but do not fail the run.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, QStringLiteral("txtmerge-cli: passed over 'missing.txt': no such file\n"
                                         "txtmerge-cli: passed over 'folder': it is a folder\n"
                                         "txtmerge-cli: passed over 'fifo': it is not a regular "
                                         "file\n"));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("a\r\n"));
}

TEST_F(CliTest, noInputThereStillReplacesTheOutputButSaysSo)
{
    writeFile(QStringLiteral("all.txt"), "old");
    const CliResult result = runCli({QStringLiteral("-o"), QStringLiteral("all.txt"),
                                     QStringLiteral("gone1.txt"), QStringLiteral("gone2.txt")});
    // Two names that do not exist still pass the fewer-than-two check, and the output is replaced
    // by an empty file instead of keeping "old".
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, QStringLiteral("txtmerge-cli: passed over 'gone1.txt': no such file\n"
                                         "txtmerge-cli: passed over 'gone2.txt': no such file\n"));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray());
}
