// Both programs started with standard streams closed, as a service manager
// or a careless script may start them: the files they open never take
// descriptors 0-2, so no message lands in a file and nothing is read from one.

#include "CliFolder.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// folder() gives the test folder's path as bytes, the form runProgram is handed.
class StandardStreamsTest : public CliFolder {
protected:
    QByteArray folder() const { return QFile::encodeName(m_dir.path()); }
};

// Runs in the child before the program starts, closing standard input and standard error but
// leaving standard output open.
const auto closeInputAndError = [] {
    ::close(STDIN_FILENO);
    ::close(STDERR_FILENO);
};
const auto closeAll = [] {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::close(fd);
};

TEST_F(StandardStreamsTest, verboseLinesNeverReachTheOutputWhenStandardErrorIsClosed)
{
    writeFile(QStringLiteral("a.txt"), "a\n");
    writeFile(QStringLiteral("b.txt"), "b\n");
    const ProgramResult result =
        runProgram(TXTMERGE_CLI_PATH, {"-v", "-e", "UTF-8", "-o", "all.txt", "a.txt", "b.txt"},
                   folder(), {}, closeInputAndError);
    EXPECT_EQ(result.exitCode, 0);
    // With standard error closed, a file the program opens could land on descriptor 2, and -v
    // lines would then be written into it. all.txt must hold only the byte order mark and the two
    // lines.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("\xEF\xBB\xBF"
                                                              "a\r\nb\r\n"));
}

TEST_F(StandardStreamsTest, duplicateRemovalOnDiskWithAllThreeClosedGivesTheSameBytes)
{
    QByteArray lines;
    // i*7 % 1500 gives values 0 to 1499, so i and i+1500 give the same value. Each file therefore
    // repeats 500 of its own lines, and b.txt repeats all of a.txt.
    for (int i = 0; i < 2000; ++i)
        lines += QByteArray::number(i * 7 % 1500) + "\n";
    writeFile(QStringLiteral("a.txt"), lines);
    writeFile(QStringLiteral("b.txt"), lines);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("spill")));
    // -v writes to standard error while the runs are on disk.
    const QList<QByteArray> common{"-v", "--remove-duplicates", "-e", "UTF-8", "a.txt", "b.txt"};
    ASSERT_EQ(
        runProgram(TXTMERGE_CLI_PATH, common + QList<QByteArray>{"-o", "memory.txt"}, folder())
            .exitCode,
        0);
    // The same merge is run with 4K of memory and spill as the temporary folder, this time with
    // all three streams closed. Its output must match the in-memory run byte for byte.
    const ProgramResult spilled =
        runProgram(TXTMERGE_CLI_PATH,
                   common + QList<QByteArray>{"--memory=4K", "-T", "spill", "-o", "disk.txt"},
                   folder(), {}, closeAll);
    EXPECT_EQ(spilled.exitCode, 0);
    EXPECT_EQ(readFile(QStringLiteral("disk.txt")), readFile(QStringLiteral("memory.txt")));
}

TEST_F(StandardStreamsTest, windowStartedWithAllThreeClosedHoldsThemOnDevNull)
{
    // The window program keeps running, so it is started with fork and execl rather than
    // runProgram. The socket named in TXTMERGE_INSTANCE_NAME shows when it is up.
    const QByteArray socket = QFile::encodeName(path(QStringLiteral("socket")));
    const QByteArray runtime = folder();
    const pid_t child = ::fork();
    if (child == 0) {
        closeAll();
        ::setenv("TXTMERGE_INSTANCE_NAME", socket.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        ::execl(TXTMERGE_PATH, TXTMERGE_PATH, "--new-window", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Up once it listens for a later start.
    int status = 0;
    bool ended = false;
    // Polls every 10 ms until the socket exists or the child has exited. ended records which one
    // happened, and status feeds the failure message.
    while (!QFileInfo::exists(QFile::decodeName(socket))
           && !(ended = ::waitpid(child, &status, WNOHANG) == child))
        ::usleep(10'000);
    ASSERT_FALSE(ended) << "the window ended with status " << status;
    // Each of descriptors 0-2 in the child's /proc entry must point at /dev/null, not at a file
    // the program opened.
    for (const int fd : {0, 1, 2}) {
        const QString link = QStringLiteral("/proc/%1/fd/%2").arg(child).arg(fd);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/null")) << fd;
    }
    ::kill(child, SIGTERM);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
}

} // namespace
