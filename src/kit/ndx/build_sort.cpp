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

// Sorts the n entries at a (which agree on their first `depth` bytes) by
// distributing them on byte `depth` into the other buffer b, then each
// group on the bytes after it, the two buffers changing roles at each
// level. The sorted entries end in the caller's buffer: `home` tells
// whether that is a (else b). A byte that is the same for a whole group
// moves on to the next one without moving anything.
void radix_sort(unsigned char* a, unsigned char* b, size_t n, size_t len, size_t depth, bool home) {
    for (;;) {
        if (n <= kSmall || depth >= len) {
            insertion_sort(a, n, len, depth);
            if (!home) std::memcpy(b, a, n * len);
            return;
        }
        size_t count[256] = {};
        for (size_t i = 0; i < n; ++i) ++count[a[i * len + depth]];
        if (count[a[depth]] == n) {
            ++depth;
            continue;
        }
        size_t start[256];
        size_t at = 0;
        for (int c = 0; c < 256; ++c) {
            start[c] = at;
            at += count[c];
        }
        size_t fill[256];
        std::memcpy(fill, start, sizeof fill);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* e = a + i * len;
            std::memcpy(b + fill[e[depth]]++ * len, e, len);
        }
        for (int c = 0; c < 256; ++c) {
            const size_t off = start[c] * len;
            if (count[c] > 1)
                radix_sort(b + off, a + off, count[c], len, depth + 1, !home);
            else if (count[c] == 1 && home)
                std::memcpy(a + off, b + off, len);
        }
        return;
    }
}

}  // namespace

void sort_entries(BuildKeys& k, bool unique) {
    const size_t n = k.count, len = k.stride;
    if (n > 1) {
        if (k.scratch.size() < n * len) k.scratch.resize(n * len);
        radix_sort(k.bytes.data(), k.scratch.data(), n, len, 0, true);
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
