// One key in a plain-text phase: raw read from a terminal, else one
// character of standard input. While the terminal is in raw mode a signal
// that ends the program (SIGINT, SIGTERM, SIGHUP) first puts the terminal
// modes back, so that the shell is not left without echo.
#include "platform/plainkey.h"
#include "platform/workfiles.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The modes to put back and the handlers to return to, set before raw mode
// is entered (the handler only reads them).
struct PlainKeyState {
    int fd = -1;
    struct termios saved {};
    struct sigaction previous[3] = {};
};

PlainKeyState& plainkey_state() {
    static PlainKeyState s;
    return s;
}

void on_exit_signal(int sig) {
    const PlainKeyState& s = plainkey_state();
    if (s.fd >= 0) ::tcsetattr(s.fd, TCSANOW, &s.saved);
    work_files_remove_now();
    for (int i = 0; i < 3; ++i)
        if (kExitSignals[i] == sig) ::sigaction(sig, &s.previous[i], nullptr);
    ::raise(sig);
}

void hold_signals(int fd, const struct termios& saved) {
    PlainKeyState& s = plainkey_state();
    s.saved = saved;
    s.fd = fd;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_exit_signal;
    for (int i = 0; i < 3; ++i) ::sigaction(kExitSignals[i], &sa, &s.previous[i]);
}

void release_signals() {
    PlainKeyState& s = plainkey_state();
    for (int i = 0; i < 3; ++i) ::sigaction(kExitSignals[i], &s.previous[i], nullptr);
    s.fd = -1;
}

int read_byte(int fd) {
    unsigned char c;
    while (true) {
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

// Drops what follows within a short time (the tail of an escape sequence).
void drain(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    while (::poll(&p, 1, 25) > 0 && (p.revents & POLLIN)) {
        if (read_byte(fd) < 0) break;
    }
}

}  // namespace

int wait_plain_key() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = STDIN_FILENO;
    struct termios saved;
    if (!::isatty(fd) || ::tcgetattr(fd, &saved) != 0) {
        int c = std::fgetc(stdin);
        return c == EOF ? -1 : c;
    }
    struct termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~tcflag_t(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    hold_signals(fd, saved);
    ::tcsetattr(fd, TCSANOW, &raw);
    int c = read_byte(fd);
    if (c == 27) drain(fd);
    ::tcsetattr(fd, TCSANOW, &saved);
    release_signals();
    return c;
}

}  // namespace plat
