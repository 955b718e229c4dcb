// Numbers as text: dBASE's field formatting (rounding half away from zero,
// no "-0", '*' on overflow) and the tolerant reading of number text.
#include "kit_fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace kittest;

// One row of the test below: kit_dtoa must return exactly this text, leading blanks included.
struct DtoaCase {
    double value;
    // The width counts sign and decimal point too: -3 at 8,2 is "-3.00", five characters, so three
    // blanks go in front.
    int width, decimals;
    const char* text;
};

// Rounding comes before the width check: 99.995 at two decimals becomes "100.00", which fills 6
// but overflows 5. NaN and infinity fill the width with stars as well.
TEST(KitNumber, DtoaFormatsLikeDbase) {
    const DtoaCase cases[] = {
        {12.5, 8, 2, "   12.50"},
        {-3, 8, 2, "   -3.00"},
        {0, 8, 2, "    0.00"},
        {-0.0, 8, 2, "    0.00"},
        {-0.004, 8, 2, "    0.00"},       // never "-0.00"
        {-0.005, 8, 2, "   -0.01"},       // half away from zero
        {0.005, 6, 2, "  0.01"},
        {2.675, 6, 2, "  2.68"},          // as typed, not as the nearest double
        {1.005, 6, 2, "  1.01"},
        {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},
        {0.4, 2, 0, " 0"},
        {-0.4, 2, 0, " 0"},
        {99.995, 6, 2, "100.00"},         // the carry grows the integer part
        {99.995, 5, 2, "*****"},
        {1234567.891, 8, 2, "********"},  // never truncated
        {123456, 6, 0, "123456"},
        {-12345, 5, 0, "*****"},
        {0.5, 4, 3, "****"},              // "0.500" needs 5
        {1e300, 10, 0, "**********"},
        {std::numeric_limits<double>::quiet_NaN(), 4, 0, "****"},
        {std::numeric_limits<double>::infinity(), 4, 1, "****"},
        {3.14159, 0, 3, "3.142"},         // width 0: no padding
        {123456789012345678.0, 19, 0, " 123456789012345680"},   // the double's exact digits
        {-1234567890123456.5, 19, 1, "-1234567890123456.5"},
    };
    for (const DtoaCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.width) + "," + std::to_string(c.decimals));
        EXPECT_EQ(kit_dtoa(c.value, c.width, c.decimals), c.text);
    }
}

TEST(KitNumber, DtoaShowsTheFifteenDigitsPrintfGives) {
    // With as many decimals as the fifteenth significant digit needs, no
    // second rounding happens: the digits shown are exactly those of
    // printf's "%.14e", for values of every size a field can hold.
    std::mt19937_64 rng(26);
    for (int e = -6; e <= 14; ++e) {
        std::uniform_real_distribution<double> in(std::pow(10.0, e), std::pow(10.0, e + 1));
        for (int i = 0; i < 2000; ++i) {
            const double v = (i % 2 ? -1 : 1) * in(rng);
            char ref[40];
            std::snprintf(ref, sizeof ref, "%.14e", std::fabs(v));
            if (std::atoi(std::strchr(ref, 'e') + 1) != e) continue;   // at a power of ten
            std::string want;
            for (const char* p = ref; *p != 'e'; ++p)
                if (*p != '.') want += *p;
            const std::string text = kit_dtoa(v, 0, 14 - e);
            std::string got;
            for (char c : text)
                if (c >= '0' && c <= '9' && !(got.empty() && c == '0')) got += c;
            ASSERT_EQ(got, want) << v << " shown as " << text;
            ASSERT_EQ(text[0] == '-', v < 0) << text;
        }
    }
}

TEST(KitNumber, DtoaOfWholeNumbersIsTheirDigits) {
    // Whole numbers of every size up to 15 digits, either sign, with and
    // without decimals, in fields that fit and one too narrow: the digits
    // printf gives, right-aligned, or stars.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 15);
        double v = static_cast<double>(rng() % static_cast<uint64_t>(std::pow(10.0, digits)));
        if (rng() % 2) v = -v;
        const int decimals = static_cast<int>(rng() % 4);
        char want[64];
        std::snprintf(want, sizeof want, "%.*f", decimals, v == 0 ? 0.0 : v);
        const int len = static_cast<int>(std::strlen(want));
        const int width = std::max(1, len + static_cast<int>(rng() % 3) - 1);   // 0 would mean any width
        SCOPED_TRACE(std::string(want) + " in " + std::to_string(width));
        const std::string got = kit_dtoa(v, width, decimals);
        if (width < len) {
            ASSERT_EQ(got, std::string(static_cast<size_t>(width), '*'));
        } else {
            ASSERT_EQ(got, std::string(static_cast<size_t>(width - len), ' ') + want);
        }
    }
}

// The minus sign takes a column: -42 just fills 3, while -420 needs 4 and gives three stars. Width
// 0 means no padding.
TEST(KitNumber, LtoaRightAlignsOrOverflows) {
    EXPECT_EQ(kit_ltoa(42, 5), "   42");
    EXPECT_EQ(kit_ltoa(-42, 3), "-42");
    EXPECT_EQ(kit_ltoa(-420, 3), "***");
    EXPECT_EQ(kit_ltoa(7, 0), "7");
}

struct AtodCase {
    const char* text;
    // The most bytes to read, or -1 to read up to the NUL.
    int length;
    double value;
    // The fraction is cut toward zero, so "-.25" gives 0, and values beyond a long stop at its
    // limits.
    long whole;
};

// Both readers skip leading blanks, stop at the first character that cannot continue the number,
// and give 0 when no digits were found.
TEST(KitNumber, AtodAndAtolReadFieldText) {
    const AtodCase cases[] = {
        {"   12.50", 8, 12.5, 12},
        {"   -3.00", 8, -3, -3},
        {"        ", 8, 0, 0},
        {"00042", 5, 42, 42},
        {"+7", 2, 7, 7},
        {".5", 2, 0.5, 0},
        {"5.", 2, 5, 5},
        {"-.25", 4, -0.25, 0},
        {"*****", 5, 0, 0},
        {"12  ", 4, 12, 12},
        {"123456", 3, 123, 123},               // only the length given is read
        {"  9\0\0", 5, 9, 9},                  // NUL padding
        {"12abc", -1, 12, 12},
        {"abc", -1, 0, 0},
        {"99999999999999999999999", -1, 1e23, LONG_MAX},
        {"-99999999999999999999999", -1, -1e23, LONG_MIN},
    };
    for (const AtodCase& c : cases) {
        SCOPED_TRACE(c.text);
        // This allows a few units in the last place, so 1e23 need not match bit for bit.
        EXPECT_DOUBLE_EQ(kit_atod(c.text, c.length), c.value);
        EXPECT_EQ(kit_atol(c.text, c.length), c.whole);
    }
    // A null pointer reads as 0 even when the length claims three bytes.
    EXPECT_EQ(kit_atod(nullptr, 3), 0.0);
}

TEST(KitNumber, AtodGivesTheNearestDoubleOfTheDigits) {
    // Bit for bit what strtod makes of the same digits: short fields, the
    // largest exactly held whole numbers and one past them, many fraction
    // digits, and random field texts of every width and decimals.
    const char* cases[] = {"0.1",   "0.3",   "2.675",  "1234567.89", "9007199254740992", "9007199254740993",
                           "9007199254740991.5", "0.0000000000000000000001", "0.00000000000000000000001",
                           "123456789012.34",   "99999999999999.99",  "4503599627370497.5", "0.000123",
                           "-0.00",  "1.7976931348623157",   "12345678901234567890.123"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const double want = std::strtod(c, nullptr);
        EXPECT_EQ(std::bit_cast<uint64_t>(kit_atod(c, -1)), std::bit_cast<uint64_t>(want == 0 ? 0.0 : want));
    }
    std::mt19937_64 rng(26);
    for (int i = 0; i < 200000; ++i) {
        const int width = 1 + static_cast<int>(rng() % 19);
        const int decimals = static_cast<int>(rng() % 16);
        std::string text;
        if (rng() % 4 == 0) text += '-';
        for (int d = 0; d < width; ++d) text += static_cast<char>('0' + rng() % 10);
        if (decimals > 0 && decimals < width) text.insert(text.size() - static_cast<size_t>(decimals), ".");
        SCOPED_TRACE(text);
        const double want = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(std::bit_cast<uint64_t>(kit_atod(text.c_str(), static_cast<int>(text.size()))),
                  std::bit_cast<uint64_t>(want == 0 ? 0.0 : want));
    }
}

// Blanks between words stay, and all-blank, empty and null text all give an empty string.
TEST(KitNumber, TrimTakesBlanksOffBothEnds) {
    EXPECT_EQ(kit_trim("  a b  "), "a b");
    EXPECT_EQ(kit_trim("    "), "");
    EXPECT_EQ(kit_trim(""), "");
    EXPECT_EQ(kit_trim(nullptr), "");
}
