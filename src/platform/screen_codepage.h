// The code page of the screen's text: the cells that hold text (not frames
// and symbols, which are always code page 437 glyphs) show their bytes from
// 0x80 in this page, and typed characters come back as its bytes. 437 until
// a program sets another.
#pragma once

#include <cstdint>

#include "platform/codepage.h"

namespace plat {

// The next flush redraws what shows in another page.
void set_screen_codepage(const CodePage& page);
const CodePage& screen_codepage();
// Back to 437 (for tests).
void screen_codepage_reset();

// The character a text cell's byte shows as: bytes below 0x80 as code page
// 437 shows them (ASCII, and the PC glyphs of the control codes), bytes from
// 0x80 through the page; U+FFFD where the page has no character.
char32_t screen_text_char(uint8_t byte);
// The byte a typed character is stored as: ASCII 32..126 as itself, others
// through the page (bytes 127..255 only, so a typed character never turns
// into a control code); -1 when the page cannot hold it.
int screen_text_byte(char32_t ch);

}  // namespace plat
