#pragma once

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts body in a child process that exits with what body returns.
template<class Body> pid_t startChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    return child;
}

// The exit code of child, 128 + the signal when it was killed; -1 when
// there was no child to wait for.
inline int waitForChild(pid_t child)
{
    if (child < 0)
        return -1;
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs body in a child process and returns its exit code (128 + the signal
// when it was killed), for what must not touch this process: a file-size or
// memory limit, another user id.
template<class Body> int inChild(Body body)
{
    return waitForChild(startChild(body));
}

// All that is left to read from fd, which is closed after.
inline QByteArray readAllOf(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// As inChild, for a body that also hands back bytes: what it leaves in its
// QByteArray argument arrives in report, read while the child runs so that a
// long report never blocks it. A child that ends early reports nothing.
template<class Body> int inChild(Body body, QByteArray &report)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe to the child";
        return -1;
    }
    const pid_t child = startChild([&] {
        ::close(channel[0]);
        QByteArray bytes;
        const int code = body(bytes);
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t written =
                ::write(channel[1], bytes.constData() + at, size_t(bytes.size() - at));
            if (written <= 0)
                break;
            at += written;
        }
        return code;
    });
    ::close(channel[1]);
    report.append(readAllOf(channel[0]));
    return waitForChild(child);
}

// In a child run as root: becomes the user "nobody", whom permission bits
// bind, without root's supplementary groups. True when this process was not
// root or gave root up; false when it could not.
inline bool becomeNobody()
{
    if (::geteuid() != 0)
        return true;
    constexpr uid_t nobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

struct ProgramResult {
    int exitCode = -1; // 128 + the signal when it was killed
    QByteArray out;
    QByteArray err;
};

// Runs program in folder with exactly these argument bytes (QProcess would
// pass them through QString and lose some), input on its standard input and
// its two outputs caught. prepare runs in the child just before the program
// starts: to close a standard stream, set a variable or leave the folder.
// Input and outputs are small enough for the pipes.
inline ProgramResult runProgram(const char *program, const QList<QByteArray> &arguments,
                                const QByteArray &folder, const QByteArray &input = {},
                                const std::function<void()> &prepare = {})
{
    ProgramResult result;
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0)
        return result;
    std::vector<const char *> argv{program};
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        if (::chdir(folder.constData()) != 0)
            ::_exit(127);
        if (prepare)
            prepare();
        ::execv(argv[0], const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (!input.isEmpty()) {
        EXPECT_EQ(::write(in[1], input.constData(), std::size_t(input.size())), input.size());
    }
    ::close(in[1]);
    result.out = readAllOf(out[0]);
    result.err = readAllOf(err[0]);
    result.exitCode = waitForChild(child);
    return result;
}
