#pragma once

// A later start of the real txtmerge, for the tests of the hand-over between
// two starts. Needs TXTMERGE_PATH, the program's path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Starts txtmerge with exactly these argument bytes (QProcess would pass
// them through QString and lose some) in folder, which also serves as its
// runtime folder, with instanceName as its socket; its standard error goes
// to errorOut when that is given. Returns its process id, or -1.
inline pid_t startSecondStart(const QList<QByteArray> &arguments, const QString &folder,
                              const QString &instanceName, int errorOut = -1)
{
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray name = QFile::encodeName(instanceName);
    std::vector<const char *> argv{TXTMERGE_PATH};
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TXTMERGE_INSTANCE_NAME", name.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Else Qt may make a runtime folder of its own in the temporary folder.
        ::setenv("XDG_RUNTIME_DIR", folderBytes.constData(), 1);
        if (errorOut >= 0)
            ::dup2(errorOut, STDERR_FILENO);
        if (::chdir(folderBytes.constData()) == 0)
            ::execv(argv[0], const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    return child;
}

// Runs txtmerge as startSecondStart does; this process's events go on
// meanwhile, so that a listener here can answer. Returns its exit code, or
// -1 when it has not ended after a minute (it is killed then).
inline int runSecondStart(const QList<QByteArray> &arguments, const QString &folder,
                          const QString &instanceName)
{
    const pid_t child = startSecondStart(arguments, folder, instanceName);
    if (child < 0)
        return -1;
    int status = 0;
    const QDeadlineTimer deadline(60'000);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (::waitpid(child, &status, WNOHANG) == child)
            loop.exit(0);
        else if (deadline.hasExpired())
            loop.exit(1);
    });
    check.start(10);
    if (loop.exec() != 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
