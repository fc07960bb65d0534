#pragma once

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Runs body in a child process and returns its exit code (128 + the signal
// when it was killed), for what must not touch this process: a file-size or
// memory limit, another user id.
template<class Body> int inChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ProgramResult {
    int exitCode = -1; // 128 + the signal when it was killed
    QByteArray out;
    QByteArray err;
};

inline QByteArray readAllOf(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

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
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}
