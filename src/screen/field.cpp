// Input fields: the standard editor, the field runner and the display of a
// field that is not being edited.
//
// The editor keeps a data cursor (dc, the position in the value) and derives
// the cell the cursor stands on from it through the picture. In a numeric
// field a "." of the value can be reached in two places: on the picture's
// point (snap, where arrow keys put the cursor) or on the first free integer
// position in front of it (where typing leaves the cursor, so that a digit
// typed there is inserted before the point).
#include "screen/field.h"

#include "screen/draw.h"
#include "screen/helphook.h"
#include "screen/mouse.h"
#include "screen/msgbox.h"
#include "screen/video.h"
#include "screen/window.h"

#include "util/beep.h"
#include "util/datetime.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view value_of(const InputField* f) {
    if (!f->buffer || f->width <= 0) return {};
    return {f->buffer, strnlen(f->buffer, std::size_t(f->width))};
}

bool has_nonzero_digit(std::string_view v) {
    return std::any_of(v.begin(), v.end(), [](char c) { return c >= '1' && c <= '9'; });
}

struct Editor {
    InputField* f;
    FieldState& s;
    int win_row = 0, win_col = 0;  // 0-based screen position of the window
    KeyCode end = 0;               // the key that ends the field; 0 while editing
    bool moved_left = false;

    int len() const { return int(value_of(f).size()); }
    // Characters the value may hold: a negative number keeps one for its "-".
    int room() const { return f->width - (s.numeric && s.negative ? 1 : 0); }
    bool point_at(int d) const { return s.numeric && d >= 0 && d < len() && f->buffer[d] == '.'; }
    int cell(int d, bool snap) const { return pic_cursor_cell(s.parsed, value_of(f), d, snap); }
    int cursor_cell() const { return cell(s.dc, s.snap); }
    // The cell the screen cursor shows: past the last position it stays on it.
    int shown_cell() const {
        int c = cursor_cell();
        return c >= 0 ? c : s.parsed.stops.back();
    }
};

void follow_cursor(Editor& e) {
    FieldState& s = e.s;
    const int c = e.shown_cell();
    const int n = std::max(1, s.cells);
    int& ds = s.display_start;
    if (c < ds) ds = c;
    else if (c >= ds + n) ds = c - n + 1;
    // Moving left keeps one character of context in front of the cursor.
    if (e.moved_left && n >= 2 && ds > 0 && c - ds < 1) ds = std::max(0, c - 1);
    e.moved_left = false;
}

void draw(Editor& e, int colour) {
    FieldState& s = e.s;
    InputField* f = e.f;
    s.display = pic_format(s.parsed, value_of(f), f->width, s.display_form, s.negative);
    const char* from = s.display_start < int(s.display.size()) ? s.display.c_str() + s.display_start : "";
    put_sw(f->row, f->col, colour, s.cells, from);
}

void place_cursor(Editor& e) {
    e.s.cursor_col = e.f->col + e.shown_cell() - e.s.display_start;
    cursor_w(e.f->row, e.s.cursor_col);
}

void set_cursor_kind(bool insert) {
    // A tall shape (shown as a block) in insert mode, the low one otherwise.
    if (insert) cursor_lines(1, 6);
    else cursor_lines(6, 7);
}

void cursor_home(Editor& e) {
    e.s.dc = 0;
    e.s.snap = e.point_at(0);
    e.s.display_start = 0;
}

// Right while a character is under the cursor, positions remain and fewer
// than width - 1 steps were made.
void cursor_end(Editor& e) {
    cursor_home(e);
    const int last = e.room() - 1;
    while (e.s.dc < e.len() && e.s.dc < last && e.cell(e.s.dc + 1, e.point_at(e.s.dc + 1)) >= 0) {
        ++e.s.dc;
        e.s.snap = e.point_at(e.s.dc);
    }
}

void delete_char(Editor& e) {
    const int n = e.len();
    char* b = e.f->buffer;
    if (e.s.dc < n) {
        std::memmove(b + e.s.dc, b + e.s.dc + 1, std::size_t(n - e.s.dc - 1));
        b[n - 1] = '\0';
    }
    e.s.snap = false;
}

void move_left(Editor& e) {
    --e.s.dc;
    e.s.snap = e.point_at(e.s.dc);
    e.moved_left = true;
}

// Stores an accepted character at the data cursor.
void store(Editor& e, int c) {
    FieldState& s = e.s;
    InputField* f = e.f;
    const int n = e.len(), r = e.room();
    const bool on_point = s.dc < n && f->buffer[s.dc] == '.';
    // A "." typed onto the value's "." replaces it; a digit typed onto it
    // goes in front of it.
    const bool shift = (s.insert && n < r && !(c == '.' && on_point)) || (s.numeric && on_point && c != '.');
    if (shift) {
        if (n >= r) {
            beep();
            return;
        }
        std::memmove(f->buffer + s.dc + 1, f->buffer + s.dc, std::size_t(n - s.dc));
        f->buffer[n + 1] = '\0';
    }
    if (s.dc >= r) {
        beep();
        return;
    }
    f->buffer[s.dc] = char(c);
    bool moved = false;
    if (s.dc < r - 1) {
        ++s.dc;
        moved = true;
    }
    s.snap = false;
    if ((!moved || e.cursor_cell() < 0) && !(f->options & FO_STAY_END)) s.auto_exit = true;
}

// A typed character, checked against the picture cell it lands on (the
// cursor's unless given).
void typed(Editor& e, int key, int cell = -2) {
    FieldState& s = e.s;
    InputField* f = e.f;
    if (cell == -2) cell = e.cursor_cell();
    const bool has_point = value_of(f).find('.') != std::string_view::npos;
    int c;
    if (cell >= 0) {
        c = pic_accept(s.parsed.cells[cell].ch, f->type, key, has_point);
        if (c < 0) {
            beep();
            return;
        }
    } else if (f->options & FO_EXIT_END) {
        s.auto_exit = true;
        return;
    } else if (f->options & FO_STAY_END) {
        // Past the last position: the key replaces the last character.
        const bool stepped = s.dc > 0;
        if (stepped) --s.dc;
        s.snap = false;
        const int back = e.cursor_cell();
        c = back >= 0 ? pic_accept(s.parsed.cells[back].ch, f->type, key, has_point) : -1;
        if (c < 0) {
            msg_box("Invalid data entry - Please retry");
            if (stepped) ++s.dc;
            return;
        }
    } else {
        e.end = Enter;
        return;
    }
    store(e, c);
}

void typed_point(Editor& e) {
    FieldState& s = e.s;
    const int cur = e.cursor_cell();
    const int pt = s.parsed.point >= 0 ? s.parsed.stops[s.parsed.point] : -1;
    if (pt >= 0 && cur >= 0 && cur < pt) {
        // Jump to the point: onto the value's "." when it has one, else to
        // the end of the value so that the "." follows its digits.
        std::size_t d = value_of(e.f).find('.');
        if (d != std::string_view::npos) {
            s.dc = int(d);
            s.snap = true;
        } else {
            s.dc = e.len();
            s.snap = false;
        }
        typed(e, '.', pt);
        return;
    }
    typed(e, '.');
}

void toggle_sign(Editor& e) {
    FieldState& s = e.s;
    if (s.negative) {
        s.negative = false;
        return;
    }
    if (e.len() >= e.f->width) {  // no room left for the "-"
        beep();
        return;
    }
    s.negative = true;
    s.dc = std::min(s.dc, e.room() - 1);
}

// A press inside the field puts the cursor on the clicked cell, never
// beyond the end of the value.
void click_to(Editor& e, int screen_col) {
    FieldState& s = e.s;
    const int clicked = screen_col - (e.win_col + e.f->col) + s.display_start;
    if (clicked < s.display_start || clicked >= s.display_start + s.cells) return;
    const int last = std::min(e.len(), e.room() - 1);
    int best = 0;
    bool best_snap = e.point_at(0);
    for (int d = 0; d <= last; ++d) {
        for (bool snap : {false, true}) {
            if (snap && !e.point_at(d)) continue;
            const int c = e.cell(d, snap);
            if (c >= 0 && c <= clicked) {
                best = d;
                best_snap = snap;
            }
        }
    }
    s.dc = best;
    s.snap = best_snap;
}

void mouse_key(Editor& e, KeyCode k) {
    MouseState& m = mouse_state();
    int v = -1;
    if (m.row == screen_rows()) {  // the key bar: a release pushes its key
        hot_hit(&v, k);
        return;
    }
    if (hot_hit(&v, M_Press)) {
        if (k == M_Press && m.row == e.win_row + e.f->row) click_to(e, m.col);
        return;
    }
    e.end = k;  // no spot under the pointer: the form moves to the clicked field
}

void handle_key(Editor& e, KeyCode k) {
    FieldState& s = e.s;
    InputField* f = e.f;
    switch (k) {
    case '-':
        if (s.numeric && s.sign_toggle) toggle_sign(e);
        else typed(e, k);
        return;
    case '.':
        if (s.numeric) typed_point(e);
        else typed(e, k);
        return;
    case Bs:
        if (s.dc == 0) {
            e.end = Bs;
            return;
        }
        move_left(e);
        delete_char(e);
        return;
    case Del:
        delete_char(e);
        return;
    case Left:
        if (s.dc == 0) e.end = Left;
        else move_left(e);
        return;
    case Right:
        if (s.dc >= e.len()) {
            e.end = Right;
        } else if (e.point_at(s.dc) && !s.snap && e.cell(s.dc, true) != e.cursor_cell()) {
            s.snap = true;  // from the free integer position onto the point
        } else if (s.dc >= e.room() - 1 || e.cell(s.dc + 1, e.point_at(s.dc + 1)) < 0) {
            e.end = Right;
        } else {
            ++s.dc;
            s.snap = e.point_at(s.dc);
        }
        return;
    case Ins:
        s.insert = !s.insert;
        set_cursor_kind(s.insert);
        return;
    case Home:
        if ((f->options & FO_HOME_END) || s.numeric) e.end = Home;
        else cursor_home(e);
        return;
    case End:
        if ((f->options & FO_HOME_END) || s.numeric) e.end = End;
        else cursor_end(e);
        return;
    case F1:
        call_help(f->help);
        return;
    case M_Press:
        if (mouse_in_w()) mouse_key(e, k);
        return;
    case M_Release:
        mouse_key(e, k);
        return;
    default:
        if (k > 256) {
            s.display_form = true;
            e.end = k;
        } else {
            typed(e, k);
        }
        return;
    }
}

}  // namespace

FieldState& field_state() {
    static FieldState s;
    return s;
}
void field_reset() { field_state() = FieldState{}; }

KeyCode last_key() { return field_state().last_key; }
void set_last_key(KeyCode key) { field_state().last_key = key; }

KeyCode edit_field(InputField* f) {
    FieldState& s = field_state();
    const char* own = f->picture ? f->picture : "";
    s.pic = pic_extend(own, f->width, f->type);
    s.parsed = pic_parse(s.pic, f->type);
    if (s.parsed.stops.empty() || !f->buffer || f->width <= 0) return s.last_key;

    s.cells = pic_cells(own);
    s.numeric = f->type == IT_NUM;
    s.negative = s.display_form = s.auto_exit = false;
    s.sign_toggle = s.parsed.sign_toggle;
    s.display_start = 0;

    // The value NUL-padded within its width + 1 bytes.
    const std::size_t n0 = value_of(f).size();
    std::memset(f->buffer + n0, 0, std::size_t(f->width) + 1 - n0);
    if (s.numeric) {
        std::string v = num_prepare(value_of(f), own, s.negative);
        std::memset(f->buffer, 0, std::size_t(f->width) + 1);
        std::memcpy(f->buffer, v.data(), std::min(v.size(), std::size_t(f->width)));
    }

    cursor_shape(CUR_INSERT);
    set_cursor_kind(s.insert);

    Editor e{f, s};
    int ww = 0, wh = 0;
    window_info(&e.win_row, &e.win_col, &ww, &wh);
    const int srow = e.win_row + f->row, scol = e.win_col + f->col;
    hot_add(srow, scol, srow, scol + s.cells - 1, 0, 0, "INPUT");

    if (own[0] == '.') cursor_end(e);
    else cursor_home(e);

    while (!e.end && !s.auto_exit) {
        follow_cursor(e);
        draw(e, f->edit_colour);
        place_cursor(e);
        f->position = s.dc;
        handle_key(e, getkey());
    }

    const KeyCode key = s.auto_exit ? Enter : e.end;
    if (s.numeric && value_of(f).empty()) std::strcpy(f->buffer, "0");
    s.display_start = 0;
    s.display_form = true;
    draw(e, f->display_colour);
    if (s.numeric && s.negative && has_nonzero_digit(value_of(f))) {
        const std::size_t n = value_of(f).size();  // at most width - 1: room() kept one
        std::memmove(f->buffer + 1, f->buffer, n);
        f->buffer[0] = '-';
        f->buffer[n + 1] = '\0';
    }
    hot_remove(0, 0, "INPUT");
    cursor_shape(CUR_HIDDEN);
    f->position = s.dc;
    s.last_key = key;
    return key;
}

KeyCode run_field(InputField* f, const KeyCode* exits) {
    FieldState& s = field_state();
    if (f->buffer && f->width > 0) {
        const std::size_t n = value_of(f).size();
        std::memset(f->buffer + n, 0, std::size_t(f->width) + 1 - n);
    }
    if (f->pre && !f->pre(f)) {
        s.last_key = Esc;
        return Esc;
    }
    // The undo copy: Esc brings back the value the field had at entry,
    // also when that value was empty.
    s.undo.assign(value_of(f));

    auto accepted = [f] { return !f->validator || f->validator(f); };
    auto is_exit = [exits](KeyCode k) {
        for (const KeyCode* p = exits; p && *p; ++p)
            if (*p == k) return true;
        return false;
    };
    KeyCode key = s.last_key;
    for (;;) {
        if (f->editor) key = s.last_key = f->editor(f);
        bool stop;
        if (key == Esc) {
            if (f->buffer && f->width > 0) {
                std::memset(f->buffer, 0, std::size_t(f->width));
                std::memcpy(f->buffer, s.undo.data(), std::min(s.undo.size(), std::size_t(f->width)));
                // The screen shows the value the field holds again.
                if (f->editor) show_field(f, f->display_colour);
            }
            stop = true;
        } else if (key == Enter || key == M_Press || key == M_Release || is_exit(key)) {
            stop = accepted();
        } else {
            stop = s.auto_exit;
        }
        // Without an editor nothing can change the outcome of another pass.
        if (stop || !f->editor) break;
    }
    if (key != Esc && f->post) f->post(f);
    s.last_key = key;
    return key;
}

std::string field_text(const InputField* f) {
    const char* own = f->picture ? f->picture : "";
    Picture p = pic_parse(own, f->type);
    bool negative = false;
    std::string v(value_of(f));
    if (f->type == IT_NUM) v = num_prepare(v, own, negative);
    return pic_format(p, v, f->width, true, negative);
}

void show_field(const InputField* f, int colour) {
    const char* own = f->picture ? f->picture : "";
    put_sw(f->row, f->col, colour, pic_cells(own), field_text(f).c_str());
}

namespace {
void count_date_message(const char* text) {
    FieldState& s = field_state();
    ++s.date_messages;
    if (s.date_forward) s.date_forward(text);
    else msg_box("%s", text);
}
}  // namespace

int date_field_valid(InputField* f) {
    std::string v(value_of(f));
    if (v.empty()) return 1;
    // The pattern is the picture's positions: literals are not in the text.
    Picture p = pic_parse(f->picture ? f->picture : "", f->type);
    std::string pattern;
    for (int i : p.stops) pattern += p.cells[i].ch;

    DateTimeState& d = datetime_state();
    FieldState& s = field_state();
    s.date_forward = d.message_hook;
    s.date_messages = 0;
    d.message_hook = count_date_message;
    const DateTime t = dt_parse(v, pattern);
    d.message_hook = s.date_forward;
    return t != 0 && s.date_messages == 0;
}
