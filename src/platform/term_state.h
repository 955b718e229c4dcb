// The state the terminal devices share (screen output, input, restoring).
// Internal to the Linux layer.
#pragma once

#include "platform/keys_decode.h"
#include "platform/screen_device.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <termios.h>
#include <vector>

namespace plat {

// The terminal's control strings, read from its terminfo description.
struct TermCaps {
    std::string smcup, rmcup, cup, cuf, cuf1, hpa, civis, cnorm, cvvis, sgr0, setaf, setab;
    std::string bold, blink, rev, smul, clear, ss, se, kmous;
    std::string ech, rep;          // erase and repeat characters, "" when absent
    std::string ht, hts, tbc, nel; // tab, set a tab stop, clear all stops, newline
    std::string sc, rc;            // save and restore the cursor
    int init_tabs = 8;             // the terminal's initial tab stops: every this many columns
    int colours = 0;
    bool bce = false;              // erasing paints the current background colour
    // Parameterised strings already filled in, by capability and parameters.
    mutable std::unordered_map<uint64_t, std::string> filled;
    bool auto_margins = false;     // writing the last column wraps
    bool eat_newline = false;      // ... but only at the next character (xenl)
};

struct TermState {
    int want_in = -1, want_out = -1;   // descriptors chosen by term_use_fds
    int in_fd = -1, out_fd = -1;       // in use while open
    int tty_fd = -1;                   // /dev/tty when we opened it
    bool open = false;
    bool left = false;                 // full-screen left for plain output
    bool colour = false;
    bool colours16 = false;            // bright backgrounds for blinking attributes
    TermCaps caps;
    std::string term_name;             // the terminfo entry in use (TERM or its fallback)
    termios saved{};                   // the terminal's modes before we came
    bool saved_ok = false;
    int lines = 25, cols = 80;
    std::vector<PhysCell> want;        // what the terminal must show
    std::vector<PhysCell> shown;       // what it shows
    bool shown_valid = false;          // false: everything is written at the next flush
    bool clear_pending = false;
    int term_row = -1, term_col = -1;  // the terminal's cursor; -1 unknown
    int term_attr = -1;                // the attribute the terminal writes with; -1 unknown
    int cur_row = 0, cur_col = 0;      // where the cursor is to be shown
    CursorKind cursor = CURSOR_NORMAL;
    bool mouse_on = false;
    // Column stops given by the screen, sorted, set as the terminal's tab
    // stops when it can have them: tabs_ok (it has the strings, and the tty
    // does not expand tabs). stops_shown: the terminal has exactly these
    // stops now; stops_changed: its stops differ from its initial ones.
    std::vector<int> stops;
    bool tabs_ok = false;
    bool stops_shown = false;
    bool stops_changed = false;
    std::string out;                   // bytes of the update being built
    int wake[2] = {-1, -1};            // self-pipe written by the size-change signal
    KeyDecoder decoder;
    long long pending_since_ms = 0;    // when the decoder's incomplete tail arrived
};

TermState& term_state();

// Restoring on every exit path (term_restore.cpp).
void term_install_handlers();
void term_remove_handlers();
// The bytes that put the terminal back, kept ready for the signal handlers.
void term_set_restore_bytes(const std::string& bytes);

// Mouse reporting sequences.
constexpr char MOUSE_ON[] = "\033[?1000h\033[?1002h\033[?1006h";
constexpr char MOUSE_OFF[] = "\033[?1006l\033[?1002l\033[?1000l";

// Writes bytes to the terminal at once.
void term_write(const std::string& bytes);
// The terminal has a new size.
void term_resized(int lines, int cols);

}  // namespace plat
