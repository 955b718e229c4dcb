// One key in a plain-text phase: raw read from a terminal, else one
// character of standard input.
#include "platform/plainkey.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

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
    ::tcsetattr(fd, TCSANOW, &raw);
    int c = read_byte(fd);
    if (c == 27) drain(fd);
    ::tcsetattr(fd, TCSANOW, &saved);
    return c;
}

}  // namespace plat
