// The command runner: command lines through /bin/sh -c and the interactive
// shell, with the directory saved and restored around them.
#include "util/shell.h"

#include "util/chain_screen.h"
#include "util/progname.h"
#include "util/state.h"

#include "platform/files.h"
#include "screen/msgbox.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the program file with the arguments and the environment (each
// "NAME=value"), and waits for it. While it runs, keyboard interrupts go to
// it alone. Returns its exit status (128 + signal when killed), or -1 when
// it could not be started.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& envv) {
    std::vector<char*> args, envs;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envv) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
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

    struct sigaction ignore {}, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);

    int err = 0;
    ssize_t n;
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
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::vector<std::string> environment(const char* name = nullptr, const std::string& value = {}) {
    std::vector<std::string> envv;
    const std::string prefix = name ? std::string(name) + "=" : std::string();
    for (char** e = environ; e && *e; ++e)
        if (!name || std::string(*e).compare(0, prefix.size(), prefix) != 0) envv.emplace_back(*e);
    if (name) envv.push_back(prefix + value);
    return envv;
}

// The interactive shell: the prompt shows the directory and the program
// name in square brackets.
int interactive_shell() {
    shell_mouse_off();
    std::string shell = plat::env("SHELL");
    if (shell.empty() || shell.front() != '/') shell = "/bin/sh";

    char* name = util_state().prog_name;
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) std::snprintf(name, 9, "%s", "Out");
    const std::string tag = std::string("[") + name + "]";
    ::setenv("PROMPT", ("$P$G" + tag).c_str(), 1);
    std::fprintf(stderr, "\n\t   Type EXIT to return to %s ...\t\t\n", name);
    std::fflush(stderr);

    const int r = spawn({shell}, environment("PS1", "$PWD>" + tag + " "));
    shell_mouse_on();
    return r;
}

}  // namespace

int run_command(const std::string& text, const std::vector<std::string>& words) {
    std::error_code ec;
    const std::filesystem::path saved = std::filesystem::current_path(ec);
    if (ec) msg_box("Change Working Directory Error");
    shell_leave_screen();

    int r;
    if (!text.empty()) {
        std::vector<std::string> argv{"/bin/sh", "-c", words.empty() ? text : text + " \"$@\"", "sh"};
        argv.insert(argv.end(), words.begin(), words.end());
        r = spawn(argv, environment());
    } else {
        r = interactive_shell();
    }

    if (!saved.empty()) {
        std::filesystem::current_path(saved, ec);
        if (ec) msg_box("Change Working Directory Error");
    }
    shell_return_screen();
    return r;
}

int run_cmd(const char* text, ...) {
    std::vector<std::string> words;
    if (text) {
        va_list ap;
        va_start(ap, text);
        while (const char* w = va_arg(ap, const char*)) words.emplace_back(w);
        va_end(ap);
    }
    return run_command(text ? text : "", words);
}
