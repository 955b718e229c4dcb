// Bringing the screen up to date: for every row that a new, dead or changed
// window touches, the old image (what the last refresh showed) and the new
// image (what must show now) are composed from the stack, shadows included,
// and only the cells that differ are written. Also the full repaint and the
// repair pass for children of dead windows.
#include "platform/screen_device.h"
#include "screen/video.h"
#include "screen/window.h"

#include <algorithm>
#include <cstdio>

namespace {

// Where a window goes to cover nothing at all.
constexpr int NOWHERE = -30000;

constexpr uint8_t SHADOW_COLOUR = 10;

template <class F>
void each_window(F f) {
    for (Window* w = win_state().root; w; w = w->next) {
        f(w);
        for (Window* c = w->children; c; c = c->next) f(c);
    }
}

bool saved_on(const Window* w, int y) { return w->saved_row && w->row + w->saved_row - 1 == y; }

void copy_into(std::vector<Cell>& image, int col, const Cell* src, int width) {
    const int size = static_cast<int>(image.size());
    const int from = std::max(0, -col), to = std::min(width, size - col);
    for (int i = from; i < to; ++i) image[col + i] = src[i];
}

void shade(std::vector<Cell>& image, int x) {
    if (x < 0 || x >= static_cast<int>(image.size())) return;
    image[x].attr = static_cast<uint8_t>((image[x].attr & 0xF0) | SHADOW_COLOUR);
}

// The shadow: one cell right of the window from its second row down, and
// the row below it shifted one column right.
void apply_shadow(std::vector<Cell>& image, const Window* w, int y) {
    if (y >= w->row + 1 && y <= w->row + w->height - 1) {
        shade(image, w->col + w->width);
    } else if (y == w->row + w->height) {
        for (int x = w->col + 1; x <= w->col + w->width; ++x) shade(image, x);
    }
}

// First pass over one window for row y: covers-row and shadow-row flags;
// true when the window makes the row dirty.
bool mark(Window* w, int y) {
    bool dirty = false;
    if (w->row <= y && y < w->row + w->height) {
        w->state |= W_COVERS;
        if ((w->state & (W_NEW | W_DEAD)) || saved_on(w, y)) dirty = true;
    } else {
        w->state &= ~W_COVERS;
    }
    if (w->kind == W_ORDINARY && (w->options & W_OPT_SHADOW) && w->row <= y - 1 && y - 1 < w->row + w->height) {
        w->state |= W_SHADOW_ROW;
        if (y == w->row + w->height) dirty = true;
    } else {
        w->state &= ~W_SHADOW_ROW;
    }
    return dirty;
}

void compose(Window* w, int y) {
    WinState& s = win_state();
    if (!(w->state & W_COVERS)) return;
    const Cell* src = w->row_cells(y - w->row + 1);
    if (!(w->state & W_NEW)) copy_into(s.old_image, w->col, src, w->width);
    if (!(w->state & W_DEAD)) copy_into(s.new_image, w->col, src, w->width);
    if (saved_on(w, y)) {
        w->saved_row = 0;
        copy_into(s.old_image, w->col, w->row_cells(0), w->width);
    }
}

void compose_row(int y) {
    WinState& s = win_state();
    for (Window* w = s.root; w; w = w->next) {
        if (w->state & W_SHADOW_ROW) {
            if (!(w->state & W_NEW)) apply_shadow(s.old_image, w, y);
            if (!(w->state & W_DEAD)) apply_shadow(s.new_image, w, y);
            w->state &= ~W_SHADOW_ROW;
        }
        compose(w, y);
        for (Window* c = w->children; c; c = c->next) compose(c, y);
    }
}

// Dead windows and children go; the rest are shown windows from now on.
void clean_up() {
    WinState& s = win_state();
    bool lost_current = false;
    for (Window* w = s.root; w;) {
        Window* next = w->next;
        for (Window* c = w->children; c;) {
            Window* cnext = c->next;
            if (w->state & W_DEAD) c->state |= W_DEAD;
            if (c->state & W_DEAD) {
                if (c->prev) c->prev->next = c->next;
                else w->children = c->next;
                if (c->next) c->next->prev = c->prev;
                lost_current |= c == s.current;
                delete c;
            } else {
                c->state = 0;
                c->saved_row = 0;
            }
            c = cnext;
        }
        if (w->state & W_DEAD) {
            if (w->prev) w->prev->next = w->next;
            else s.root = w->next;
            if (w->next) w->next->prev = w->prev;
            lost_current |= w == s.current;
            delete w;
        } else {
            w->state = 0;
            w->saved_row = 0;
        }
        w = next;
    }
    if (lost_current) {
        s.current = s.root;
        while (s.current && s.current->next) s.current = s.current->next;
    }
}

}  // namespace

void refresh_w() {
    WinState& s = win_state();
    if (!s.initialised) return;
    bool busy = s.repaint_all;
    each_window([&](Window* w) { busy |= (w->state & (W_NEW | W_DEAD)) || w->saved_row; });
    if (!busy) return;
    const int rows = video_state().rows;
    for (int y = 0; y < rows; ++y) {
        bool dirty = s.repaint_all;
        each_window([&](Window* w) { dirty |= mark(w, y); });
        if (!dirty) continue;
        compose_row(y);
        row_out(y, 0, video_state().cols);
    }
    clean_up();
    s.repaint_all = false;
    if (s.cursor_row >= 0) {
        set_cursor(s.cursor_row, s.cursor_col);
        s.cursor_row = s.cursor_col = -1;
    }
    plat::screen_device().flush();
}

void repaint_w() {
    WinState& s = win_state();
    if (!s.initialised) return;
    cursor_shape(CUR_HIDDEN);
    each_window([](Window* w) {
        if (w->state & W_DEAD) {
            w->row = NOWHERE;
        } else {
            w->state |= W_NEW;
            w->saved_row = 0;
        }
    });
    std::fill(s.old_image.begin(), s.old_image.end(), Cell{0, 0});
    s.repaint_all = true;
    plat::screen_device().touch();
    cursor_shape(video_state().reset_cursor_state);
}

void fixup_w() {
    for (Window* w = win_state().root; w; w = w->next) {
        if (!(w->state & W_DEAD)) continue;
        for (Window* c = w->children; c; c = c->next) {
            if (c->state & W_NEW) {
                std::fputs("\r\nNeeded to fix up windows\r\n", stderr);
                c->state = 0;
                c->row = NOWHERE;
            } else {
                c->state |= W_DEAD;
            }
        }
    }
}
