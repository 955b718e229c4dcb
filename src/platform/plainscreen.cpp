// Clearing the plain-text screen: ANSI clear and home, terminals only.
#include "platform/plainscreen.h"

#include <cstdio>
#include <unistd.h>

namespace plat {

void clear_plain_screen() {
    if (!::isatty(::fileno(stdout))) return;
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
}

}  // namespace plat
