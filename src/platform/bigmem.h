// Large blocks of memory for caches that are touched at random (the index
// block cache): whole pages from the system, which it may back with large
// pages so that random access costs fewer address-translation misses.
#pragma once

#include <cstddef>

namespace plat {

// size bytes of zeroed memory, or nullptr when the system has none; with
// large_pages the system is asked to back it with large pages (which makes
// a touched page 2 MB resident at once).
void* big_alloc(size_t size, bool large_pages);
// Gives back a block from big_alloc of the same size.
void big_free(void* p, size_t size);

}  // namespace plat
