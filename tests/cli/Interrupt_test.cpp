// An interrupt (Ctrl+C) while the command line merges: the run stops at its
// next checkpoint and the program exits with 130, the old output as it was
// and nothing left in the folder; a second interrupt ends it at once.
#include "CliFolder.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Holds a write lease on a file: whoever else opens it waits until the lease
// is let go of, so that a run can be caught at a known point without timing.
class Lease {
public:
    explicit Lease(const QString &path)
        : m_oldSignal(std::signal(SIGIO, SIG_IGN)) // the note that someone waits
        , m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~Lease()
    {
        letGo();
        std::signal(SIGIO, m_oldSignal);
    }
    bool held() const { return m_held; }
    bool someoneWaits() const { return ::fcntl(m_fd, F_GETLEASE) != F_WRLCK; }
    void letGo()
    {
        if (m_fd >= 0) {
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
            ::close(m_fd);
        }
        m_fd = -1;
    }

private:
    void (*m_oldSignal)(int);
    int m_fd;
    bool m_held = false;
};

using InterruptTest = CliFolder;

TEST_F(InterruptTest, firstInterruptStopsWith130SecondEndsAtOnceOldOutputKept)
{
    const QString output = writeFile(QStringLiteral("all.txt"), "old output\r\n");
    const QString first = writeFile(QStringLiteral("a.txt"), "a\r\n");
    const QString waiting = writeFile(QStringLiteral("b.txt"), "b\r\n");
    struct {
        int interrupts;
        QString output;
        QByteArray lastWords;
    } const cases[] = {
        {1, output, "提示: 合并已停止，原有文件未改动。\n"},
        {2, output, {}},
        // Standard output has no old file to keep, and what reached it is cut.
        {1, QStringLiteral("-"), "提示: 合并已停止，已写到标准输出的内容不完整。\n"},
    };
    for (const auto &[interrupts, target, lastWords] : cases) {
        SCOPED_TRACE(interrupts);
        SCOPED_TRACE(target.toStdString());
        const QStringList before = entries();
        Lease lease(waiting);
        if (!lease.held())
            GTEST_SKIP() << "the temporary folder's file system gives no leases";
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        // A runner started in the background may hand SIGINT down ignored.
        process.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(TXTMERGE_CLI_PATH),
                      {QStringLiteral("-o"), target, first, waiting});
        ASSERT_TRUE(process.waitForStarted());
        // The run has begun and waits to open the second file.
        while (!lease.someoneWaits() && process.state() == QProcess::Running)
            QThread::yieldCurrentThread();
        ASSERT_EQ(process.state(), QProcess::Running);

        ::kill(pid_t(process.processId()), SIGINT);
        QByteArray said;
        while (!said.contains("正在停止合并") && process.waitForReadyRead(60000))
            said += process.readAllStandardError();
        ASSERT_TRUE(said.contains("正在停止合并")) << said.toStdString();
        if (interrupts == 2)
            ::kill(pid_t(process.processId()), SIGINT);
        lease.letGo();
        ASSERT_TRUE(process.waitForFinished(60000));
        said += process.readAllStandardError();

        if (interrupts == 1) {
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 130);
            EXPECT_TRUE(said.endsWith(lastWords)) << said.toStdString();
        } else {
            EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        }
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old output\r\n"));
        EXPECT_EQ(entries(), before);
    }
}

} // namespace
