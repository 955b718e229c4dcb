// Runs a piece of a test in a child process whose files may not grow past a
// limit (RLIMIT_FSIZE, SIGXFSZ ignored), so that a write past it fails part
// way with EFBIG as on a full disk. The child's exit code is the body's
// result; -1 when it did not exit normally.
#pragma once

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

template <class F>
int with_file_limit(long limit, F body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit rl{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
