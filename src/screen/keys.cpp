// The key stream: pushed-back keys first, then mouse events, then the
// keyboard, whose BIOS pairs pass the scan-code and translation tables.
// Every wait for input begins with a refresh of the screen.
#include "screen/keys.h"

#include "platform/keys_bios.h"
#include "screen/mouse.h"
#include "screen/window.h"

#include <algorithm>
#include <iterator>

namespace {

// Key names by key index (KeyCode - 0x100).
const char* const key_names[131] = {
    "",
    "Enter", "Tab", "Esc", "Bs", "Btab", "Left", "Right", "Up", "Down", "Ins", "Del", "Home", "End",
    "PgUp", "PgDn",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20",
    "AltF1", "AltF2", "AltF3", "AltF4", "AltF5", "AltF6", "AltF7", "AltF8", "AltF9", "AltF10",
    "^F1", "^F2", "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F10",
    "AltA", "AltB", "AltC", "AltD", "AltE", "AltF", "AltG", "AltH", "AltI", "AltJ", "AltK", "AltL",
    "AltM", "AltN", "AltO", "AltP", "AltQ", "AltR", "AltS", "AltT", "AltU", "AltV", "AltW", "AltX",
    "AltY", "AltZ",
    "Alt1", "Alt2", "Alt3", "Alt4", "Alt5", "Alt6", "Alt7", "Alt8", "Alt9", "Alt0", "Alt-", "Alt=",
    "^Left", "^Right", "^PrtSc", "^End", "^Home", "^PgDn", "^PgUp",
    "^A", "^B", "^C", "^D", "^E", "^F", "^G", "^H", "^I", "^J", "^K", "^L", "^M", "^N", "^O", "^P",
    "^Q", "^R", "^S", "^T", "^U", "^V", "^W", "^X", "^Y", "^Z",
    "M_Press", "M_Esc", "M_Release", "M_Menu",
};

// BIOS scan codes; position i stands for key index i + 1. The Btab
// position holds 0, which never matches: Shift-Tab gives Tab.
const uint8_t scan_codes[100] = {
    0x1C, 0x0F, 0x01, 0x0E, 0x00, 0x4B, 0x4D, 0x48, 0x50, 0x52, 0x53, 0x47, 0x4F, 0x49, 0x51,
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,   // F1..F10
    0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D,   // F11..F20
    0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71,   // AltF1..AltF10
    0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,   // ^F1..^F10
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,   // AltA..AltM
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,   // AltN..AltZ
    0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83,         // Alt1..Alt=
    0x73, 0x74, 0x72, 0x75, 0x77, 0x76, 0x84,   // ^Left ^Right ^PrtSc ^End ^Home ^PgDn ^PgUp
};

constexpr uint8_t CTRL_C = 3;

// The next key; with wait false, 0 instead of waiting for the keyboard.
KeyCode next_key(bool wait) {
    KeyState& k = key_state();
    if (!k.pushed.empty()) {
        const KeyCode key = k.pushed.front();
        k.pushed.pop_front();
        return key;
    }
    while (true) {
        // A size change repaints at the key wait.
        if (plat::take_resize()) repaint_w();
        refresh_w();
        mouse_cursor(1);
        if (const KeyCode r = mouse_poll()) return r;
        if (!plat::key_waiting()) {
            if (!wait) return 0;
            if (!plat::resize_pending()) plat::input_wait();
            continue;
        }
        const plat::BiosKey b = plat::read_key();
        if (b.ch > 31) return b.ch;
        if (b.ch == CTRL_C) {
            repaint_w();
            continue;
        }
        return translate_key(b.ch, b.scan);
    }
}

}  // namespace

namespace {

// The start-up state: nothing pushed back, the translation table identity.
KeyState fresh_keys() {
    KeyState s;
    for (int i = 0; i < 256; ++i) s.trans[i] = static_cast<KeyCode>(0x100 + i);
    return s;
}

}  // namespace

KeyState& key_state() {
    static KeyState s = fresh_keys();
    return s;
}

void reset_translation() {
    const KeyState fresh = fresh_keys();
    std::copy(std::begin(fresh.trans), std::end(fresh.trans), key_state().trans);
}

void key_reset() { key_state() = fresh_keys(); }

KeyCode translate_key(uint8_t ch, uint8_t scan) {
    const KeyCode* trans = key_state().trans;
    if (ch > 31) return ch;
    if (scan != 0 && ch == 0) {
        for (int i = 0; i < 100; ++i)
            if (scan_codes[i] == scan) return trans[i + 1];
    }
    switch (ch) {
    case 8: return trans[Bs - 0x100];
    case 9: return trans[Tab - 0x100];
    case 10:
    case 13: return trans[Enter - 0x100];
    case 27: return trans[Esc - 0x100];
    default: break;
    }
    if (ch >= 1 && ch <= 26) return trans[0x64 + ch];
    return ch;
}

KeyCode getkey() { return next_key(true); }

KeyCode keyready() {
    KeyState& k = key_state();
    if (!k.pushed.empty() || plat::key_waiting()) return next_key(false);
    return 0;
}

void pushkey(KeyCode key) { key_state().pushed.push_back(key); }

const char* key_name(KeyCode key) {
    if (key == ' ') return "Space";
    const KeyCode* trans = key_state().trans;
    for (int i = 1; i <= 0x81; ++i)
        if (trans[i] == key) return key_names[i];
    return key_names[0];
}
