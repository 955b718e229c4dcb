// The in-memory screen and input devices of the tests: a grid of cells with
// attributes, a cursor, a count of cells written, and a scripted queue of BIOS
// key pairs, mouse reports and size changes.
#pragma once

#include "platform/screen_device.h"

#include <string>
#include <vector>

namespace plat {

struct MemScreenState {
    int lines = 25, cols = 80;
    bool colour = true;
    bool full_screen = false;
    std::vector<PhysCell> cells;       // lines * cols
    int cur_row = 0, cur_col = 0;
    CursorKind cursor = CURSOR_NORMAL;
    long written = 0;                  // cells put since the last reset
    int flushes = 0, clears = 0, touches = 0, leaves = 0;
    std::vector<int> stops;            // the column stops last given
    std::vector<InputEvent> script;    // input still to come, in order
};

MemScreenState& mem_state();
// A fresh screen of the given size (all blanks of attribute 07h), an empty
// script, and the keyboard queue and mouse driver back at their start.
void mem_reset(int lines = 25, int cols = 80, bool colour = true);
// Makes the in-memory devices the devices in use.
void use_mem_devices();
ScreenDevice& mem_screen_device();
InputDevice& mem_input_device();

void mem_key(uint8_t ch, uint8_t scan);
void mem_type(const std::string& text);          // characters, scan code 0
void mem_mouse(int col, int row, int buttons);
void mem_resize(int lines, int cols);

const PhysCell& mem_cell(int row, int col);      // 0-based
// The characters of a row (code page 437 bytes), from col for count cells
// (to the end of the row when count is -1).
std::string mem_text(int row, int col = 0, int count = -1);

}  // namespace plat
