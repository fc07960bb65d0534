#pragma once

#include <gtest/gtest.h>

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
