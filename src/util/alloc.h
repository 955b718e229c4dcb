// Allocation that cannot fail: when memory runs out the program ends with
// "\nOut of memory" on standard error and exit code 255.
#pragma once

#include <cstddef>

// Zeroed memory of size bytes (a size of 0 still gives a unique block);
// release it with std::free. Never returns null.
void* allocate(std::size_t size);

// Installs the new-handler, so that operator new (and with it every
// std::string and std::vector) ends the program the same way. Called once at
// start-up by each program.
void alloc_init();

// The exit for exhausted memory: the exit hook restores the terminal, then
// "\nOut of memory" goes to standard error and the program ends with 255.
[[noreturn]] void out_of_memory();
