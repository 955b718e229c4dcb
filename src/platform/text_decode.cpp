// Table text to UTF-8 through a code page.
#include "platform/text_decode.h"

namespace plat {

namespace {

// Turns table text into UTF-8 and counts its characters. decoder_use must run first: it works out
// for each byte value whether it can be copied as it is, what it becomes and whether it is
// unmapped. decode_append then copies plain runs whole and looks up the other bytes, except that
// with a page without a high table, valid multi-byte characters pass through unchanged.
constexpr char32_t REPLACEMENT = 0xFFFD;

// Returns the number of bytes written to out, without a terminator. U+20AC takes the three-byte
// branch and gives E2 82 AC.
int utf8_form(char32_t ch, char out[4]) {
    if (ch < 0x80) {
        out[0] = static_cast<char>(ch);
        return 1;
    }
    if (ch < 0x800) {
        out[0] = static_cast<char>(0xC0 | (ch >> 6));
        out[1] = static_cast<char>(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (ch >> 12));
        out[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (ch & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (ch >> 18));
    out[1] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (ch & 0x3F));
    return 4;
}

// The length of the whole UTF-8 character at text[i], 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, or cut short).
size_t utf8_char_at(std::string_view text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;   // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // The narrowed bounds refuse by the second byte alone: E0 9F BF would be U+07FF in three
        // bytes, ED A0 80 is U+D800, and F4 90 80 80 is U+110000.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which rely on all n bytes being there.
    if (i + n > text.size()) return 0;
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (second < lo || second > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

void append_utf8_char(std::string& out, char32_t ch) {
    char b[4];
    out.append(b, static_cast<size_t>(utf8_form(ch, b)));
}

void decoder_use(TextDecoder& d, const CodePage& page, bool controls_as_question) {
    d.page = &page;
    d.utf8 = page.high == nullptr;
    d.unmapped = 0;
    for (int b = 0; b < 256; ++b) {
        // Zero marks a high byte without a character. In UTF-8 mode that is each high byte, so its
        // entry serves only where no valid sequence starts.
        char32_t ch = b < 0x80 ? char32_t(b) : d.utf8 ? 0 : page.high[b - 0x80];
        if (controls_as_question && (b < 0x20 || b == 0x7F)) ch = '?';
        d.bad[b] = ch == 0 && b >= 0x80;
        if (d.bad[b]) ch = REPLACEMENT;
        // A control character turned into a question mark differs from its byte, so it is not
        // plain and goes through the table.
        d.plain[b] = b < 0x80 && ch == char32_t(b);
        d.len[b] = static_cast<uint8_t>(utf8_form(ch, d.seq[b]));
    }
}

size_t decode_append(TextDecoder& d, std::string& out, std::string_view text) {
    const size_t n = text.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t chars = 0, i = 0;
    while (i < n) {
        size_t run = i;
        while (run < n && d.plain[p[run]]) ++run;
        if (run > i) {
            out.append(text.data() + i, run - i);
            chars += run - i;
            i = run;
            if (i == n) break;
        }
        const unsigned char c = p[i];
        if (d.utf8 && c >= 0x80) {
            size_t len = utf8_char_at(text, i);
            if (len) {
                out.append(text.data() + i, len);
                i += len;
                ++chars;
                continue;
            }
        }
        // A broken sequence costs one byte at a time: in UTF-8 mode C3 41 gives U+FFFD and then A,
        // two characters with one unmapped. The count adds up over calls until decoder_use resets
        // it.
        if (d.bad[c]) ++d.unmapped;
        out.append(d.seq[c], d.len[c]);
        ++chars;
        ++i;
    }
    return chars;
}

}  // namespace plat
