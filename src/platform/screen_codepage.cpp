// The screen's text code page: the glyph of each byte and the byte of each
// typed character.
#include "platform/screen_codepage.h"

#include "platform/cp437.h"
#include "platform/screen_device.h"

namespace plat {

namespace {

struct ScreenPageState {
    const CodePage* page = nullptr;   // nullptr: 437
    char32_t glyph[256] = {};
};

ScreenPageState& page_state() {
    static ScreenPageState s;
    return s;
}

}  // namespace

void set_screen_codepage(const CodePage& page) {
    ScreenPageState& s = page_state();
    // Pages are compared by address and only the pointer is kept, so the page object must outlive
    // its use here.
    if (s.page == &page) return;
    const bool was_set = s.page != nullptr;
    s.page = &page;
    for (int b = 0; b < 256; ++b) {
        char32_t ch = b < 0x80 || page.number == 437 ? cp437_to_unicode(uint8_t(b)) : codepage_char(page, uint8_t(b));
        s.glyph[b] = ch ? ch : U'\uFFFD';
    }
    // Going from the unset state to 437 changes no glyph, so the redraw is skipped; a later change
    // back to 437 does need it.
    if (was_set || page.number != 437) screen_device().touch();
}

const CodePage& screen_codepage() {
    const ScreenPageState& s = page_state();
    return s.page ? *s.page : codepage_437();
}

void screen_codepage_reset() { page_state() = ScreenPageState{}; }

char32_t screen_text_char(uint8_t byte) {
    const ScreenPageState& s = page_state();
    // The table is filled only when a page is set; until then its entries are zero and the 437
    // conversion answers directly.
    return s.page ? s.glyph[byte] : cp437_to_unicode(byte);
}

int screen_text_byte(char32_t ch) {
    const CodePage& page = screen_codepage();
    if (page.number == 437) return unicode_to_cp437(ch);
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    return codepage_byte(page, ch);
}

}  // namespace plat
