// The help window: opening it on the screen, drawing the text with its
// highlights and tabs, and the key loop that scrolls it.
#include "help/help.h"

#include "screen/draw.h"
#include "screen/keybar.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/video.h"

#include <algorithm>

namespace {

// Only the address of this tag counts: it marks the help window so that select_w can find it among
// the others.
const WinTag g_help_tag{};

int last_top(const HelpWindow& w) {
    const int rows = w.height - 2, lines = help_files_state().line_count;
    // Two rows of the height belong to the frame. With 30 lines and height 12 there are 10 text
    // rows and the last top line is 21; a text that fits gives 1.
    return lines > rows ? lines - rows + 1 : 1;
}

}  // namespace

const WinTag* help_window_tag() { return &g_help_tag; }

// Brings a setup into the ranges the drawing code relies on: a tab outside 1 to 8 becomes 4,
// attributes keep their low four bits, and 255 is let through as the style for no box. The least
// size, 4 by 10, is also the limit in resize_help().
void help_sane(HelpWindow& w) {
    if (w.tab < 1 || w.tab > 8) w.tab = 4;
    if ((w.box_style < BOX_SINGLE || w.box_style > BOX_BLANK) && w.box_style != 255) w.box_style = BOX_SINGLE;
    w.box_attr &= 15;
    w.disp_attr &= 15;
    w.height = std::max<int16_t>(w.height, 4);
    w.width = std::max<int16_t>(w.width, 10);
}

void help_window() {
    HelpWindow& w = help_files_state().win;
    const int rows = screen_rows(), cols = screen_cols();
    help_sane(w);
    if (w.top < 1) w.top = 1;
    if (w.left < 1) w.left = 1;
    // Moves the window up first and cuts its height only if that is not enough. With 25 rows, top
    // 20 and height 12 become top 13; height 30 ends as top 1 and height 24. The result is stored
    // in the setup, from which moving and resizing start.
    if (rows - w.top < w.height) {
        w.top = int16_t(std::max(rows - w.height, 1));
        if (rows - w.top < w.height) w.height = int16_t(rows - w.top);
    }
    if (cols - w.left < w.width) {
        w.left = int16_t(std::max(cols - w.width + 1, 1));
        if (cols - w.left < w.width - 1) w.width = int16_t(cols - w.left);
    }
    creat_w(w.top, w.left, w.height, w.width);
    tag_w(&g_help_tag);
    if (w.box_style != 255) box_w(w.box_style, w.box_attr);
    cursor_w(1, 1);
}

void help_line_out(int row, int col, int normal, int high, int cells, const std::string& text, int tab) {
    if (tab < 1) tab = 1;
    int attr = normal, cell = 0;   // cells used so far; the next one is cell + 1
    for (std::size_t i = 0; i < text.size() && cell < cells; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '^') {
            // The mark switches between the two attributes and takes no cell itself.
            attr = attr == normal ? high : normal;
        } else if (c == '\t') {
            // Writes at least one blank, then goes on to the next stop. With tab 4 a tab at the
            // start fills cells 0 to 2 and the next character lands in cell 3; the stop after that
            // is cell 7.
            do put_c(row, col + cell++, attr, ' ');
            while (cell < cells && (cell + 1) % tab != 0);
        } else {
            put_c(row, col + cell++, attr, c);
        }
    }
    // Blanks the rest of the row, so nothing of a longer line drawn before remains.
    if (cell < cells) fill_h(row, col + cell, attr, cells - cell, ' ');
}

void show_help_lines() {
    const HelpWindow& w = help_files_state().win;
    HelpView& v = help_view_state();
    const int cells = w.width - 2;
    for (int r = 2; r <= w.height - 1; ++r) {
        // Row 1 is the frame, so row 2 shows top_line itself.
        std::string line = help_line(v.top_line + r - 2);
        line.erase(0, std::min<std::size_t>(line.size(), std::size_t(v.hoff)));
        help_line_out(r, 2, w.disp_attr, w.box_attr, cells, line, w.tab);
    }
    if (v.end_flag) {
        help_line_out(w.height - 1, 2, w.disp_attr, w.box_attr, cells, "*** End of Help ***", w.tab);
        // The mark is asked for anew before each drawing that needs it, so scrolling away from the
        // end removes it.
        v.end_flag = false;
    }
}

void help_keybar() { keybar({{PgUp, ","}, {PgDn, "Scroll"}, {F2, "Choices"}, {Esc, "Exit"}}); }

void scroll_help() {
    HelpState& s = help_files_state();
    HelpView& v = help_view_state();
    int L = last_top(s.win);
    int H = std::max(0, screen_cols() - s.win.width);
    help_window();
    v.top_line = 1;
    v.hoff = 0;
    hot_raise();
    const int level = hot_level();
    help_keybar();
    show_help_lines();
    for (;;) {
        const KeyCode k = getkey();
        switch (k) {
        case Enter: case Down: v.top_line = std::min(v.top_line + 1, L); break;
        case Up: v.top_line = std::max(v.top_line - 1, 1); break;
        case Right: v.hoff = std::min(v.hoff + 1, H); break;
        case Left: v.hoff = std::max(v.hoff - 1, 0); break;
        case Home: v.top_line = 1; v.hoff = 0; break;
        case End: v.top_line = L; v.hoff = 0; break;
        // A page is one line less than the text rows, so one line stays in view: height 12 shows
        // 10 lines and moves by 9.
        case PgDn: v.top_line = std::min(v.top_line + (s.win.height - 3), L); break;
        case PgUp: v.top_line = std::max(v.top_line - (s.win.height - 3), 1); break;
        case F2:
            popup(s.win);
            select_w(&g_help_tag);
            help_keybar();
            // The menu may have changed the window's size or the text, so both limits are worked
            // out again and the position is drawn back inside them.
            L = last_top(s.win);
            H = std::max(0, screen_cols() - s.win.width);
            v.top_line = std::min(v.top_line, L);
            v.hoff = std::min(v.hoff, H);
            if (s.win.box_style != 255) box_w(s.win.box_style, s.win.box_attr);
            break;
        case M_Press: case M_Release: {
            int value = 0;
            hot_hit(&value, k);
            // Mouse events leave the view as it is, so the redraw below is skipped.
            continue;
        }
        case Esc:
            select_w(&g_help_tag);
            delete_w();
            hot_drop(level);
            hot_lower();
            return;
        default:
            continue;
        }
        // When the text fits, L is 1, so the end mark appears after the first key that is handled,
        // not on the first drawing.
        if (v.top_line == L) v.end_flag = true;
        show_help_lines();
    }
}
