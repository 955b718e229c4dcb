// The mouse: the driver operations the screens use, mouse_poll that turns
// button changes into key values, and the hot spots: screen rectangles that,
// when clicked, push the keys a keyboard user would have typed. Hot spots
// are organised in levels: a click on a spot of a lower level first pushes
// one Esc per level in between.
#pragma once

#include "screen/keys.h"

#include <list>
#include <optional>
#include <string>

struct HotSpot {
    int level = 0;
    KeyCode key = 0;               // pushed when hit (0 = none)
    int value = 0;                 // reported to hot_hit's caller (negative = none)
    int row = 0, col = 0, last_row = 0, last_col = 0;   // screen cells, 1-based, inclusive
    std::optional<std::string> text;   // tells spots of equal rectangle apart
};

struct MouseState {
    bool present = false;
    int buttons = 0;               // number of buttons
    int x = 0, y = 0;              // pointer, pixels
    int row = 1, col = 1;          // pointer, text cells (1-based)
    int status = 0;                // buttons down
    bool held = false;
    int held_button = 0;           // 1 left, 2 right
    int press_row = 0, press_col = 0;   // cell of the last press event
    std::list<HotSpot> spots;      // in registration order (rising levels)
    int hot_level = 0;
    const HotSpot* last_hit = nullptr;
};

MouseState& mouse_state();
// Frees the hot spots and forgets the mouse (for tests).
void mouse_reset();

int mouse_init();
void mouse_off();
void mouse_cursor(int on);
void mouse_goto(int col, int row);
KeyCode mouse_poll();
int mouse_down();
KeyCode mouse_wait_up();
int mouse_in_w();

// The hot level: raised by one when an input layer opens, lowered when it
// closes (after hot_drop of its level).
int hot_level();
void hot_raise();
void hot_lower();

int hot_add(int row, int col, int last_row, int last_col, KeyCode key, int value, const char* text);
void hot_drop(int level);
void hot_remove(KeyCode key, int value, const char* text);
int hot_hit(int* value, KeyCode event);
// Removes the spots on one screen row within the current level (the run that
// starts at the first spot of the current level or higher): the key bar's.
void hot_clear_row(int row);
