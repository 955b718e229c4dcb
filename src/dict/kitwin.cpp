// The kit windows: definition, frames, fills and text, drawn on the screen
// device, and their colour model.
#include "dict/kitwin.h"

#include <algorithm>

#include "platform/screen_device.h"
#include "screen/video.h"
#include "screen/window.h"

// Keeps a table of rectangular text windows and copies their cells to the screen device. Text,
// fills and frames go through put_cell, which stores character and kit attribute in the window's
// own buffer and draws the cell if the window is shown. A window can thus be filled while hidden,
// then drawn by kit_win_activate and again by kit_win_redraw from what it holds. Drawing calls
// work on the current window and do nothing when there is none, so define or select comes first.
KitWinState& kitwin_state() {
    static KitWinState s;
    return s;
}

// The pointer leads into the wins vector, so a kit_win_define that has to grow it leaves the
// pointer dangling; look the window up again by number after one.
KitWin* win_at(int w) {
    KitWinState& s = kitwin_state();
    if (w < 0 || w >= static_cast<int>(s.wins.size()) || !s.wins[size_t(w)].used) return nullptr;
    return &s.wins[size_t(w)];
}

int in_top(const KitWin& w) { return w.top + (w.framed ? 1 : 0); }
int in_left(const KitWin& w) { return w.left + (w.framed ? 1 : 0); }

namespace {


KitWin* cur() { return win_at(kitwin_state().current); }

int screen_lines() { return plat::screen_device().lines(); }
int screen_columns() { return plat::screen_device().columns(); }

// Inner edges: inside the frame when there is one.
int in_bottom(const KitWin& w) { return w.bottom - (w.framed ? 1 : 0); }
int in_right(const KitWin& w) { return w.right - (w.framed ? 1 : 0); }

int width_of(const KitWin& w) { return w.right - w.left + 1; }

// Only the cell count is compared. A window moved to a shape of equal area keeps its old cells, so
// code that re-places a window must clear chars first to get blanks.
void keep_room(KitWin& w) {
    const size_t n = size_t(width_of(w)) * size_t(w.bottom - w.top + 1);
    if (w.chars.size() != n) {
        w.chars.assign(n, ' ');
        w.attrs.assign(n, uint8_t(w.attr));
    }
}

// Needs a cell inside the window and a buffer already sized by keep_room. Cells lie row by row
// from the outer top left corner: with top 5, left 10 and width 10, screen cell (6, 12) is index 1
// * 10 + 2 = 12. Callers flush.
void show_cell(const KitWin& w, int row, int col) {
    const size_t i = size_t(row - w.top) * size_t(width_of(w)) + size_t(col - w.left);
    // The buffer holds kit attributes; they become PC attributes here, at drawing time, so a
    // redraw follows the current colour setting.
    const plat::PhysCell c{w.chars[i], kit_attr_cells(w.attrs[i])};
    plat::screen_device().put(row, col, &c, 1);
}

// One cell into the window (screen position, clipped to its outer edges),
// and onto the device while the window is shown.
void put_cell(KitWin& w, int row, int col, uint8_t ch, int attr) {
    if (row < w.top || row > w.bottom || col < w.left || col > w.right) return;
    keep_room(w);
    const size_t i = size_t(row - w.top) * size_t(width_of(w)) + size_t(col - w.left);
    w.chars[i] = ch;
    w.attrs[i] = uint8_t(attr);
    if (w.shown) show_cell(w, row, col);
}

// The sides go through put_cell and so become part of the stored contents, which is why later
// redraws need no frame step. The loops leave out the corners, which have characters of their own.
void draw_frame(KitWin& w) {
    if (!w.framed) return;
    for (int c = w.left + 1; c < w.right; ++c) {
        put_cell(w, w.top, c, w.frame[0], w.frame_attr);
        put_cell(w, w.bottom, c, w.frame[1], w.frame_attr);
    }
    for (int r = w.top + 1; r < w.bottom; ++r) {
        put_cell(w, r, w.left, w.frame[2], w.frame_attr);
        put_cell(w, r, w.right, w.frame[3], w.frame_attr);
    }
    put_cell(w, w.top, w.left, w.frame[4], w.frame_attr);
    put_cell(w, w.top, w.right, w.frame[5], w.frame_attr);
    put_cell(w, w.bottom, w.left, w.frame[6], w.frame_attr);
    put_cell(w, w.bottom, w.right, w.frame[7], w.frame_attr);
}

// Everything the window holds, onto the device.
void draw_whole(KitWin& w) {
    keep_room(w);
    for (int r = w.top; r <= w.bottom; ++r)
        for (int c = w.left; c <= w.right; ++c) show_cell(w, r, c);
}

}  // namespace

// Drops windows and pending fields without touching the screen; window numbers held by callers
// become invalid.
void kitwin_reset() { kitwin_state() = KitWinState(); }

uint8_t kit_attr_cells(int attr) {
    const bool colour = video_state().colour;
    switch (attr) {
    case 1: return 0x07;
    case 2: return colour ? 0x1E : 0x0F;
    case 7: return 0x70;
    case 16: return colour ? 0x17 : 0x07;
    case 64: return colour ? 0x1F : 0x0F;
    // In colour the top bit is dropped, so 0xCE shows as 0x4E. In monochrome a background other
    // than black turns into reverse video: 0x4E has 0x40 in its background bits and gives 0x70,
    // while 0x0E gives 0x07.
    default: return static_cast<uint8_t>(colour ? attr & 0x7F : (attr & 0x70 ? 0x70 : 0x07));
    }
}

// The window becomes current but stays hidden until kit_win_activate. Its number is its index in
// wins.
int kit_win_define(int top, int left, int bottom, int right) {
    KitWin w;
    w.used = true;
    w.attr = 1;
    if (top < 0) {
        w.top = 0;
        w.left = 0;
        w.bottom = screen_lines() - 1;
        w.right = screen_columns() - 1;
    } else {
        w.top = top;
        w.left = left;
        // Edges given the wrong way round shrink to one row or column, so the buffer size stays
        // positive.
        w.bottom = std::max(bottom, top);
        w.right = std::max(right, left);
    }
    // The lowest free slot is taken first: after windows 0, 1 and 2, closing 1 makes the next
    // define return 1 again.
    for (size_t i = 0; i < kitwin_state().wins.size(); ++i) {
        if (!kitwin_state().wins[i].used) {
            kitwin_state().wins[i] = w;
            keep_room(kitwin_state().wins[i]);
            kitwin_state().current = static_cast<int>(i);
            return kitwin_state().current;
        }
    }
    keep_room(w);
    kitwin_state().wins.push_back(w);
    kitwin_state().current = static_cast<int>(kitwin_state().wins.size() - 1);
    return kitwin_state().current;
}

int kit_win_select(int win) {
    const int was = kitwin_state().current;
    // An unknown or closed number, -1 included, leaves the current window as it was.
    if (win_at(win)) kitwin_state().current = win;
    return was;
}

int kit_win_activate(int win) {
    KitWin* w = win_at(win);
    if (!w) return -1;
    // Must be set before the drawing, and draw_frame must run before draw_whole: a border given
    // while the window was hidden is not in the buffer yet.
    w->shown = true;
    draw_frame(*w);
    draw_whole(*w);
    plat::screen_device().flush();
    return 0;
}

int kit_win_close(int win) {
    KitWin* w = win_at(win);
    if (!w) return -1;
    // Read before the slot is reset, which clears the flag and frees the number for reuse.
    const bool was_shown = w->shown;
    *w = KitWin();
    if (kitwin_state().current == win) kitwin_state().current = -1;
    if (was_shown) {
        // What lay beneath: the program's screen, then the other kit windows.
        repaint_w();
        // The program's screen has to be out before the kit windows are drawn, or it would cover
        // them.
        refresh_w();
        kit_win_redraw();
    }
    return 0;
}

void kit_win_redraw() {
    // Slot order decides what lies on top: where two windows overlap, the higher number wins,
    // whichever was activated last.
    for (KitWin& w : kitwin_state().wins)
        if (w.used && w.shown) draw_whole(w);
    plat::screen_device().flush();
}

void kit_win_attr(int attr) {
    if (KitWin* w = cur()) w->attr = attr;
}

void kit_win_border(const uint8_t chars[8], int attr) {
    KitWin* w = cur();
    if (!w) return;
    std::copy(chars, chars + 8, w->frame);
    // From here on positions count from inside the frame, so output position (0, 0) moves one cell
    // down and right.
    w->framed = true;
    w->frame_attr = attr;
    if (w->shown) draw_frame(*w);
}

// Both ends are inclusive, and what passes the inner bottom or right edge is cut off. The output
// position does not move.
void kit_win_fill(int top, int left, int bottom, int right, int ch) {
    KitWin* w = cur();
    if (!w) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const int sr = in_top(*w) + r, sc = in_left(*w) + c;
            if (sr <= in_bottom(*w) && sc <= in_right(*w)) put_cell(*w, sr, sc, uint8_t(ch), w->attr);
        }
    plat::screen_device().flush();
}

void kit_win_clear(int attr) {
    KitWin* w = cur();
    if (!w) return;
    // The attribute also stays in force for later text, and the output position returns to the top
    // left.
    w->attr = attr;
    for (int r = in_top(*w); r <= in_bottom(*w); ++r)
        for (int c = in_left(*w); c <= in_right(*w); ++c) put_cell(*w, r, c, ' ', attr);
    w->row = w->col = 0;
    plat::screen_device().flush();
}

void kit_win_goto(int row, int col) {
    if (KitWin* w = cur()) {
        w->row = row;
        w->col = col;
    }
}

int kit_win_row() { return cur() ? cur()->row : 0; }
int kit_win_col() { return cur() ? cur()->col : 0; }
// A framed window with top 5 and bottom 10 has 10 - 1 - (5 + 1) + 1 = 4 rows.
int kit_win_rows() { return cur() ? in_bottom(*cur()) - in_top(*cur()) + 1 : 0; }
int kit_win_cols() { return cur() ? in_right(*cur()) - in_left(*cur()) + 1 : 0; }

void kit_win_write(const std::string& text) {
    KitWin* w = cur();
    if (!w) return;
    for (const char ch : text) {
        const int sr = in_top(*w) + w->row, sc = in_left(*w) + w->col;
        if (sr <= in_bottom(*w) && sc <= in_right(*w)) put_cell(*w, sr, sc, uint8_t(ch), w->attr);
        // The column advances even for characters that are cut off, and text never wraps to the
        // next row.
        ++w->col;
    }
    plat::screen_device().flush();
}

void kit_win_centre(int row, const std::string& text) {
    const int width = kit_win_cols();
    // In 40 columns a text of 11 starts at (40 - 11) / 2 = 14; one wider than the window starts at
    // 0 and loses its end.
    const int col = std::max(0, (width - static_cast<int>(text.size())) / 2);
    kit_win_goto(row, col);
    kit_win_write(text);
}
