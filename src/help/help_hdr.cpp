// Message headers: 40 lower-case hexadecimal digits holding the window
// setup and the message number ("ffff" for a superseded version), and the
// text written behind them.
#include "help/help_files.h"

#include "platform/error_words.h"
#include "screen/msgbox.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Field positions and widths of the header.
struct Slot {
    // Position counted from 0 within the header, and the number of hexadecimal digits from there.
    int pos, digits;
};
// Positions 13 to 35 belong to no slot: make_header leaves them '0', and parse_header asks only
// that they be digits. NUMBER ends at 39, the last character of the header.
constexpr Slot TOP{0, 2}, LEFT{2, 2}, WIDTH{4, 2}, HEIGHT{6, 2}, STYLE{8, 1}, BATTR{9, 1},
    DATTR{10, 1}, RESERVED{11, 1}, TAB{12, 1}, NUMBER{36, 4};

// Fills the slot from its last digit back, so short values keep leading zeros: width 80 (0x50)
// puts '0' at position 5, then '5' at 4.
void put_hex(std::string& h, Slot s, unsigned value) {
    static const char digits[] = "0123456789abcdef";
    for (int i = s.digits - 1; i >= 0; --i) {
        h[std::size_t(s.pos + i)] = digits[value & 15u];
        value >>= 4;
    }
}

// Upper-case digits are read too, although put_hex writes lower case only; -1 means no digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool get_hex(const char* h, Slot s, unsigned& value) {
    value = 0;
    for (int i = 0; i < s.digits; ++i) {
        const int d = hex_digit(h[s.pos + i]);
        if (d < 0) return false;
        value = value << 4 | unsigned(d);
    }
    return true;
}

// Values are kept to what their digits hold.
unsigned fit(int v, int digits) { return unsigned(v) & ((1u << (4 * digits)) - 1u); }

// The words of a write error after its code: a full disk, the file size
// limit or the quota in words of ours, any other cause as the C library says.
std::string write_cause(int e) {
    const char* words = plat::space_error_words(e);
    return std::string(": ") + (words ? words : std::strerror(e));
}

// Overwrites the header in place, its length being fixed, so the text behind it doesn't move. op
// is the caller's name for the messages.
int write_at(const char* op, const IndexRec& rec, const std::string& h) {
    if (!htext_seek(rec.offset)) {
        msg_box("%s() : Seek failed (%d)", op, errno);
        return 0;
    }
    if (!htext_put(h) || !htext_flush()) {
        // Saved first, since the calls that build and show the message may change errno.
        const int e = errno;
        msg_box("%s() : Write failed (%d%s)", op, e, write_cause(e).c_str());
        return 0;
    }
    return 1;
}

}  // namespace

// A default HelpWindow and message 7 give "0c01500c" for the position and size, "01104" for style,
// colours, reserved and tab, 23 zeros, then "0007".
std::string make_header(const HelpWindow& w, int msg) {
    std::string h(HELP_HEADER, '0');
    put_hex(h, TOP, fit(w.top, 2));
    put_hex(h, LEFT, fit(w.left, 2));
    put_hex(h, WIDTH, fit(w.width, 2));
    put_hex(h, HEIGHT, fit(w.height, 2));
    // The style 255 is cut to 15 and stored as "f"; parse_header turns it back into 255.
    put_hex(h, STYLE, fit(w.box_style, 1));
    put_hex(h, BATTR, fit(w.box_attr, 1));
    put_hex(h, DATTR, fit(w.disp_attr, 1));
    put_hex(h, RESERVED, fit(w.reserved, 1));
    put_hex(h, TAB, fit(w.tab, 1));
    put_hex(h, NUMBER, fit(msg, 4));
    return h;
}

bool parse_header(const char* h, HelpWindow& w, int& msg) {
    // All 40 characters are checked before anything is stored, so a damaged header leaves w and
    // msg untouched and get_hex below can't fail.
    for (int i = 0; i < HELP_HEADER; ++i)
        if (hex_digit(h[i]) < 0) return false;
    unsigned v[10];
    const Slot slots[] = {TOP, LEFT, WIDTH, HEIGHT, STYLE, BATTR, DATTR, RESERVED, TAB, NUMBER};
    for (int i = 0; i < 10; ++i) get_hex(h, slots[i], v[i]);
    w.top = int16_t(v[0]);
    w.left = int16_t(v[1]);
    w.width = int16_t(v[2]);
    w.height = int16_t(v[3]);
    // A box style of one digit: 15 is taken as "no box" (255 does not fit).
    w.box_style = int16_t(v[4] == 15 ? 255 : v[4]);
    w.box_attr = int16_t(v[5]);
    w.disp_attr = int16_t(v[6]);
    w.reserved = int16_t(v[7]);
    w.tab = int16_t(v[8]);
    // Through the signed 16-bit type "ffff" becomes -1, the number mark_hdr writes, which
    // rebuild_help_index doesn't count as current.
    msg = int(int16_t(uint16_t(v[9])));
    return true;
}

int read_hdr(IndexRec& rec) {
    HelpState& s = help_files_state();
    // Set before any check, so that a failed read leaves the default window and not that of the
    // message read before.
    s.win = HelpWindow{};
    const long size = htext_size();
    if (rec.offset < 0 || rec.offset >= size) {
        msg_box("%s", "read_hdr() : help does not exist");
        return 0;
    }
    if (!htext_seek(rec.offset)) {
        msg_box("read_hdr() : Seek failed (%d)", errno);
        return 0;
    }
    const long at = find_header(rec.offset);
    // The caller gets the corrected offset back; rebuild_help_index finds the text and fills its
    // index record from it.
    rec.offset = int32_t(at);
    if (!htext_seek(at)) {
        msg_box("read_hdr() : Seek correction failed (%d)", errno);
        return 0;
    }
    char h[HELP_HEADER];
    for (int i = 0; i < HELP_HEADER; ++i) {
        const int c = htext_getc();
        if (c == EOF) {
            msg_box("read_hdr() : Read failed (%d)", errno);
            return 0;
        }
        h[i] = char(c);
    }
    if (!parse_header(h, s.win, s.hdr_msg)) {
        s.win = HelpWindow{};
        msg_box("%s", "read_hdr() : The help header is damaged");
        return 0;
    }
    return 1;
}

// Each skipped character moves the result to the position behind it: with a CR LF at offset 100
// and the header after it, the answer is 102. The stream is left beyond the digit found, so
// callers seek again before reading.
long find_header(long offset) {
    if (!htext_seek(offset)) return offset;
    long at = offset;
    for (int c; (c = htext_getc()) != EOF;) {
        if (c >= '0' && c <= '9') break;
        at = htext_tell();
    }
    return at;
}

int write_hdr(const IndexRec& rec) {
    const HelpState& s = help_files_state();
    // Window and number come from the shared state, not from rec, so both must be set before the
    // call, as new_help does.
    return write_at("write_hdr", rec, make_header(s.win, s.msg));
}

// The whole header is rewritten, its window taken from the current state; the text stays in the
// file until eat_garbage leaves it out of the copy.
int mark_hdr(const IndexRec& rec) {
    return write_at("mark_hdr", rec, make_header(help_files_state().win, -1));
}

// Writes only the text, which must bring its own form feed, as the "\n\f" of new_help does;
// rec.length isn't checked against it.
int write_help(const IndexRec& rec, const std::string& text) {
    if (!htext_seek(long(rec.offset) + HELP_HEADER)) {
        msg_box("write_help() : Seek failed (%d)", errno);
        return 0;
    }
    if (!htext_put(text) || !htext_flush()) {
        const int e = errno;
        msg_box("write_help() : Write failed (%d%s)", e, write_cause(e).c_str());
        return 0;
    }
    return 1;
}
