// Code page 437: the character set of the screen cells. Every one of the 256
// codes has a Unicode character for output (box lines, blocks, accented
// letters and the glyphs of the control codes 1..31); typed characters map
// back to their code.
#pragma once

#include <cstdint>

namespace plat {

// The Unicode character shown for a cell code. Code 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t code);

// The code for a typed character: ASCII 32..126 as itself, other characters
// through the table (codes 127..255 only, so that a typed glyph never turns
// into a control character); -1 when code page 437 has no such character.
int unicode_to_cp437(char32_t ch);

}  // namespace plat
