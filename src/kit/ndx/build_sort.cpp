// The sort of a bulk build: the fixed-size entries ordered on their bytes
// by a most-significant-byte-first radix sort (small groups by insertion),
// then repeated pairs and, for a unique index, repeated keys dropped.
#include "kit/ndx/build.h"

#include <cstring>
#include <vector>

namespace ndx::detail {

namespace {

constexpr size_t kSmall = 48;   // groups up to this size are sorted by insertion
constexpr size_t kLongest = 104 + 4;

// Sorts n entries of `len` bytes that agree on their first `depth` bytes.
void insertion_sort(unsigned char* a, size_t n, size_t len, size_t depth) {
    unsigned char held[kLongest];
    const size_t rest = len - depth;
    for (size_t i = 1; i < n; ++i) {
        unsigned char* e = a + i * len;
        if (std::memcmp(e - len + depth, e + depth, rest) <= 0) continue;
        std::memcpy(held, e, len);
        size_t j = i;
        while (j > 0 && std::memcmp(a + (j - 1) * len + depth, held + depth, rest) > 0) --j;
        std::memmove(a + (j + 1) * len, a + j * len, (i - j) * len);
        std::memcpy(a + j * len, held, len);
    }
}

// Distributes the n entries at a by byte `depth` through the scratch space
// at tmp (as large), then sorts each group on the bytes after it. Equal
// bytes for a whole group move on to the next byte without moving anything.
void radix_sort(unsigned char* a, unsigned char* tmp, size_t n, size_t len, size_t depth) {
    for (;;) {
        if (n <= kSmall) {
            insertion_sort(a, n, len, depth);
            return;
        }
        if (depth >= len) return;   // all alike
        size_t count[256] = {};
        for (size_t i = 0; i < n; ++i) ++count[a[i * len + depth]];
        if (count[a[depth]] == n) {
            ++depth;
            continue;
        }
        size_t start[256];
        size_t at = 0;
        for (int b = 0; b < 256; ++b) {
            start[b] = at;
            at += count[b];
        }
        size_t fill[256];
        std::memcpy(fill, start, sizeof fill);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* e = a + i * len;
            std::memcpy(tmp + fill[e[depth]]++ * len, e, len);
        }
        std::memcpy(a, tmp, n * len);
        for (int b = 0; b < 256; ++b)
            if (count[b] > 1) radix_sort(a + start[b] * len, tmp + start[b] * len, count[b], len, depth + 1);
        return;
    }
}

}  // namespace

void sort_entries(BuildKeys& k, bool unique) {
    const size_t n = k.count, len = k.stride;
    if (n > 1) {
        std::vector<unsigned char> tmp(n * len);
        radix_sort(k.bytes.data(), tmp.data(), n, len, 0);
    }
    // Each pair once; a unique index keeps the lowest record of each key
    // (the first of its entries in this order).
    const size_t same = unique ? static_cast<size_t>(k.key_len) : len;
    unsigned char* a = k.bytes.data();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (kept > 0 && std::memcmp(a + (kept - 1) * len, a + i * len, same) == 0) continue;
        if (kept != i) std::memcpy(a + kept * len, a + i * len, len);
        ++kept;
    }
    k.count = kept;
}

}  // namespace ndx::detail
