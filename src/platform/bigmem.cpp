// Large blocks of memory from mmap, with transparent huge pages asked for
// (a hint: where the system does not give them, ordinary pages serve).
#include "platform/bigmem.h"

#include <sys/mman.h>

namespace plat {

void* big_alloc(size_t size, bool large_pages) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (large_pages) ::madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void big_free(void* p, size_t size) {
    if (p) ::munmap(p, size);
}

}  // namespace plat
