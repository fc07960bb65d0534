// Runs one command and appends "wall-seconds cpu-seconds peak-RSS-KiB" to a
// result file:
//   benchtime RESULT STDOUT COMMAND [ARG]...
// STDOUT is the file that gets the command's standard output ("-" keeps ours),
// so that `cat files > out` is timed without a shell in between. The time is
// the wall clock from fork to reaping, the processor time is user plus system
// time of the child, and the memory is its peak resident set, both as the
// kernel reports them to wait4.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: benchtime RESULT STDOUT COMMAND [ARG]...\n");
        return 2;
    }
    const char *resultPath = argv[1];
    const char *stdoutPath = argv[2];
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("benchtime: fork");
        return 2;
    }
    if (child == 0) {
        if (std::strcmp(stdoutPath, "-") != 0) {
            const int fd = open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
                std::perror("benchtime: output");
                _exit(127);
            }
        }
        execvp(argv[3], argv + 3);
        std::perror("benchtime: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("benchtime: wait4");
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "benchtime: %s failed (status %d)\n", argv[3], status);
        return 1;
    }
    std::FILE *result = std::fopen(resultPath, "a");
    if (!result) {
        std::perror("benchtime: result file");
        return 2;
    }
    const auto toSeconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    std::fprintf(result, "%.3f %.3f %ld\n", seconds,
                 toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime), usage.ru_maxrss);
    std::fclose(result);
    return 0;
}
