// The kit windows' input fields and pop-up pick lists: a one-line editor
// with horizontal scrolling, F1 opening the field's pick list, and the
// list's own selection loop.
#include <algorithm>
#include <cctype>

#include "dict/kitwin.h"
#include "platform/screen_device.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

// Runs one-line input fields and the pick lists attached to them. kit_get_text and the calls after
// it queue fields, and kit_read edits them in order, writing straight into the callers' strings.
// F1 in a field runs its list through kit_menu_run, which blocks in its own key loop and hands
// back an item number that edit turns into the field's text. Fields and lists are drawn through
// the kit windows, so the drawing helpers switch the current window and then restore it.
constexpr int FIELD_ATTR = 7, LIST_ATTR = 16, LIST_FRAME_ATTR = 64, BAR_ATTR = 7;
const uint8_t SINGLE_FRAME[8] = {0xC4, 0xC4, 0xB3, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};

// The visible part of the field, from its first shown character.
void draw_field(const KitGet& g, int first, int pos) {
    const int was = kit_win_select(g.win);
    std::string shown = g.value->substr(std::min<size_t>(size_t(first), g.value->size()));
    // Cuts a long value to the field and pads a short one with blanks, which wipes characters left
    // from before a deletion.
    shown.resize(size_t(g.display_width), ' ');
    kit_win_attr(FIELD_ATTR);
    kit_win_goto(g.row, g.col);
    kit_win_write(shown);
    // The cursor needs screen coordinates, so the window's inner origin is added; pos - first is
    // the cell within the field.
    if (const KitWin* w = win_at(g.win))
        set_cursor(in_top(*w) + g.row, in_left(*w) + g.col + (pos - first));
    kit_win_select(was);
    plat::screen_device().flush();
}

// Edits one field; returns the key that ended it.
KeyCode edit(KitGet& g) {
    std::string& v = *g.value;
    int pos = static_cast<int>(v.size());
    int first = 0;
    bool insert = true;
    cursor_shape(CUR_INSERT);
    for (;;) {
        // The keys below may move pos one step out of range; it is brought back here before
        // anything uses it.
        pos = std::clamp(pos, 0, static_cast<int>(v.size()));
        if (pos < first) first = pos;
        // Scrolls just far enough to keep the cursor in the last cell: with 55 cells and pos 60,
        // first becomes 6 and the cursor stands in cell 54.
        if (pos >= first + g.display_width) first = pos - g.display_width + 1;
        draw_field(g, first, pos);
        const KeyCode k = getkey();
        switch (k) {
        case Enter: return Enter;
        case Esc:
            // This empties the caller's string itself; the former value is not kept.
            v.clear();
            draw_field(g, 0, 0);
            return Esc;
        case Left: --pos; break;
        case Right: ++pos; break;
        case Home: pos = 0; break;
        case End: pos = static_cast<int>(v.size()); break;
        case Ins:
            insert = !insert;
            cursor_shape(insert ? CUR_INSERT : CUR_NORMAL);
            break;
        case Bs:
            if (pos > 0) v.erase(size_t(--pos), 1);
            break;
        case Del:
            if (pos < static_cast<int>(v.size())) v.erase(size_t(pos), 1);
            break;
        case F1: {
            const int chosen = g.popup >= 0 ? kit_menu_run(g.popup) : -1;
            if (chosen >= 0) {
                // The chosen item replaces the whole value, cut to the field's data width.
                v = win_at(g.popup)->items[size_t(chosen)].substr(0, size_t(g.data_width));
                pos = static_cast<int>(v.size());
            }
            // The list hides the cursor, so the shape for the current mode is set again, also when
            // nothing was chosen.
            cursor_shape(insert ? CUR_INSERT : CUR_NORMAL);
            break;
        }
        default:
            if (k >= 32 && k <= 255) {
                const char c = static_cast<char>(k);
                // Overtyping does not lengthen the value and so works in a full field. At the end
                // of the text it falls through to inserting, which is ignored once data_width is
                // reached.
                if (!insert && pos < static_cast<int>(v.size())) {
                    v[size_t(pos++)] = c;
                } else if (static_cast<int>(v.size()) < g.data_width) {
                    v.insert(size_t(pos++), 1, c);
                }
            }
            break;
        }
    }
}

void draw_list(KitWin& w, int top_item, int bar, int rows) {
    // The window number comes from the address, so w must be the element in wins and not a copy.
    const int was = kit_win_select(static_cast<int>(&w - kitwin_state().wins.data()));
    const int width = kit_win_cols();
    for (int r = 0; r < rows; ++r) {
        const int item = top_item + r;
        std::string text = item < static_cast<int>(w.items.size()) ? " " + w.items[size_t(item)] : "";
        // Padding to the full width makes the bar span the row and wipes longer items after
        // scrolling.
        text.resize(size_t(width), ' ');
        kit_win_attr(item == bar ? BAR_ATTR : LIST_ATTR);
        kit_win_goto(r, 0);
        kit_win_write(text);
    }
    kit_win_select(was);
}

}  // namespace

// Takes its place from the current window's output position, so select and goto come first. The
// string must live until kit_read returns.
int kit_get_text(std::string* value) {
    KitWinState& s = kitwin_state();
    KitGet g;
    g.win = s.current;
    g.row = kit_win_row();
    g.col = kit_win_col();
    g.value = value;
    s.gets.push_back(g);
    return static_cast<int>(s.gets.size()) - 1;
}

void kit_get_width(int data_width, int display_width) {
    KitWinState& s = kitwin_state();
    if (s.gets.empty()) return;
    // At least one cell is kept, as the scrolling in edit counts on a positive display width.
    s.gets.back().data_width = std::max(1, data_width);
    s.gets.back().display_width = std::max(1, display_width);
}

void kit_get_popup(int menu_win) {
    KitWinState& s = kitwin_state();
    if (!s.gets.empty()) s.gets.back().popup = menu_win;
}

KeyCode kit_read() {
    KitWinState& s = kitwin_state();
    KeyCode k = Enter;
    for (KitGet& g : s.gets) {
        k = edit(g);
        // Fields after the one left with Esc are not edited and keep their values.
        if (k == Esc) break;
    }
    // The queued fields hold pointers to callers' strings, so they must not survive into the next
    // dialog.
    s.gets.clear();
    cursor_shape(CUR_HIDDEN);
    return k;
}

void kit_menu_item(int win, const std::string& text) {
    if (KitWin* w = win_at(win)) {
        w->items.push_back(text);
        // Keeps item_keys in step with items; 0 means no hot key until kit_menu_key sets one for
        // the item added last.
        w->item_keys.push_back(0);
    }
}

void kit_menu_key(int win, KeyCode key) {
    if (KitWin* w = win_at(win); w && !w->item_keys.empty()) w->item_keys.back() = key;
}

void kit_menu_popup(int win, int row, int col) {
    if (KitWin* w = win_at(win)) {
        w->popup_row = row;
        w->popup_col = col;
    }
}

namespace {

// A popped-up list: its items, the rows it shows, where it stands on the
// screen, its first shown item and the bar.
struct MenuView {
    int n = 0, rows = 0, top = 0, left = 0, width = 0;
    int bar = 0, first = 0;
};

// The list opens below its place when there is room, else above it.
MenuView place_menu(const KitWin& w) {
    const int lines = plat::screen_device().lines(), cols = plat::screen_device().columns();
    MenuView v;
    v.n = static_cast<int>(w.items.size());
    size_t longest = 0;
    for (const std::string& t : w.items) longest = std::max(longest, t.size());
    v.rows = std::min(v.n, lines - 2);
    v.top = w.popup_row;
    if (v.top + v.rows + 1 >= lines) v.top = std::max(0, lines - v.rows - 2);
    v.width = std::min(static_cast<int>(longest) + 2, cols - 2);
    v.left = std::clamp(w.popup_col, 0, std::max(0, cols - v.width - 2));
    return v;
}

// A click or release on an item moves the bar there; a release chooses it.
bool menu_mouse(MenuView& v, KeyCode k, int& chosen) {
    const MouseState& m = mouse_state();
    const int r = m.row - 1 - (v.top + 1);   // mouse rows are 1-based
    if (m.col - 1 > v.left && m.col - 1 < v.left + v.width + 1 && r >= 0 && r < v.rows && v.first + r < v.n) {
        v.bar = v.first + r;
        if (k == M_Release) {
            chosen = v.bar;
            return true;
        }
    }
    return false;
}

// A hot key moves to the next item that has it; the only such item is
// chosen at once.
bool menu_hot_key(MenuView& v, KeyCode k, const std::vector<KeyCode>& keys, int& chosen) {
    const int up = k < 128 ? std::toupper(k) : k;
    int matches = 0, next = -1;
    for (int i = 1; i <= v.n; ++i) {
        const int item = (v.bar + i) % v.n;
        const KeyCode hk = keys[size_t(item)];
        if (hk == 0 || std::toupper(hk) != up) continue;
        ++matches;
        if (next < 0) next = item;
    }
    if (next >= 0) v.bar = next;
    if (matches == 1) {
        chosen = v.bar;
        return true;
    }
    return false;
}

// One key in the list; true when it ends the list (chosen is then the
// item taken, or stays -1).
bool menu_key(MenuView& v, KeyCode k, const std::vector<KeyCode>& keys, int& chosen) {
    switch (k) {
    case Enter: chosen = v.bar; return true;
    case Esc: return true;
    case Up: v.bar = v.bar == 0 ? v.n - 1 : v.bar - 1; return false;
    case Down: v.bar = v.bar == v.n - 1 ? 0 : v.bar + 1; return false;
    case PgUp: v.bar = std::max(0, v.bar - v.rows); return false;
    case PgDn: v.bar = std::min(v.n - 1, v.bar + v.rows); return false;
    case Home: v.bar = 0; return false;
    case End: v.bar = v.n - 1; return false;
    case M_Press: case M_Release: return menu_mouse(v, k, chosen);
    default: return menu_hot_key(v, k, keys, chosen);
    }
}

}  // namespace

int kit_menu_run(int win) {
    KitWin* w = win_at(win);
    if (!w || w->items.empty()) return -1;
    MenuView v = place_menu(*w);
    const std::vector<KeyCode> keys = w->item_keys;
    const int menu_was = kit_win_select(win);
    // The window is placed anew each time it pops up; its items stay.
    w->top = v.top;
    w->left = v.left;
    w->bottom = v.top + v.rows + 1;
    w->right = v.left + v.width + 1;
    w->chars.clear();
    w->attr = LIST_ATTR;
    kit_win_border(SINGLE_FRAME, LIST_FRAME_ATTR);
    kit_win_activate(win);
    cursor_shape(CUR_HIDDEN);
    int chosen = -1;
    for (bool done = false; !done;) {
        if (v.bar < v.first) v.first = v.bar;
        if (v.bar >= v.first + v.rows) v.first = v.bar - v.rows + 1;
        draw_list(*win_at(win), v.first, v.bar, v.rows);
        plat::screen_device().flush();
        done = menu_key(v, getkey(), keys, chosen);
    }
    // Hidden again; the list stays defined for the next F1.
    w = win_at(win);
    w->shown = false;
    kit_win_select(menu_was);
    repaint_w();
    refresh_w();
    kit_win_redraw();
    return chosen;
}
