// Starting other programs with fork/exec: spawn and wait, the environment
// handed on, and exec in place of the running program.
#include "platform/spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Hands argument and environment strings to exec as null-terminated pointer arrays. spawn_wait
// forks, learns through a pipe whether exec worked, then reaps the child and turns its wait status
// into one number. environment_with copies this process's environment into strings that can serve
// as its envv.
extern char** environ;

namespace plat {

int spawn_wait(const std::vector<std::string>& argv, const std::vector<std::string>& envv) {
    if (argv.empty()) return -1;
    std::vector<char*> args, envs;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envv) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    // Buffered output goes out before the fork, so it comes ahead of the child's and no second
    // copy sits in the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(report[0]);
        ::execve(args[0], args.data(), envs.data());
        const int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);

    // Set after the fork, because exec keeps ignored signals ignored and the child would inherit
    // that.
    struct sigaction ignore {}, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);

    int err = 0;
    ssize_t n;
    // Waits until exec closes the child's end (n is 0) or an error number arrives. The parent's
    // own write end must be closed by now, or end of file would not come.
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);

    if (n == ssize_t(sizeof err)) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::vector<std::string> environment_with(const char* name, const std::string& value) {
    std::vector<std::string> envv;
    // The "=" keeps the name TERM from matching TERMINFO=...
    const std::string prefix = name ? std::string(name) + "=" : std::string();
    for (char** e = environ; e && *e; ++e)
        if (!name || std::string(*e).compare(0, prefix.size(), prefix) != 0) envv.emplace_back(*e);
    if (name) envv.push_back(prefix + value);
    return envv;
}

void exec_program(const std::string& path, const char* const* argv) {
    ::execv(path.c_str(), const_cast<char* const*>(argv));
}

}  // namespace plat
