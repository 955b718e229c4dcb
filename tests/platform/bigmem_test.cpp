// Large memory blocks: zeroed, writable to the last byte, in both page modes.
#include "platform/bigmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BigMem, BlocksAreZeroedAndWritableInBothPageModes) {
    const size_t size = 4u << 20;   // two large pages
    for (bool large : {false, true}) {
        auto* p = static_cast<unsigned char*>(plat::big_alloc(size, large));
        ASSERT_NE(p, nullptr) << large;
        size_t nonzero = 0;
        for (size_t i = 0; i < size; i += 4096) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        std::memset(p, 0xA5, size);
        EXPECT_EQ(p[size - 1], 0xA5);
        plat::big_free(p, size);
    }
    plat::big_free(nullptr, size);   // nothing to give back
}

}  // namespace
