// Clearing the plain-text screen: ANSI clear and home, terminals only.
#include "platform/plainscreen.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

void clear_plain_screen() {
    if (!::isatty(::fileno(stdout))) return;
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
}

int plain_screen_lines() {
    struct winsize ws;
    if (::isatty(::fileno(stdout)) && ::ioctl(::fileno(stdout), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0)
        return ws.ws_row;
    return 25;
}

}  // namespace plat
