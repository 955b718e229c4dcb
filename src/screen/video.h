// Screen output below the windows: the colour and monochrome attribute
// tables, the box-character table and box styles, the cursor states, the
// screen clear and reset, and row_out, which writes the changed cells of a
// composed row to the screen device.
#pragma once

#include "screen/window.h"

#include <cstdint>
#include <vector>

// Attribute byte of a cell: colour index in bits 0..3; with BOX the character
// is an index 1..96 into the box-character table.
constexpr int BOX = 0x10;

// Parts of a line style; style s has them at 11 * s + part.
enum BoxPart {
    BOX_TR = 1, BOX_TL, BOX_BL, BOX_BR, BOX_LTEE, BOX_RTEE, BOX_HORZ, BOX_VERT, BOX_CROSS,
    BOX_BTEE, BOX_TTEE
};
// Line styles.
enum BoxStyle {
    BOX_SINGLE = 0, BOX_DOUBLE_H = 1, BOX_DOUBLE_V = 2, BOX_DOUBLE = 3, BOX_SOLID = 4,
    BOX_ASCII = 5, BOX_BLANK = 6
};
constexpr int box_index(int style, int part) { return 11 * style + part; }
// Indices 78..96 hold single symbols.
constexpr int BOX_SYMBOLS = 78;

// The attribute tables of both programs (colour, then monochrome).
extern const uint8_t colour_table[16];
extern const uint8_t mono_table[16];
// The box-character table: index 1..96 gives a code page 437 character.
extern const uint8_t box_chars[97];

// Cursor states.
enum { CUR_NORMAL = -1, CUR_HIDDEN = 0, CUR_INSERT = 1 };

struct VideoState {
    bool colour = false;           // colours shown: the colour table is active
    int rows = 24, cols = 80;      // managed screen
    uint8_t active[16] = {};
    uint8_t alternate[16] = {};
    int cursor_state = -2;         // none yet: the first cursor_shape always programs
    int reset_cursor_state = 0;    // what the last screen reset found, for repaint_w
    int box_style = 0;
};

VideoState& video_state();
void video_reset();

// Opens the screen device, chooses the attribute table, hides the cursor and
// takes the managed size (at least 24 rows of 80 columns, the terminal's last
// line left free). Called by init_w.
void video_init();
// Copies a program's pair of tables into the active and alternate tables,
// chosen by the colour flag.
void set_attr_tables(const uint8_t colour[16], const uint8_t mono[16]);
// Managed rows and columns.
int screen_rows();
int screen_cols();

// Sets the cursor state (-1 normal, 0 hidden, 1 insert); does nothing when it
// is already current; returns the previous state.
int cursor_shape(int state);
// The cursor from its scan lines, as the field editor programs it: a tall
// shape shows as a block, a short one as the normal cursor.
void cursor_lines(int start, int end);
void set_cursor(int row, int col);     // 0-based screen position
// The 0-based screen columns where the rows of the screen mostly change (the
// fields of a table); the terminal may reach them in fewer bytes.
void column_stops(const std::vector<int>& cols);
void screen_clear();
// refresh_w, clear the screen, normal cursor at 0-based row 1, column 1, and leave
// full-screen mode for plain output or another program; repaint_w returns.
void screen_reset();

// Writes the cells of screen row y from column x0 whose new image differs from
// the old one (every cell after repaint_w).
void row_out(int y, int x0, int count);
