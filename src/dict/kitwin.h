// The kit windows: a small window layer of its own, drawn straight onto the
// terminal through the platform's screen device, over whatever the program's
// window manager shows. It serves the import dialog: framed windows filled
// with characters and text, one-line input fields, and a pop-up pick list
// that F1 opens on a field. Closing a window redraws the program's screen
// and the kit windows still shown.
//
// Coordinates are 0-based screen rows and columns; the output position of a
// window is 0-based within it (inside its frame when it has one).
// Attributes: 1 normal text, 2 notices, 7 the input field, 16 the dialog's
// background, 64 hints and prompts; any other value is a PC text attribute
// (foreground in bits 0-3, background in bits 4-6).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/keys.h"

struct KitWin {
    bool used = false;
    int top = 0, left = 0, bottom = 0, right = 0;   // outer edges, inclusive
    int attr = 1;
    bool framed = false;
    uint8_t frame[8] = {};        // top, bottom, left, right, corners TL TR BL BR
    int frame_attr = 1;
    int row = 0, col = 0;         // output position
    bool shown = false;
    std::vector<uint8_t> chars, attrs;   // what the window holds, row by row (outer edges)
    // A pop-up pick list held by this window.
    std::vector<std::string> items;
    std::vector<KeyCode> item_keys;
    int popup_row = 0, popup_col = 0;   // where it pops up
};

struct KitGet {
    int win = 0;                  // window the field lies on
    int row = 0, col = 0;         // within the window
    std::string* value = nullptr; // edited in place
    int data_width = 80;
    int display_width = 55;
    int popup = -1;               // window of the F1 pick list, -1 = none
};

struct KitWinState {
    std::vector<KitWin> wins;
    int current = -1;
    std::vector<KitGet> gets;     // fields defined since the last kit_read
};

KitWinState& kitwin_state();

// The window of a number, or null when there is none.
KitWin* win_at(int w);
// The first row and column inside the window's frame (its edge without one).
int in_top(const KitWin& w);
int in_left(const KitWin& w);
void kitwin_reset();

// The PC attribute shown for a kit attribute (colour or monochrome).
uint8_t kit_attr_cells(int attr);

// Windows. kit_win_define(-1, ...) is the whole screen. Returns the window.
int kit_win_define(int top, int left, int bottom, int right);
int kit_win_select(int win);           // makes it current; returns the previous one
int kit_win_activate(int win);         // shows it (drawn with its frame and contents)
int kit_win_close(int win);
void kit_win_attr(int attr);           // of the current window's text from now on
void kit_win_border(const uint8_t chars[8], int attr);
void kit_win_fill(int top, int left, int bottom, int right, int ch);   // window-relative
void kit_win_clear(int attr);
void kit_win_goto(int row, int col);
int kit_win_row();
int kit_win_col();
int kit_win_rows();                    // rows inside the current window
int kit_win_cols();
void kit_win_write(const std::string& text);   // at the output position, which advances
void kit_win_centre(int row, const std::string& text);

// Input fields on the current window at its output position: value is
// edited in place (the caller keeps it), at most data_width characters, shown
// over display_width cells.
int kit_get_text(std::string* value);
void kit_get_width(int data_width, int display_width);   // of the last field
void kit_get_popup(int menu_win);                        // F1 on the last field
// Runs the fields defined since the last kit_read; returns the key that
// ended them (Enter or Esc; Esc empties the field).
KeyCode kit_read();

// Pop-up pick list of a window: items with their hot keys, and where the
// list pops up.
void kit_menu_item(int win, const std::string& text);
void kit_menu_key(int win, KeyCode key);
void kit_menu_popup(int win, int row, int col);
// Runs the list of win at its place; returns the chosen item or -1 (Esc).
int kit_menu_run(int win);

// Draws the shown windows again (after the program's screen was redrawn).
void kit_win_redraw();
