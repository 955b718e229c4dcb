// The window stack: creating, finding, raising, moving and deleting windows,
// child windows, and the save-row and copy-on-write rules of cell writes.
#include "screen/window.h"

#include "platform/screen_device.h"
#include "util/fatal.h"
#include "util/state.h"
#include "screen/video.h"

#include <cstdio>

// Keeps windows in one linked stack and hands out cell rows of the current window for drawing.
// Operations work on the shared state's current pointer, so a caller creates, selects or raises a
// window first, and init_w must have run before creat_w. A window not yet shown is changed or
// freed in place. A shown one must stay readable as it last appeared, so a move, or a write to a
// second row, goes through detach_w, which leaves the old window in the list marked dead and makes
// a copy current.
WinState& win_state() {
    static WinState s;
    return s;
}

namespace {

void free_window(Window* w) {
    for (Window* c = w->children; c;) {
        Window* next = c->next;
        delete c;
        c = next;
    }
    delete w;
}

Window* top_window() {
    Window* w = win_state().root;
    while (w && w->next) w = w->next;
    return w;
}

// Takes a window out of the list it is in (the stack or its parent's children).
void unlink(Window* w) {
    WinState& s = win_state();
    // A node without a predecessor heads its list, so the pointer to change is its parent's
    // children or the stack's root. The parent field itself stays as it was.
    if (w->prev) w->prev->next = w->next;
    else if (w->parent) w->parent->children = w->next;
    else if (s.root == w) s.root = w->next;
    if (w->next) w->next->prev = w->prev;
    w->next = w->prev = nullptr;
}

void append_top(Window* w) {
    WinState& s = win_state();
    if (!s.root) {
        s.root = w;
        return;
    }
    Window* top = top_window();
    top->next = w;
    w->prev = top;
}

Window* last_child(Window* w) {
    Window* c = w->children;
    while (c && c->next) c = c->next;
    return c;
}

// A new window of the given 0-based position and size, not yet in any list.
Window* make_window(int row0, int col0, int height, int width) {
    Window* w = new Window;
    w->row = row0;
    w->col = col0;
    // Negative sizes become 0, because a negative count cast to size_t would ask for an enormous
    // buffer.
    w->height = height < 0 ? 0 : height;
    w->width = width < 0 ? 0 : width;
    // The extra row is the save row: 25 rows of 80 columns take 26 * 80 = 2080 cells.
    w->cells.assign(static_cast<size_t>(w->height + 1) * w->width, Cell{' ', 1});
    w->state = W_NEW;
    return w;
}

// A copy that will stand in for w: same header and cells, new, no saved row,
// no children and no place in a list yet.
Window* copy_window(const Window* w) {
    Window* c = new Window(*w);
    c->next = c->prev = c->children = nullptr;
    c->state = W_NEW;
    // Being new and without a saved row, the copy can be written freely. Parent and tag are
    // carried over from w, so the caller has to clear the old tag.
    c->saved_row = 0;
    return c;
}

void exit_hook() { plat::screen_device().close(); }

}  // namespace

void win_reset() {
    WinState& s = win_state();
    for (Window* w = s.root; w;) {
        Window* next = w->next;
        free_window(w);
        w = next;
    }
    s = WinState();
}

bool w_initialised() { return win_state().initialised; }
Window* current_w() { return win_state().current; }
bool w_is_new() { return win_state().current && (win_state().current->state & W_NEW); }
void tag_w(const WinTag* tag) {
    if (Window* w = win_state().current) w->tag = tag;
}
const WinTag* get_tag_w() { return win_state().current ? win_state().current->tag : nullptr; }
void set_shadow_default(bool on) {
    WinState& s = win_state();
    s.default_options = on ? (s.default_options | W_OPT_SHADOW) : (s.default_options & ~W_OPT_SHADOW);
}

void init_w(int, int) {
    WinState& s = win_state();
    if (s.initialised) return;
    video_init();
    // Must be set before creat_w below, which ends the program while the flag is off.
    s.initialised = true;
    const int cols = video_state().cols;
    s.old_image.assign(cols, Cell{0, 0});
    s.new_image.assign(cols, Cell{0, 0});
    UtilState& u = util_state();
    u.exit_hook = exit_hook;
    u.refresh_hook = refresh_w;
    creat_w(1, 1, video_state().rows, cols);
}

void end_w(int mode) {
    WinState& s = win_state();
    if (!s.initialised) return;
    refresh_w();
    if (mode == 1) {
        screen_clear();
        cursor_shape(CUR_NORMAL);
        set_cursor(1, 1);
    } else {
        cursor_shape(CUR_NORMAL);
    }
    plat::screen_device().flush();
    plat::screen_device().close();
    UtilState& u = util_state();
    // A hook is cleared only while it still points here, so one installed by other code stays in
    // place.
    if (u.exit_hook == exit_hook) u.exit_hook = nullptr;
    if (u.refresh_hook == refresh_w) u.refresh_hook = nullptr;
    // win_reset restores the built-in defaults, so the shadow choice is carried across it for a
    // later init_w.
    const uint8_t options = s.default_options;
    win_reset();
    s.default_options = options;
}

Window* creat_w(int row, int col, int height, int width) {
    WinState& s = win_state();
    if (!s.initialised) fatal("%s(): Windowing system not initialised", "creat_w");
    Window* w = make_window(row - 1, col - 1, height, width);
    w->kind = W_ORDINARY;
    const bool full = height >= video_state().rows && width >= video_state().cols;
    w->options = full ? (s.default_options & ~W_OPT_SHADOW) : s.default_options;
    append_top(w);
    s.current = w;
    return w;
}

Window* open_w(int row, int col, int height, int width, const WinTag* tag) {
    Window* w = creat_w(row, col, height, width);
    w->tag = tag;
    // The column is stored plus one, the row as it is: col1 11 and row 4 give 0-based column 10,
    // row 4.
    if (tag && (tag->col1 != 0 || tag->row != 0)) {
        w->col = tag->col1 - 1;
        w->row = tag->row;
    }
    return w;
}

Window* find_w(const WinTag* tag) {
    // Untagged windows hold null as well, so a null tag must not be searched for.
    if (!tag) return nullptr;
    for (Window* w = win_state().root; w; w = w->next)
        if (w->tag == tag) return w;
    return nullptr;
}

int select_w(const WinTag* tag) {
    WinState& s = win_state();
    if (!tag) return 0;
    // Tested first because the current window may be a child, which find_w cannot reach: it walks
    // the stack alone.
    if (s.current && s.current->tag == tag) return 1;
    Window* w = find_w(tag);
    if (!w) return 0;
    s.current = w;
    return 1;
}

int raise_w(const WinTag* tag) {
    WinState& s = win_state();
    Window* w = find_w(tag);
    if (!w) return 0;
    if (!w->next) {
        s.current = w;
        return 1;
    }
    if (w == s.root) return select_w(tag);
    Window* top = top_window();
    s.current = w;
    // detach_w acts on the current window, hence the assignment above. Only its copy moves to the
    // top; the dead source stays at the old level. The top pointer remains valid because w had a
    // window above it.
    if (!(w->state & W_NEW)) detach_w();
    Window* c = s.current;
    unlink(c);
    top->next = c;
    c->prev = top;
    return 1;
}

void move_w(int drow, int dcol) {
    WinState& s = win_state();
    if ((drow == 0 && dcol == 0) || !s.current) return;
    // For a shown window the offsets land on the copy, and the dead source keeps the old position.
    detach_w();
    s.current->row += drow;
    s.current->col += dcol;
}

void detach_w() {
    WinState& s = win_state();
    Window* src = s.current;
    if (!src || (src->state & W_NEW)) return;
    Window* copy = copy_window(src);
    src->state = W_DEAD | W_SUPERSEDED;
    src->tag = nullptr;
    // The copy goes directly above its source, in the same list.
    copy->next = src->next;
    if (src->next) src->next->prev = copy;
    src->next = copy;
    copy->prev = src;
    // Only the last child (the key bar) is carried over; the others go.
    if (Window* last = last_child(src)) {
        if (last->state & W_NEW) {
            // unlink finds the list head through last->parent, so it must run before that field is
            // pointed at the copy.
            unlink(last);
            copy->children = last;
            last->parent = copy;
        } else {
            Window* child = copy_window(last);
            child->parent = copy;
            copy->children = child;
            last->tag = nullptr;
            // The copy replaces it: the old one must not be shown again
            // when the copy is deleted before the next refresh.
            last->state = W_DEAD | W_SUPERSEDED;
        }
        for (Window* c = src->children; c;) {
            Window* next = c->next;
            if (c != last) {
                if (c->state & W_NEW) {
                    unlink(c);
                    delete c;
                } else {
                    c->state = W_DEAD | W_SUPERSEDED;
                }
            }
            c = next;
        }
    }
    s.current = copy;
}

void delete_w() {
    WinState& s = win_state();
    Window* w = s.current;
    if (!w) return;
    if (w == s.root) {
        refresh_w();
        std::fprintf(stderr, "\r\n%s(): Trying to delete last window\r\n", "delete_w");
        return;
    }
    w->tag = nullptr;
    // A new window has nothing on the screen and is freed at once; a shown one is only marked, and
    // leaves at the next refresh.
    if (w->state & W_NEW) {
        for (Window* c = w->children; c;) {
            Window* next = c->next;
            if (c->state & W_DEAD) std::fprintf(stderr, "\r\n%s(): NEW parent and old subbies", "delete_w");
            delete c;
            c = next;
        }
        w->children = nullptr;
        // Taken before unlink, which clears prev.
        Window* below = w->prev ? w->prev : w->parent;
        unlink(w);
        delete w;
        s.current = below;
    } else {
        w->state |= W_DEAD;
        for (Window* c = w->children; c;) {
            Window* next = c->next;
            if (c->state & W_NEW) {
                unlink(c);
                delete c;
            } else {
                c->state |= W_DEAD;
            }
            c = next;
        }
    }
    // Down to the first window still alive (a child falls back to its parent).
    while (s.current == nullptr || (s.current->state & W_DEAD)) {
        // Several dead windows may be passed here, since a superseded source sits directly below
        // its copy.
        Window* below = s.current ? (s.current->prev ? s.current->prev : s.current->parent) : nullptr;
        if (!below) fatal("%s(): Out of clean windows", "delete_w");
        s.current = below;
    }
}

void cursor_w(int row, int col) {
    WinState& s = win_state();
    if (!s.current) return;
    // Window positions are 0-based and the arguments 1-based: cell (1, 1) of a window at row 4,
    // column 10 gives 4, 10.
    s.cursor_row = row + s.current->row - 1;
    s.cursor_col = col + s.current->col - 1;
}

void window_info(int* row, int* col, int* width, int* height) {
    const Window* w = win_state().current;
    if (!w) return;
    if (row) *row = w->row;
    if (col) *col = w->col;
    if (width) *width = w->width;
    if (height) *height = w->height;
}

bool child_w(int row, int col, int height, int width) {
    WinState& s = win_state();
    Window* parent = s.current;
    if (!parent) return false;
    if (Window* last = last_child(parent)) {
        s.current = last;
        return false;
    }
    Window* c = make_window(row - 1, col - 1, height, width);
    c->kind = W_KEYBAR;
    c->options = 0;
    c->parent = parent;
    parent->children = c;
    s.current = c;
    return true;
}

void parent_w() {
    WinState& s = win_state();
    if (s.current && s.current->parent) s.current = s.current->parent;
}

Cell* row_for_writing(int n) {
    WinState& s = win_state();
    Window* w = s.current;
    if (!w || n < 1 || n > w->height) return nullptr;
    if (w->state & W_NEW) return w->row_cells(n);
    // Only one old row can be kept. Writing rows 3, 3 and 5 of a shown window saves row 3 in
    // buffer row 0, then finds it already saved, then needs a copy for row 5.
    if (w->saved_row == 0) {
        w->saved_row = n;
        std::copy(w->row_cells(n), w->row_cells(n) + w->width, w->row_cells(0));
        return w->row_cells(n);
    }
    if (w->saved_row == n) return w->row_cells(n);
    detach_w();
    // detach_w has replaced s.current, so w is now the dead source and the pointer must come from
    // the copy.
    return s.current->row_cells(n);
}
