// The beep.
#include "util/beep.h"

#include "util/state.h"

#include <cstdio>

// Shows pending window changes first; the flush sounds the bell immediately.
void beep() {
    if (void (*refresh)() = util_state().refresh_hook) refresh();
    std::fputc(7, stdout);
    std::fflush(stdout);
}
