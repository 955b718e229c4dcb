// Code page 437 to Unicode and back.
#include "platform/cp437.h"

#include <gtest/gtest.h>

using plat::cp437_to_unicode;
using plat::unicode_to_cp437;

// Checks the two conversion directions against each other and against known characters. They are
// not full inverses: codes below 32 have glyphs, but those glyphs have no way back, so the round
// trip covers only the codes from 32 up.
TEST(Cp437, BoxAndBlockCharactersShowAsTheirUnicodeForms) {
    struct Case { uint8_t code; char32_t ch; } cases[] = {
        {0xC4, U'\u2500'}, {0xB3, U'\u2502'}, {0xDA, U'\u250C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'},
        {0xD9, U'\u2518'}, {0xCD, U'\u2550'}, {0xBA, U'\u2551'}, {0xC9, U'\u2554'}, {0xBC, U'\u255D'},
        {0xD5, U'\u2552'}, {0xB7, U'\u2556'}, {0xDB, U'\u2588'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
        {0x82, U'\u00E9'}, {0x9B, U'\u00A2'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
        {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x10, U'\u25BA'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
        {'A', U'A'}, {' ', U' '}, {0x00, U' '},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.ch) << "code " << int(c.code);
}

TEST(Cp437, EveryCodeFrom127UpComesBackFromItsCharacter) {
    // 127 belongs to this range because it shows as U+2302 and not as a control character. Even
    // 0xFF returns, since its no-break space differs from the plain space.
    for (int code = 127; code < 256; ++code)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(code))), code) << code;
    // Codes 0 and 32 both show as a space; the way back must choose 32.
    for (int code = 32; code < 127; ++code) EXPECT_EQ(unicode_to_cp437(static_cast<char32_t>(code)), code);
}

TEST(Cp437, CharactersWithoutACodeAreRefused) {
    EXPECT_EQ(unicode_to_cp437(U'\u4E2D'), -1);   // a CJK character
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);   // the euro sign is not in code page 437
    // Glyphs of the control codes never turn back into control characters.
    EXPECT_EQ(unicode_to_cp437(U'\u263A'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\t'), -1);
}
