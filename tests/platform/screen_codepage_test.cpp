// The screen's code page: text cells show their bytes through it, typed
// characters come back as its bytes, and a character it cannot hold is
// refused.
#include "platform/screen_codepage.h"
#include "platform/keys_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

struct ScreenPage : ::testing::Test {
    void TearDown() override { screen_codepage_reset(); }
};

// The bytes of the keys typed as UTF-8, and the count refused.
std::string typed(const std::string& utf8, int& refused) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    decode_keys(d, utf8.data(), utf8.size(), out);
    decode_timeout(d, out);
    std::string bytes;
    for (const InputEvent& e : out) bytes += static_cast<char>(e.key.ch);
    refused = d.refused;
    return bytes;
}

}  // namespace

TEST_F(ScreenPage, Until437IsLeftCellsShowAsCodePage437) {
    EXPECT_EQ(screen_codepage().number, 437);
    EXPECT_EQ(screen_text_char(0x80), U'\u00C7');
    EXPECT_EQ(screen_text_char(0x01), U'\u263A');
    int refused = 0;
    EXPECT_EQ(typed("Ç⌂", refused), "\x80\x7F");
    EXPECT_EQ(refused, 0);
}

TEST_F(ScreenPage, In866CyrillicShowsAndIsTypedBack) {
    set_screen_codepage(*codepage(866));
    EXPECT_EQ(screen_text_char(0x80), U'А');
    EXPECT_EQ(screen_text_char(0xEF), U'я');
    // Below 0x80 the PC glyphs stay.
    EXPECT_EQ(screen_text_char(0x01), U'\u263A');
    EXPECT_EQ(screen_text_char('A'), U'A');
    int refused = 0;
    EXPECT_EQ(typed("Жя", refused), "\x86\xEF");
    EXPECT_EQ(refused, 0);
    // The euro sign and "é" are not in 866: refused, never stored as something else.
    EXPECT_EQ(typed("a€é", refused), "a");
    EXPECT_EQ(refused, 2);
}

TEST_F(ScreenPage, In1252TheBytesWithoutACharacterShowTheReplacement) {
    set_screen_codepage(*codepage(1252));
    EXPECT_EQ(screen_text_char(0x80), U'€');
    EXPECT_EQ(screen_text_char(0x81), U'\uFFFD');
    int refused = 0;
    EXPECT_EQ(typed("€Ж", refused), "\x80");
    EXPECT_EQ(refused, 1);
}

TEST_F(ScreenPage, InUtf8OnlyAsciiIsTyped) {
    set_screen_codepage(*codepage(CODEPAGE_UTF8));
    EXPECT_EQ(screen_text_char(0xD0), U'\uFFFD');
    int refused = 0;
    EXPECT_EQ(typed("aЖ", refused), "a");
    EXPECT_EQ(refused, 1);
}
