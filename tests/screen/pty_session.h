// The screen layer on the real terminal device, with a pseudo-terminal as
// the terminal: in this process, or in a child process whose exit status,
// terminal output and standard error the test reads.
#pragma once

#include "screen/screen.h"
#include "platform/screen_device_mem.h"
#include "platform/terminal.h"
#include "util/state.h"
#include "../platform/pty_drain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

struct PtySession {
    int master = -1, slave = -1;
    termios before{};

    bool open(int lines = 25, int cols = 80) {
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("NO_COLOR");
        if (!plat::open_pty(lines, cols, master, slave)) return false;
        ::tcgetattr(slave, &before);
        plat::term_use_fds(slave, slave);
        plat::use_devices(plat::term_screen_device(), plat::term_input_device());
        return true;
    }
    void close() {
        plat::term_restore();
        plat::term_use_fds(-1, -1);
        plat::use_mem_devices();
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
        master = slave = -1;
    }
    ~PtySession() { close(); }

    // What the terminal has been sent since the last call.
    std::string drain(int wait_ms = 50) const { return ::drain(master, wait_ms, 10); }

    bool modes_restored() const {
        termios now;
        if (::tcgetattr(slave, &now) != 0) return false;
        return now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag;
    }

    struct Outcome {
        int status = 0;
        std::string terminal, errors;
    };

    // Runs body in a child process on this terminal; its standard error goes
    // to a pipe. The child ends with whatever body does (or exit code 0).
    Outcome run_child(const std::function<void()>& body) const {
        Outcome o;
        int err[2];
        if (::pipe(err) != 0) return o;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(err[1], STDERR_FILENO);
            ::close(err[0]);
            body();
            std::exit(0);
        }
        ::close(err[1]);
        while (true) {
            o.terminal += drain(20);
            int status;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                o.status = status;
                break;
            }
        }
        o.terminal += drain(20);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(err[0], buf, sizeof buf)) > 0) o.errors.append(buf, static_cast<size_t>(n));
        ::close(err[0]);
        return o;
    }
};

inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
