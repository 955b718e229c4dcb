// The window manager: a stack of windows, each a buffer of cells, over the
// text screen. Drawing goes into the current window; refresh_w brings the
// screen up to date by composing, row by row, what the screen showed at the
// last refresh and what it must show now, and writing only the cells that
// differ. Coordinates given to the operations are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A cell of a window buffer or a row image: a character (or, with the box
// flag in the attribute, an index into the box-character table) and an
// attribute byte (colour index in bits 0..3, box flag in bit 4).
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 1;
    bool operator==(const Cell&) const = default;
};

// An owner tag: a small record owned by a screen; its address tells the
// screen's window apart. When either byte is non-zero it holds a remembered
// position that open_w uses instead of the one it is given: column + 1 and
// row, both 0-based.
struct WinTag {
    int8_t col1 = 0;
    int8_t row = 0;
};

// Window states.
enum : uint8_t {
    W_NEW = 0x01,          // not yet shown
    W_DEAD = 0x02,         // removed at the next refresh
    W_SUPERSEDED = 0x04,   // replaced by a copy (always with W_DEAD)
    W_COVERS = 0x08,       // covers the row being composed
    W_SHADOW_ROW = 0x40,   // casts a shadow on the row being composed
};
// Window options.
enum : uint8_t { W_OPT_SHADOW = 0x01 };
// Window kinds.
enum : uint8_t { W_ORDINARY = 0, W_KEYBAR = 1 };

struct Window {
    Window* next = nullptr;        // above it in the stack, or the next child
    Window* prev = nullptr;        // below it, or the previous child
    Window* children = nullptr;    // first child
    Window* parent = nullptr;      // for a child: its window
    int height = 0, width = 0;     // content rows and columns
    int row = 0, col = 0;          // 0-based screen position of content cell (1, 1)
    const WinTag* tag = nullptr;
    int saved_row = 0;             // content row whose old contents buffer row 0 holds; 0 = none
    uint8_t state = 0;
    uint8_t options = 0;
    uint8_t kind = W_ORDINARY;
    std::vector<Cell> cells;       // (height + 1) rows of width cells; row 0 is the save row

    Cell* row_cells(int n) { return cells.data() + static_cast<std::size_t>(n) * width; }
};

struct WinState {
    bool initialised = false;
    Window* root = nullptr;        // bottom of the stack (list head)
    Window* current = nullptr;
    int cursor_row = -1, cursor_col = -1;   // pending cursor, 0-based screen position
    uint8_t default_options = W_OPT_SHADOW;
    bool repaint_all = false;      // the next refresh writes every cell
    std::vector<Cell> old_image, new_image;
};

WinState& win_state();
// Frees every window and returns to the uninitialised state (for tests).
void win_reset();

void init_w(int rows, int cols);       // arguments ignored: the screen's size is used
void end_w(int mode);
Window* creat_w(int row, int col, int height, int width);
Window* open_w(int row, int col, int height, int width, const WinTag* tag);
void delete_w();
Window* find_w(const WinTag* tag);
int select_w(const WinTag* tag);
int raise_w(const WinTag* tag);
void move_w(int drow, int dcol);
void detach_w();
void refresh_w();
void repaint_w();
void cursor_w(int row, int col);
void window_info(int* row, int* col, int* width, int* height);
void fixup_w();

// True between init_w and end_w.
bool w_initialised();
// The current window (null before init_w); true when it has not been shown.
Window* current_w();
bool w_is_new();
// Sets or reads the owner tag of the current window.
void tag_w(const WinTag* tag);
const WinTag* get_tag_w();
// The shadow option of windows created from now on.
void set_shadow_default(bool on);

// Child windows (the key bar): when the current window has no child, creates
// one (kind key bar, never a shadow) at the given position and size as its
// first child; otherwise takes its last child. The child becomes current;
// true when it was created. parent_w makes its parent current again.
bool child_w(int row, int col, int height, int width);
void parent_w();

// The step every cell write takes: content row n of the current window,
// ready for writing under the save-row and copy-on-write rules; null when n
// lies outside the window.
Cell* row_for_writing(int n);
