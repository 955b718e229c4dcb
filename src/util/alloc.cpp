// Allocation that cannot fail.
#include "util/alloc.h"

#include "util/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

void out_of_memory() {
    run_exit_hook();
    static const char text[] = "\nOut of memory";
    // Straight to the descriptor: nothing here may need memory.
    std::fflush(stdout);
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    // No clean-up: destructors and exit handlers could need memory again.
    ::_exit(255);
}

void* allocate(std::size_t size) {
    void* p = std::calloc(size ? size : 1, 1);
    if (!p) out_of_memory();
    return p;
}

namespace {
void new_handler() { out_of_memory(); }
}  // namespace

void alloc_init() { std::set_new_handler(new_handler); }
