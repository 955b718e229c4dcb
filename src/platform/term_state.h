// The state the terminal devices share (screen output, input, restoring).
// Internal to the Linux layer.
#pragma once

#include "keys_decode.h"
#include "screen_device.h"

#include <cstdio>
#include <termios.h>

namespace plat {

struct TermState {
    int want_in = -1, want_out = -1;   // descriptors chosen by term_use_fds
    int in_fd = -1, out_fd = -1;       // in use while open
    int tty_fd = -1;                   // /dev/tty when we opened it
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    void* screen = nullptr;            // the curses SCREEN
    bool open = false;
    bool left = false;                 // full-screen left for plain output
    bool colour = false;
    bool colours16 = false;            // 16 colours and enough pairs for every attribute
    bool pair_ready[257] = {};
    termios saved{};                   // the terminal's modes before we came
    bool saved_ok = false;
    int cur_row = 0, cur_col = 0;
    CursorKind cursor = CURSOR_NORMAL;
    bool has_shape = false;            // the terminal sets cursor shapes (Ss/Se)
    bool mouse_on = false;
    int wake[2] = {-1, -1};            // self-pipe written by the size-change signal
    KeyDecoder decoder;
    long long pending_since_ms = 0;    // when the decoder's incomplete tail arrived
};

TermState& term_state();

// Restoring on every exit path (term_restore.cpp).
void term_install_handlers();
void term_remove_handlers();
// The bytes that put the terminal back, kept ready for the signal handlers.
void term_set_restore_bytes(const char* bytes);

// Mouse reporting sequences.
constexpr char MOUSE_ON[] = "\033[?1000h\033[?1002h\033[?1006h";
constexpr char MOUSE_OFF[] = "\033[?1006l\033[?1002l\033[?1000l";

// Writes bytes to the terminal at once (after what curses has buffered).
void term_write(const char* bytes);

}  // namespace plat
