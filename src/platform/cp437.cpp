// Code page 437 to Unicode and back.
#include "platform/cp437.h"

#include "platform/codepage.h"

namespace plat {

namespace {

// Codes 0..31 and 127 show their PC glyphs; 32..126 are ASCII; 128..255
// read as the code page's table has them.
constexpr char32_t low_glyphs[32] = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
    if (code < 32) return low_glyphs[code];
    if (code == 127) return U'\u2302';
    if (code < 127) return code;
    return codepage_437().high[code - 128];
}

int unicode_to_cp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    if (ch == U'\u2302') return 127;
    return codepage_byte(codepage_437(), ch);
}

}  // namespace plat
