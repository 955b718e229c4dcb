// Terminal input bytes into BIOS key pairs and mouse reports.
#include "platform/keys_decode.h"

#include "platform/screen_codepage.h"

#include <cstdlib>

namespace plat {

namespace {

// Scan codes of the US keyboard for the printable ASCII characters 32..126.
constexpr uint8_t ascii_scan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,   //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,   // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,   // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,   // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,   // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,   // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,   // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,   // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,   // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,   // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,   // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,         // xyz{|}~
};

// Modifier flags of an xterm key sequence (its parameter minus one).
enum { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4 };

void key(std::vector<InputEvent>& out, uint8_t ch, uint8_t scan) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.key = {ch, scan};
    out.push_back(e);
}

void ext(std::vector<InputEvent>& out, uint8_t scan) { key(out, 0, scan); }

// A plain byte below 128 typed on its own.
void plain_byte(std::vector<InputEvent>& out, uint8_t c) {
    if (c == 0x7F || c == 0x08) return key(out, 8, 0x0E);     // Backspace, Ctrl-H
    if (c == 0x09) return key(out, 9, 0x0F);
    if (c == 0x0D) return key(out, 13, 0x1C);
    if (c == 0x1B) return key(out, 27, 0x01);
    if (c == 0) return key(out, 0, 0x03);                      // Ctrl-@
    if (c >= 1 && c <= 26) return key(out, c, ascii_scan['a' + c - 1 - 32]);
    if (c >= 28 && c <= 31) {
        static const uint8_t scans[4] = {0x2B, 0x1B, 0x07, 0x0C};
        return key(out, c, scans[c - 28]);
    }
    if (c >= 32 && c < 127) return key(out, c, ascii_scan[c - 32]);
}

// Alt with a character (Esc prefix): letters, digits, "-" and "=" have Alt
// keys; false for anything else.
bool alt_key(std::vector<InputEvent>& out, uint8_t c) {
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
        ext(out, ascii_scan[c - 32]);
        return true;
    }
    if (c >= '1' && c <= '9') {
        ext(out, static_cast<uint8_t>(0x78 + c - '1'));
        return true;
    }
    if (c == '0') return ext(out, 0x81), true;
    if (c == '-') return ext(out, 0x82), true;
    if (c == '=') return ext(out, 0x83), true;
    return false;
}

// Cursor and editing keys by their xterm final letter, with modifiers.
void cursor_key(std::vector<InputEvent>& out, char f, int mods) {
    //                      plain ctrl  alt
    struct K { char f; uint8_t plain, ctrl, alt; };
    static const K keys[] = {
        {'A', 0x48, 0x8D, 0x98}, {'B', 0x50, 0x91, 0xA0}, {'C', 0x4D, 0x74, 0x9D},
        {'D', 0x4B, 0x73, 0x9B}, {'H', 0x47, 0x77, 0x97}, {'F', 0x4F, 0x75, 0x9F},
        {'E', 0x4C, 0x8F, 0x4C},   // keypad 5
    };
    for (const K& k : keys) {
        if (k.f != f) continue;
        if (mods & MOD_CTRL) return ext(out, k.ctrl);
        if (mods & MOD_ALT) return ext(out, k.alt);
        return ext(out, k.plain);
    }
}

// Function key n (1..12) with modifiers.
void function_key(std::vector<InputEvent>& out, int n, int mods) {
    if (n >= 1 && n <= 10) {
        const uint8_t base = (mods & MOD_CTRL) ? 0x5E : (mods & MOD_ALT) ? 0x68 : (mods & MOD_SHIFT) ? 0x54 : 0x3B;
        return ext(out, static_cast<uint8_t>(base + n - 1));
    }
    if (n == 11 || n == 12) {
        const uint8_t base = (mods & MOD_CTRL) ? 0x89 : (mods & MOD_ALT) ? 0x8B : (mods & MOD_SHIFT) ? 0x87 : 0x85;
        return ext(out, static_cast<uint8_t>(base + n - 11));
    }
}

// The "CSI n ~" keys.
void tilde_key(std::vector<InputEvent>& out, int n, int mods) {
    struct K { int n; uint8_t plain, ctrl, alt; };
    static const K keys[] = {
        {1, 0x47, 0x77, 0x97}, {7, 0x47, 0x77, 0x97}, {4, 0x4F, 0x75, 0x9F}, {8, 0x4F, 0x75, 0x9F},
        {2, 0x52, 0x92, 0xA2}, {3, 0x53, 0x93, 0xA3}, {5, 0x49, 0x84, 0x99}, {6, 0x51, 0x76, 0xA1},
    };
    for (const K& k : keys) {
        if (k.n != n) continue;
        if (mods & MOD_CTRL) return ext(out, k.ctrl);
        if (mods & MOD_ALT) return ext(out, k.alt);
        return ext(out, k.plain);
    }
    // F1..F12: 11-15, 17-21, 23, 24. rxvt sends shifted F3..F10 as 25..34.
    static const int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int i = 0; i < 12; ++i)
        if (fkeys[i] == n) return function_key(out, i + 1, mods);
    static const int rxvt_shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (rxvt_shifted[i] == n) return function_key(out, i + 3, mods | MOD_SHIFT);
}

// Parameters "a;b;c" of a sequence; missing ones are 0.
void params(const std::string& p, int* v, int count) {
    for (int i = 0; i < count; ++i) v[i] = 0;
    int i = 0;
    for (char c : p) {
        if (c == ';') {
            if (++i == count) return;
        } else if (c >= '0' && c <= '9') {
            if (v[i] < 100000) v[i] = v[i] * 10 + (c - '0');
        }
    }
}

int mods_of(int param) { return param > 1 ? param - 1 : 0; }

// A mouse event: button b (0 left, 1 middle, 2 right, 3 release of all),
// motion flag, wheel flag, pressed or released.
void mouse_event(KeyDecoder& d, std::vector<InputEvent>& out, int b, int x, int y, bool release) {
    if (b & 64) {
        // The wheel pages, as PgUp and PgDn would (a release reports nothing).
        if (!release && (b & 3) < 2) ext(out, (b & 1) ? 0x51 : 0x49);
        return;
    }
    const bool motion = b & 32;
    const int btn = b & 3;
    static const int bits[4] = {1, 4, 2, 0};
    if (!motion) {
        if (btn == 3) d.mouse_buttons = 0;
        else if (release) d.mouse_buttons &= ~bits[btn];
        else d.mouse_buttons |= bits[btn];
    }
    InputEvent e;
    e.kind = InputKind::Mouse;
    e.mouse = {x < 1 ? 1 : x, y < 1 ? 1 : y, d.mouse_buttons};
    out.push_back(e);
}

// One control sequence after "ESC [" at s[i]; returns the bytes taken from
// the ESC on, or 0 when incomplete.
size_t csi(KeyDecoder& d, const std::string& s, size_t start, std::vector<InputEvent>& out) {
    size_t i = start + 2;
    std::string p;
    while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x30 && static_cast<uint8_t>(s[i]) <= 0x3F) {
        p += s[i++];
        if (p.size() > 32) return i - start;   // nothing sensible: drop it
    }
    while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x20 && static_cast<uint8_t>(s[i]) <= 0x2F) ++i;
    if (i >= s.size()) return 0;
    const uint8_t f = static_cast<uint8_t>(s[i]);
    if (f < 0x40 || f > 0x7E) return i - start;   // broken sequence: dropped
    const size_t taken = i + 1 - start;
    int v[3];
    if (!p.empty() && p[0] == '<') {
        if (f == 'M' || f == 'm') {
            params(p.substr(1), v, 3);
            mouse_event(d, out, v[0], v[1], v[2], f == 'm');
        }
        return taken;
    }
    if (f == 'M' && p.empty()) {          // the older mouse report: three bytes follow
        if (s.size() < i + 4) return 0;
        const int b = static_cast<uint8_t>(s[i + 1]) - 32;
        const int x = static_cast<uint8_t>(s[i + 2]) - 32, y = static_cast<uint8_t>(s[i + 3]) - 32;
        mouse_event(d, out, b, x, y, false);
        return taken + 3;
    }
    if (f == '[' && p.empty()) {          // Linux console F1..F5: ESC [ [ A..E
        if (s.size() < i + 2) return 0;
        const char c = s[i + 1];
        if (c >= 'A' && c <= 'E') function_key(out, c - 'A' + 1, 0);
        return taken + 1;
    }
    params(p, v, 2);
    switch (f) {
    case '~': tilde_key(out, v[0], mods_of(v[1])); break;
    case '^': tilde_key(out, v[0], mods_of(v[1]) | MOD_CTRL); break;    // rxvt
    case '$': tilde_key(out, v[0], mods_of(v[1]) | MOD_SHIFT); break;
    case '@': tilde_key(out, v[0], mods_of(v[1]) | MOD_CTRL | MOD_SHIFT); break;
    case 'P': case 'Q': case 'R': case 'S': function_key(out, f - 'P' + 1, mods_of(v[1])); break;
    case 'Z': ext(out, 0x0F); break;                                      // Shift-Tab
    case 'a': case 'b': case 'c': case 'd': cursor_key(out, static_cast<char>(f - 'a' + 'A'), 0); break;  // rxvt shifted
    default: cursor_key(out, static_cast<char>(f), mods_of(v[1])); break;
    }
    return taken;
}

// "ESC O x" (with optional modifier digits before x).
size_t ss3(const std::string& s, size_t start, std::vector<InputEvent>& out) {
    size_t i = start + 2;
    int mods = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') mods = mods * 10 + (s[i++] - '0');
    if (i >= s.size()) return 0;
    const char f = s[i];
    mods = mods_of(mods);
    if (f >= 'P' && f <= 'S') function_key(out, f - 'P' + 1, mods);
    else if (f >= 'a' && f <= 'd') cursor_key(out, static_cast<char>(f - 'a' + 'A'), MOD_CTRL);   // rxvt
    else if (f == 'M') key(out, 13, 0x1C);                                    // keypad Enter
    else if (f >= 'j' && f <= 'y') plain_byte(out, static_cast<uint8_t>(f - 'j' + '*'));   // keypad
    else cursor_key(out, f, mods);
    return i + 1 - start;
}

// Length of a UTF-8 sequence from its first byte; 0 for a byte that cannot
// start one.
size_t utf8_length(uint8_t c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

size_t utf8_char(KeyDecoder& d, const std::string& s, size_t i, bool final, std::vector<InputEvent>& out) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    const size_t len = utf8_length(c);
    if (len == 0) {
        ++d.refused;
        return 1;
    }
    if (i + len > s.size()) {
        if (!final) return 0;
        ++d.refused;
        return s.size() - i;
    }
    char32_t ch = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++d.refused;
            return k;
        }
        ch = (ch << 6) | (b & 0x3F);
    }
    const int code = screen_text_byte(ch);
    if (code < 0) ++d.refused;
    else key(out, static_cast<uint8_t>(code), 0);
    return len;
}

// One unit of input at s[i]: bytes taken, 0 when more must come first.
// With final set, nothing more will come and every unit is complete.
size_t one(KeyDecoder& d, const std::string& s, size_t i, bool final, std::vector<InputEvent>& out) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (c >= 0x80) return utf8_char(d, s, i, final, out);
    if (c != 0x1B) {
        plain_byte(out, c);
        return 1;
    }
    if (i + 1 >= s.size()) {
        if (!final) return 0;
        plain_byte(out, c);
        return 1;
    }
    const uint8_t n = static_cast<uint8_t>(s[i + 1]);
    if (n == '[' || n == 'O') {
        const size_t taken = n == '[' ? csi(d, s, i, out) : ss3(s, i, out);
        if (taken) return taken;
        if (!final) return 0;
        // Incomplete at the end of the input: Alt-[ does not exist, Alt-O does.
        if (n == 'O') {
            alt_key(out, n);
            return 2;
        }
        plain_byte(out, c);
        return 1;
    }
    if (alt_key(out, n)) return 2;
    plain_byte(out, c);   // Esc; what follows is read on its own
    return 1;
}

void run(KeyDecoder& d, bool final, std::vector<InputEvent>& out) {
    size_t i = 0;
    while (i < d.pending.size()) {
        const size_t taken = one(d, d.pending, i, final, out);
        if (taken == 0) break;
        i += taken;
    }
    d.pending.erase(0, i);
}

}  // namespace

void decode_keys(KeyDecoder& d, const char* bytes, size_t n, std::vector<InputEvent>& out) {
    d.pending.append(bytes, n);
    run(d, false, out);
}

void decode_timeout(KeyDecoder& d, std::vector<InputEvent>& out) { run(d, true, out); }

}  // namespace plat
