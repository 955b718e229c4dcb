// Values of an in-memory record read and written at a byte address, whatever
// its alignment (the record layouts pack 16- and 32-bit fields unaligned).
#pragma once

#include <cstdint>
#include <cstring>

template <typename T>
T raw_get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void raw_put(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
