// Clearing the plain-text screen: ANSI clear and home, terminals only.
#include "plain_screen.h"

#include <cstdio>
#include <unistd.h>

void clear_plain_screen() {
    if (!::isatty(::fileno(stdout))) return;
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
}
