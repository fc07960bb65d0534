// Where the command line's output goes and what it leaves when that fails:
// standard output for pipelines, outputs that are no regular file, a full
// disk, a closed pipe and a run ended by a signal.

#include "CliFolder.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CliResult {
    // Starts as CrashExit so that a run that never finished does not look normal.
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QString err;
};

class CliOutputTest : public CliFolder {
protected:
    // prepare runs in the child just before the program starts.
    CliResult runCli(const QStringList &arguments, const std::function<void()> &prepare = {},
                     const QString &appendOutputTo = QString())
    {
        // prepare runs through setChildProcessModifier, in the child after the fork.
        // appendOutputTo opens the child's standard output in append mode, as ">>" would.
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        if (prepare)
            process.setChildProcessModifier(prepare);
        if (!appendOutputTo.isEmpty())
            process.setStandardOutputFile(appendOutputTo, QIODevice::Append);
        process.start(QStringLiteral(TXTMERGE_CLI_PATH), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus(), process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

// The whole of standard error must be a single status line with an hh:mm:ss time.
const QRegularExpression
    successLine(QStringLiteral("^提示: 合并成功（\\d\\d:\\d\\d:\\d\\d）！\n$"));

TEST_F(CliOutputTest, dashWritesTheMergedBytesToStandardOutput)
{
    // The inputs mix CRLF and LF endings, and the second has no final line break.
    const QStringList inputs{writeFile(QStringLiteral("a.txt"), "b\r\nA\n"),
                             writeFile(QStringLiteral("b.txt"), "a\r\nb")};
    const QStringList before = entries();
    struct {
        QStringList options;
        QByteArray expected;
    } const cases[] = {
        {{},
         "\xEF\xBB\xBF"
         "b\r\nA\r\na\r\nb\r\n"},
        // Of "A" and "a", the first listed is kept.
        {{QStringLiteral("--remove-duplicates")},
         "\xEF\xBB\xBF"
         "A\r\nb\r\n"},
    };
    for (const auto &c : cases) {
        const CliResult result = runCli(c.options
                                        + QStringList{QStringLiteral("-e"), QStringLiteral("UTF-8"),
                                                      QStringLiteral("-o"), QStringLiteral("-")}
                                        + inputs);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, c.expected);
        // The status line must not end up among the merged bytes.
        EXPECT_TRUE(successLine.match(result.err).hasMatch()) << result.err.toStdString();
        // Writing to standard output must create no file in the folder.
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(CliOutputTest, outputsThatAreNoRegularFileAreRefusedTouchingNothing)
{
    const QStringList inputs{writeFile(QStringLiteral("a.txt"), "a"),
                             writeFile(QStringLiteral("b.txt"), "b")};
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString log = writeFile(QStringLiteral("log.txt"), "earlier lines\n");
    const QStringList before = entries();
    // None of these is a regular file, so each is refused with exit 1. /dev/stdout points to
    // log.txt here, and that file must keep its earlier lines rather than be truncated.
    for (const QString &output : {QStringLiteral("/dev/stdout"), QStringLiteral("/dev/null"),
                                  QStringLiteral("/dev/full"), path(QStringLiteral("fifo"))}) {
        // "txtmerge-cli -o /dev/stdout >> log.txt"
        const CliResult result =
            runCli(QStringList{QStringLiteral("-o"), output} + inputs, {}, log);
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 1);
        // The message names the output exactly as it was given.
        EXPECT_EQ(result.err, QStringLiteral("ClassName: EFCreateError\nMessage: Cannot create "
                                             "file \"")
                                  + output + QStringLiteral("\". Not a regular file\n"));
        EXPECT_EQ(readFile(QStringLiteral("log.txt")), QByteArray("earlier lines\n"));
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(CliOutputTest, fullDiskNamesTheOutputAndTheReasonAndKeepsTheOldOutput)
{
    const QString output = writeFile(QStringLiteral("all.txt"), "old output\r\n");
    const QStringList arguments{QStringLiteral("-o"), output,
                                writeFile(QStringLiteral("a.txt"), QByteArray(1 << 20, 'a')),
                                writeFile(QStringLiteral("b.txt"), "b")};
    const QStringList before = entries();
    // A file-size limit refuses the write (EFBIG) as a full disk would.
    const CliResult result = runCli(arguments, [] {
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              QStringLiteral("ClassName: EWriteError\nMessage: Stream write error\nOutput: ")
                  + output + QStringLiteral(": File too large\n"));
    // The old output survives a write that failed part way through.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old output\r\n"));
    EXPECT_EQ(entries(), before);
}

TEST_F(CliOutputTest, closedPipeWithBrokenPipeIgnoredIsACleanFailure)
{
    const QStringList arguments{QStringLiteral("-o"), QStringLiteral("-"),
                                writeFile(QStringLiteral("a.txt"), QByteArray(1 << 20, 'a')),
                                writeFile(QStringLiteral("b.txt"), "b")};
    const QStringList before = entries();
    // Standard output becomes a pipe whose read end is already closed. With SIGPIPE ignored,
    // writing gets EPIPE instead of killing the program, so it must exit 1 normally.
    const CliResult result = runCli(arguments, [] {
        int ends[2];
        if (::pipe(ends) != 0)
            ::_exit(90);
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        std::signal(SIGPIPE, SIG_IGN);
    });
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, QStringLiteral("ClassName: EWriteError\nMessage: Stream write error\n"
                                         "Output: standard output: Broken pipe\n"));
    EXPECT_EQ(entries(), before);
}

TEST_F(CliOutputTest, helpTellsOfStandardOutputHardLinksAndTheFolder)
{
    // The help text is expected to include these passages in both English and Chinese.
    const QString help = QString::fromUtf8(runCli({QStringLiteral("--help")}).out);
    for (const char *text :
         {"- writes to standard output", "other hard links to the old file keep the old",
          "the folder must allow new files", "/dev/stdout are", "- 表示写到标准输出", "硬链接"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
}

// Whether the program has its new output open: an unnamed file in the
// output's folder or a hidden one.
bool hasNewOutputOpen(qint64 pid, const QString &folder)
{
    // Reads the targets of the process's open descriptors and looks for the two name forms
    // described above, inside the given folder.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds + u'/' + fd);
        if (target.startsWith(folder + QStringLiteral("/#"))
            || target.startsWith(folder + QStringLiteral("/.txtmerge-")))
            return true;
    }
    return false;
}

// The state letter of /proc/<pid>/stat: R running, T stopped, Z ended...
char stateOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // 'X' means the state could not be read, which callers treat like an ended process.
    if (!stat.open(QIODevice::ReadOnly))
        return 'X';
    const QByteArray line = stat.readAll();
    // Searches for the last ") " because the command name in parentheses may itself contain ") ".
    const qsizetype end = line.lastIndexOf(") ");
    return end < 0 || end + 2 >= line.size() ? 'X' : line[end + 2];
}

// The parameter is the signal to send.
class CliSignalTest : public CliOutputTest, public ::testing::WithParamInterface<int> {};

// The program is stopped while it has its new output open, then sent the
// signal. A run too quick to be caught is tried again with more to merge.
TEST_P(CliSignalTest, endedMidRunLeavesOnlyTheOldOutput)
{
    const QString output = writeFile(QStringLiteral("all.txt"), "old output\r\n");
    QStringList inputs;
    bool caught = false;
    // The number of inputs doubles on each attempt: 64 files of 256 KiB (16 MiB) first, up to 8192
    // files on the eighth.
    for (int attempt = 0; attempt < 8 && !caught; ++attempt) {
        while (inputs.size() < (64 << attempt))
            inputs.append(writeFile(QStringLiteral("in%1.txt").arg(inputs.size()),
                                    QByteArray(256 << 10, 'a')));
        const QStringList before = entries();
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        // A runner may hand the signal down ignored.
        const int signalNumber = GetParam();
        // Restores the default action so that the signal really ends the child.
        process.setChildProcessModifier([signalNumber] { std::signal(signalNumber, SIG_DFL); });
        process.start(QStringLiteral(TXTMERGE_CLI_PATH),
                      QStringList{QStringLiteral("-o"), output} + inputs);
        ASSERT_TRUE(process.waitForStarted());
        const qint64 pid = process.processId();
        // Busy-waits until the program has its new output open or has ended.
        while (stateOf(pid) != 'Z' && stateOf(pid) != 'X' && !hasNewOutputOpen(pid, m_dir.path()))
            QThread::yieldCurrentThread();
        ::kill(pid_t(pid), SIGSTOP);
        // SIGSTOP takes effect asynchronously, so the loop waits until the state shows stopped.
        while (stateOf(pid) != 'T' && stateOf(pid) != 'Z' && stateOf(pid) != 'X')
            QThread::yieldCurrentThread();
        // Checked again after stopping, because the output may have been closed in the meantime.
        caught = stateOf(pid) == 'T' && hasNewOutputOpen(pid, m_dir.path());
        if (caught)
            ::kill(pid_t(pid), GetParam());
        ::kill(pid_t(pid), SIGCONT);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (!caught)
            continue;
        // CrashExit means the process was ended by the signal and did not exit on its own.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        // The old output and the folder are unchanged, so no temporary or partial file was left.
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old output\r\n"));
        EXPECT_EQ(entries(), before);
    }
    EXPECT_TRUE(caught) << "every run ended before it could be stopped";
}

// An interrupt asks the run to stop instead (Interrupt_test.cpp).
INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto &info) {
                             // Test names are built from the signal, since the numbers themselves
                             // differ between systems.
                             return std::string(info.param == SIGTERM ? "Terminate" : "HangUp");
                         });

} // namespace
