// Text helpers, the program name and the number texts.
#include "util/numtext.h"
#include "util/progname.h"
#include "util/state.h"
#include "util/text.h"

#include "platform/files.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Only the letters a to z may change: the digit, the "." and "_", and the byte 0x82 come back as
// they were. The array form is changed in place and gives back the same pointer, which is why the
// text is a writable array and not a literal.
TEST(StrUpper, LettersOnly) {
    char text[] = "dbfdata.dbf_9\x82z";
    EXPECT_EQ(str_upper(text), text);
    EXPECT_STREQ(text, "DBFDATA.DBF_9\x82Z");
    std::string s = "Kor_Lst";
    EXPECT_EQ(str_upper(s), "KOR_LST");
    EXPECT_EQ(str_upper(static_cast<char*>(nullptr)), nullptr);
}

// The rows fix the contract: exactly n bytes are written, a short source is filled up with NULs,
// and a null source counts as an empty one.
TEST(CopyBounded, Table) {
    struct Case { const char* src; size_t n; const char* bytes; size_t len; } cases[] = {
        {"ABCDEFGHIJKL", 8, "ABCDEFGH", 8},      // 12 characters into 8: no terminator inside
        {"ABC", 8, "ABC\0\0\0\0\0", 8},
        {nullptr, 5, "\0\0\0\0\0", 5},
        {"ABC", 0, "", 0},
        {"", 3, "\0\0\0", 3},
    };
    for (const Case& c : cases) {
        char buf[16];
        // The '#' fill makes a stray write visible. Every n in the table is at most 8, so buf[c.n]
        // stays inside the 16 bytes.
        std::memset(buf, '#', sizeof buf);
        copy_bounded(buf, c.src, c.n);
        // Strings built with a length compare the NUL padding too; a C string comparison would
        // stop at the first NUL.
        EXPECT_EQ(std::string(buf, c.len), std::string(c.bytes, c.len)) << (c.src ? c.src : "null");
        EXPECT_EQ(buf[c.n], '#') << "wrote past n";
    }
}

// The attribute lets the compiler check the arguments against the format, argument 2 being the
// format and 3 the first value. It stands on a declaration of its own because GCC does not take it
// there on a definition.
std::string vformat(std::size_t max, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
std::string vformat(std::size_t max, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The result is held in s so that va_end runs before the return.
    std::string s = text_vformat(max, fmt, ap);
    va_end(ap);
    return s;
}

// max counts characters of the result, with none set aside for a terminator: "abc" is whole at 3
// and "ab" at 2. The 2001 characters of big plus "!" are cut to the first 512.
TEST(TextVformat, ExpandsAndCutsAtMax) {
    const std::string big(2000, 'x');
    EXPECT_EQ(vformat(std::string::npos, "%s-%d", "ab", 42), "ab-42");
    EXPECT_EQ(vformat(std::string::npos, "%s", big.c_str()), big);        // no fixed buffer inside
    EXPECT_EQ(vformat(512, "%s!", big.c_str()), big.substr(0, 512));
    EXPECT_EQ(vformat(3, "%s", "abc"), "abc");                             // exactly max: whole
    EXPECT_EQ(vformat(2, "%s", "abc"), "ab");
    EXPECT_EQ(vformat(0, "%s", "abc"), "");
    EXPECT_EQ(vformat(10, "%s", ""), "");
    EXPECT_EQ(vformat(10, "%%s"), "%s");   // user text passed through "%s" stays as it is
    EXPECT_EQ(vformat(10, "%s", "%d%n"), "%d%n");
}

// These tests change state shared by the whole process, so the fixture saves the platform's state,
// starts from a reset one and puts the old one back after each test.
class ProgName : public ::testing::Test {
protected:
    plat::ProcState saved;
    void SetUp() override {
        saved = plat::proc_state();
        util_reset();
        // With no link to follow, the name has to come from the path given to set_argv0.
        plat::proc_state().self_link = "";
    }
    void TearDown() override {
        plat::proc_state() = saved;
        util_reset();
    }
};

// The name is the part after the last "/", without its last extension, in upper case and cut to 8
// characters: "prog.v2.bin" loses only ".bin" and gives "PROG.V2".
TEST_F(ProgName, FromTheExecutablePath) {
    struct Case { const char* argv0; const char* name; } cases[] = {
        {"/usr/local/bin/koral", "KORAL"},
        {"/opt/kor/kor_lst", "KOR_LST"},
        {"./Koral.exe", "KORAL"},
        {"/x/averylongprogramname", "AVERYLON"},
        {"/x.y/prog.v2.bin", "PROG.V2"},
        {"", "NOT_DOS_"},   // no path known
    };
    for (const Case& c : cases) {
        plat::set_argv0(c.argv0);
        EXPECT_STREQ(init_prog_name(), c.name) << c.argv0;
        EXPECT_STREQ(prog_name(), c.name);
        // "AVERYLON" fills all eight places, so index 8 must hold the terminator.
        EXPECT_EQ(util_state().prog_name[8], 0);
    }
}

TEST_F(ProgName, EmptyUntilFilledAndRealPath) {
    EXPECT_STREQ(prog_name(), "");
    plat::proc_state().self_link = "/proc/self/exe";
    // The link leads to the running binary, so this expects the first eight characters of the test
    // executable's file name; renaming the target can break it.
    EXPECT_STREQ(init_prog_name(), "UTIL_TES");   // this test program
}

// n keeps the leading characters and drops the rest, so 2147483647 with n 4 gives "2147". A minus
// sign counts as a character too.
TEST(IntToText, Table) {
    struct Case { int32_t v; size_t n; const char* text; } cases[] = {
        {123456, 3, "123"},
        {-5, 10, "-5"},
        {0, 1, "0"},
        {-2147483647 - 1, 20, "-2147483648"},
        {2147483647, 4, "2147"},
        {42, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(int_to_text(c.v, c.n), c.text) << c.v;
}

// Only "9" and "Z" in either case count after the first ".". In "99.9.9" the second "." is passed
// over without ending the count, which gives 2.
TEST(PicDecimals, Table) {
    struct Case { const char* pic; int d; } cases[] = {
        {"999.99", 2},
        {"XXXX.99", 2},         // whatever stands before the "."
        {"9999", 0},            // no "."
        {"zz9.9Z9z", 4},
        {"99.9.9", 2},          // from the first "." to the end
        {"9.XX", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pic_decimals(c.pic), c.d) << (c.pic ? c.pic : "null");
}

// Rounding works on the written decimals, half away from zero. Trailing zeros go before the width
// is checked: 1234.5 with 2 decimals would be "1234.50", 7 characters, yet fits width 6 as
// "1234.5". A text still too long keeps its last w-1 characters behind a "?", so "123456.7" in
// width 4 becomes "?6.7". Values too large fill the width with "<", values too close to zero with
// ">", but 0 itself is written normally.
TEST(NumToText, Table) {
    struct Case { double x; int w, d; const char* text; } cases[] = {
        {3.14159, 10, 2, "3.14"},
        {2.375, 10, 2, "2.38"},
        {2.995f, 10, 2, "2.99"},          // a float field's 2.995 is written 2.99499...: rounds down
        {2.995, 10, 2, "3"},              // the double 2.995 is written 2.99500000000000010658
        {1.005, 10, 2, "1"},              // written 1.00499999999999989342
        {2.675, 10, 2, "2.67"},
        {1.5, 10, 2, "1.5"},              // trailing zeros go
        {100, 10, 0, "100"},              // the "." stops the removal
        {123456.7, 4, 1, "?6.7"},
        {-0.5, 10, 0, "-1"},              // the carry puts "1" after the minus sign
        {9.96, 10, 1, "10"},
        {-9.96, 10, 1, "-10"},
        {99.995, 10, 3, "99.995"},
        {0.996, 10, 2, "1"},
        {1e41, 5, 2, "<<<<<"},
        {-1e41, 3, 0, "<<<"},
        {1e-25, 5, 2, ">>>>>"},
        {-1e-25, 2, 2, ">>"},
        {0, 10, 5, "0"},
        {0, 1, 0, "0"},
        {5, 0, 2, ""},                    // width 0
        {1e41, 0, 2, ""},
        {-0.4, 10, 0, "-0"},
        {0.125, 10, 20, "0.125"},         // all 20 written decimals kept
        {1e-20, 30, 20, "0.00000000000000000001"},
        {1234.5, 6, 2, "1234.5"},
        {-1234.5, 6, 2, "?234.5"},
        {1e40, 50, 0, "10000000000000000303786028427003666890752"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(num_to_text(c.x, c.w, c.d), c.text) << c.x << " w" << c.w << " d" << c.d;
}

TEST(NumToText, NotANumberIsOutOfRange) {
    EXPECT_EQ(num_to_text(std::nan(""), 4, 1), "<<<<");
}

// The buffer form writes w+1 bytes, padding with NULs: width 8 sets bytes 0 to 8 and leaves the
// "#" at byte 9. A caller must therefore provide w+1 bytes.
TEST(NumToText, FillsTheDestination) {
    char buf[12];
    std::memset(buf, '#', sizeof buf);
    num_to_text(buf, 2.375, 8, 2);
    EXPECT_EQ(std::string(buf, 10), std::string("2.38\0\0\0\0\0#", 10));
    std::memset(buf, '#', sizeof buf);
    num_to_text(buf, 1e41, 4, 0);
    EXPECT_EQ(std::string(buf, 6), std::string("<<<<\0#", 6));
}

}  // namespace
