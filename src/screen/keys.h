// Key values and the keyboard: one stream of 16-bit key values merged from
// keys pushed back by the program, mouse events and the keyboard.
#pragma once

#include <cstdint>
#include <deque>

using KeyCode = uint16_t;

// Characters are 32..255 (28..31 come as they are); named keys from 0x101.
constexpr KeyCode Enter = 0x101, Tab = 0x102, Esc = 0x103, Bs = 0x104, Btab = 0x105,
                  Left = 0x106, Right = 0x107, Up = 0x108, Down = 0x109, Ins = 0x10A,
                  Del = 0x10B, Home = 0x10C, End = 0x10D, PgUp = 0x10E, PgDn = 0x10F;
constexpr KeyCode F1 = 0x110, F2 = 0x111, F3 = 0x112, F4 = 0x113, F5 = 0x114, F6 = 0x115,
                  F7 = 0x116, F8 = 0x117, F9 = 0x118, F10 = 0x119;
// F11..F20 are the shifted F1..F10.
constexpr KeyCode F11 = 0x11A, F20 = 0x123;
constexpr KeyCode AltF1 = 0x124, AltF10 = 0x12D;
constexpr KeyCode CtrlF1 = 0x12E, CtrlF10 = 0x137;
constexpr KeyCode AltA = 0x138, AltZ = 0x151;         // AltA + letter index
constexpr KeyCode Alt1 = 0x152, Alt0 = 0x15B, AltMinus = 0x15C, AltEqual = 0x15D;
constexpr KeyCode CtrlLeft = 0x15E, CtrlRight = 0x15F, CtrlPrtSc = 0x160, CtrlEnd = 0x161,
                  CtrlHome = 0x162, CtrlPgDn = 0x163, CtrlPgUp = 0x164;
constexpr KeyCode CtrlA = 0x165, CtrlZ = 0x17E;       // CtrlA + letter index
constexpr KeyCode M_Press = 0x17F, M_Esc = 0x180, M_Release = 0x181, M_Menu = 0x182;

struct KeyState {
    std::deque<KeyCode> pushed;    // pushed-back keys, first out first
    KeyCode trans[256] = {};       // translation table, entry i for key index i (1..255)
};

KeyState& key_state();
// Empties the pushback queue and resets the translation table to identity.
void key_reset();
// The translation table back to identity (the video start-up does this).
void reset_translation();

KeyCode getkey();
KeyCode keyready();
void pushkey(KeyCode key);
const char* key_name(KeyCode key);

// The key value of a BIOS pair, through the scan-code and translation
// tables; 0 for an extended key the tables do not know. Ctrl-C is left to
// the caller (getkey repaints on it).
KeyCode translate_key(uint8_t ch, uint8_t scan);
