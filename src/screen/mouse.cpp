// The mouse operations of the screens and mouse_poll, which turns button
// changes of the driver into M_Press, M_Release and Esc (right button).
#include "screen/mouse.h"

#include "platform/keys_bios.h"
#include "platform/mouse_driver.h"
#include "screen/window.h"

// Every function here works on this one record, built on first use. Most return at once while
// present is false, so nothing reaches the driver until mouse_init has found buttons.
MouseState& mouse_state() {
    static MouseState s;
    return s;
}

void mouse_reset() { mouse_state() = MouseState(); }

namespace {

// The driver reports pixels, and a text cell counts as 8 by 8 of them, numbered from 1: x = 79
// gives column 79 / 8 + 1 = 10. mouse_goto does the reverse and lands on the first pixel of the
// cell.
void read_pointer(MouseState& m) {
    int x, y, b;
    plat::mdrv_status(x, y, b);
    m.x = x;
    m.y = y;
    m.col = x / 8 + 1;
    m.row = y / 8 + 1;
    m.status = b;
}

}  // namespace

int mouse_init() {
    MouseState& m = mouse_state();
    m.buttons = plat::mdrv_reset();
    m.present = m.buttons != 0;
    m.held = false;
    return m.present ? 1 : 0;
}

void mouse_off() {
    if (!mouse_state().present) return;
    plat::mdrv_hide();
    plat::mdrv_off();
}

void mouse_cursor(int on) {
    if (!mouse_state().present) return;
    if (on) {
        plat::mdrv_show();
        plat::mdrv_text_pointer(0xFFFF, 0x7700);
    } else {
        plat::mdrv_hide();
    }
}

void mouse_goto(int col, int row) {
    MouseState& m = mouse_state();
    if (!m.present) return;
    plat::mdrv_set_pos((col - 1) * 8, (row - 1) * 8);
    m.x = (col - 1) * 8;
    m.y = (row - 1) * 8;
    m.col = col;
    m.row = row;
}

KeyCode mouse_poll() {
    MouseState& m = mouse_state();
    if (!m.present) return 0;
    while (!plat::key_waiting()) {
        // The size change is left pending on purpose: next_key takes it at the top of its loop and
        // repaints before it waits again.
        if (plat::resize_pending()) return 0;
        // Nothing new from the driver: wait for the next input instead of
        // asking again and again.
        if (!plat::mouse_waiting()) {
            plat::input_wait();
            continue;
        }
        read_pointer(m);
        // A right press is only recorded. Its event, Esc, is returned when the button comes up.
        if (m.status & 2) {
            m.held = true;
            m.held_button = 2;
            continue;
        }
        if (m.status & 1) {
            // A left button still down in the same cell gives nothing new, but entering another
            // cell counts as a fresh M_Press, so a drag reports the cells it passes. The held test
            // lets a second click on the same cell through.
            if (m.row == m.press_row && m.col == m.press_col && m.held) continue;
            m.press_row = m.row;
            m.press_col = m.col;
            m.held = true;
            m.held_button = 1;
            return M_Press;
        }
        int count, x, y;
        const int down = plat::mdrv_release_info(m.held_button == 2 ? 1 : 0, count, x, y);
        // Clearing held makes the release count once; later reports with no button down find it
        // false and are passed over.
        if (m.held && (down & 3) == 0) {
            m.held = false;
            return m.held_button == 1 ? M_Release : Esc;
        }
    }
    return 0;
}

int mouse_down() {
    MouseState& m = mouse_state();
    if (!m.present) return 0;
    read_pointer(m);
    if ((m.status & 3) == 0) return 0;
    m.held = true;
    m.held_button = (m.status & 1) ? 1 : 2;
    return 1;
}

KeyCode mouse_wait_up() {
    if (!mouse_state().present) return 0;
    while (true) {
        // Other keys arriving during the wait are read and dropped. An Esc from the keyboard ends
        // it just as a right-button release does.
        const KeyCode k = getkey();
        if (k == M_Release || k == Esc) return k;
    }
}

int mouse_in_w() {
    const MouseState& m = mouse_state();
    const Window* w = current_w();
    if (!m.present || !w) return 0;
    // Subtracting the window's origin gives window cells counted from 1: with w->row 4 and height
    // 3, screen rows 5 to 7 are inside.
    const int r = m.row - w->row, c = m.col - w->col;
    return r >= 1 && r <= w->height && c >= 1 && c <= w->width ? 1 : 0;
}
