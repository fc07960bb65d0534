/*
 * Runs the command-line program as a child process under a Chinese locale and checks how it reads
 * its input files. With AUTO, each file's encoding is told from its own bytes, and a file that
 * cannot be told falls back to UTF-8. A named encoding is applied to every file, and a bad name
 * stops the run as a usage error. Each test writes files into the CliFolder folder and starts the
 * program through runCli. It then compares the merged output's bytes with the lines left on
 * standard error.
 */
#include "CliFolder.h"
#include "merge/text/Codec.h"
#include "support/Encoded.h"
#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// What each run is judged by: the exit code and standard error decoded as UTF-8. The merged output
// is read back from its file instead.
struct CliResult {
    int exitCode = -1;
    QString err;
};

// Both chapters have CRLF line ends and characters outside ASCII, so a wrongly guessed encoding or
// a changed line end shows up in the compared bytes.
const QString kFirst = QStringLiteral("第一章\r\n少年回来了。\r\n");
const QString kSecond = QStringLiteral("第二章\r\n“你知道吗？”\r\n");

// The command line on a Chinese system, where "ANSI" is GBK.
class InputEncoding : public CliFolder {
protected:
    CliResult runCli(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is kept. Only the locale is forced to Chinese, which is what
        // makes "ANSI" mean GBK here.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TXTMERGE_CLI_PATH), arguments);
        // A run that hangs for 60000 ms fails this expectation, but its exit code and standard
        // error are still returned.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(InputEncoding, autoReadsEachFileInItsOwnEncodingAndVerboseNamesIt)
{
    const QString gbk = writeFile(QStringLiteral("1.txt"), encoded(936, kFirst));
    const QString utf16 = writeFile(QStringLiteral("2.txt"), encoded(1200, kSecond));
    // A high byte between two control bytes fits neither of the other files' encodings, so this
    // file takes the fallback.
    const QString odd = writeFile(QStringLiteral("3.txt"), QByteArray("\x01\x80\x02", 3));
    const CliResult result =
        runCli({QStringLiteral("--input-encoding"), QStringLiteral("AUTO"), QStringLiteral("-v"),
                QStringLiteral("-e"), QStringLiteral("utf-8"), QStringLiteral("-o"),
                path(QStringLiteral("all.txt")), gbk, utf16, odd});

    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
    // The file that cannot be told is read as UTF-8, its byte that is not
    // text as U+FFFD.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              encoded(65001, kFirst + kSecond + QStringLiteral("\x01\uFFFD\x02\r\n"), true));
    // With -v, standard error names each file's encoding in argument order. The fallback file gets
    // a second line counting its 1 byte that is not valid UTF-8.
    EXPECT_EQ(result.err, gbk + QStringLiteral(": GB18030\n") + utf16
                              + QStringLiteral(": UTF-16LE\n") + odd
                              + QStringLiteral(": UTF-8 (not recognised)\n") + odd
                              + QStringLiteral(": 1 bytes are not valid UTF-8\n"));
}

TEST_F(InputEncoding, autoTellsAFileByItsOwnBytesWhateverTheOutputsEncoding)
{
    const QString english = QStringLiteral("Chapter one\r\nThe boy came home.\r\n");
    const QString file = writeFile(QStringLiteral("1.txt"), encoded(1200, english));
    const QString end = writeFile(QStringLiteral("2.txt"), "The end\r\n");
    // Each output name is paired with the code page its expected bytes are written in. The same
    // two inputs are therefore merged once per output encoding, and the last argument to encoded
    // is true only for utf-8.
    for (const auto &[name, codePage] :
         {std::pair{QStringLiteral("utf-8"), 65001}, std::pair{QStringLiteral("ANSI"), 936}}) {
        const CliResult result = runCli({QStringLiteral("--input-encoding"), QStringLiteral("AUTO"),
                                         QStringLiteral("-e"), name, QStringLiteral("-o"),
                                         path(QStringLiteral("all.txt")), file, end});
        EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
        EXPECT_EQ(readFile(QStringLiteral("all.txt")),
                  encoded(codePage, english + QStringLiteral("The end\r\n"), codePage == 65001))
            << qPrintable(name);
    }
}

TEST_F(InputEncoding, aNamedEncodingReadsEveryFile)
{
    // The = form of the option is used here. Both files are read as the named encoding, whatever
    // their bytes, and the output is written as ANSI.
    const CliResult result =
        runCli({QStringLiteral("--input-encoding=unicode"), QStringLiteral("--encoding"),
                QStringLiteral("ANSI"), QStringLiteral("-o"), path(QStringLiteral("all.txt")),
                writeFile(QStringLiteral("1.txt"), encoded(1200, kFirst, true)),
                writeFile(QStringLiteral("2.txt"), encoded(1200, kSecond))});

    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), encoded(936, kFirst + kSecond));
    EXPECT_EQ(result.err, QString()) << "nothing without --verbose";
}

TEST_F(InputEncoding, anUnknownNameIsAUsageError)
{
    // Three bad command lines: an encoding name that is not known, --input-encoding with no value,
    // and a value given to --verbose.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--input-encoding"), QStringLiteral("latin9")},
          QStringList{QStringLiteral("--input-encoding")},
          QStringList{QStringLiteral("--verbose=yes")}}) {
        const CliResult result =
            runCli(arguments
                   + QStringList{QStringLiteral("-o"), path(QStringLiteral("all.txt")),
                                 writeFile(QStringLiteral("1.txt"), "a"),
                                 writeFile(QStringLiteral("2.txt"), "b")});
        // Exit code 2 marks a usage error, and the message must begin with the program's name.
        EXPECT_EQ(result.exitCode, 2) << qPrintable(arguments.join(u' '));
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("txtmerge-cli: ")))
            << qPrintable(result.err);
        // After each of the three refusals, all.txt must still read back as "<missing>", so no
        // merged output is left behind.
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("<missing>"));
    }
}

} // namespace
