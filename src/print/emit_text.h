// Emission of the page as text for a printer driven by control strings:
// attribute switching, overstrike through backspace, the international
// mode and the national character sets.
#pragma once

#include <cstdint>

namespace prt {

// Sends the whole page buffer to the stream through the current printer's
// control strings.
void emit_text_page();
// Sends one character through the national character sets of a printer
// with INTL_ISO, switching the set first where needed.
void send_national(uint8_t ch);

}  // namespace prt
