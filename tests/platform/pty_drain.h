// Reading what a pseudo-terminal's other end has been sent, for the tests of
// the terminal devices.
#pragma once

#include <poll.h>
#include <string>
#include <unistd.h>

// Everything sent so far: waits up to wait_ms for the first bytes, then up
// to more_ms for each further read.
inline std::string drain(int master, int wait_ms = 100, int more_ms = 20) {
    std::string s;
    char buf[8192];
    struct pollfd p = {master, POLLIN, 0};
    while (::poll(&p, 1, wait_ms) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<size_t>(n));
        wait_ms = more_ms;
    }
    return s;
}
