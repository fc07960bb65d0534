#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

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

// As above, for a body that also hands back bytes: what it leaves in its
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
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(channel[0]);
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
