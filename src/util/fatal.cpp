// The fatal exit.
#include "util/fatal.h"

#include "util/state.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void run_exit_hook() {
    UtilState& s = util_state();
    if (void (*hook)() = s.exit_hook) {
        s.exit_hook = nullptr;
        hook();
    }
}

void fatal(const char* fmt, ...) {
    // The terminal comes back first, so that the message is not drawn into
    // (and lost with) the full-screen display.
    run_exit_hook();
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}
