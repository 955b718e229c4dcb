// Table text to UTF-8 through its code page, fast enough for exports of
// millions of fields: one table lookup per byte outside runs of plain ASCII.
// A byte the page has no character for (and, in UTF-8 text, a byte that is
// not part of a whole character) becomes U+FFFD and is counted, never
// dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

struct TextDecoder {
    const CodePage* page = nullptr;
    bool utf8 = false;
    bool plain[256] = {};    // the byte stands for itself
    uint8_t len[256] = {};   // bytes of its UTF-8 form
    bool bad[256] = {};      // no character: the replacement is written
    char seq[256][4] = {};
    long unmapped = 0;       // bytes replaced so far
};

// Makes d decode page. With controls_as_question the control bytes
// 0x00..0x1F and 0x7F come out as "?" (text for a terminal). The count of
// replaced bytes starts again at 0.
void decoder_use(TextDecoder& d, const CodePage& page, bool controls_as_question = false);

// Appends text as UTF-8 to out; returns the number of characters appended.
size_t decode_append(TextDecoder& d, std::string& out, std::string_view text);

// One character as UTF-8.
void append_utf8_char(std::string& out, char32_t ch);

}  // namespace plat
