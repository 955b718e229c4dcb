// The help window's "Choices" menu, and moving and resizing the window.
#include "help/help.h"
#include "help/help_user.h"

#include "help/help_edit.h"
#include "screen/choice.h"
#include "screen/draw.h"
#include "screen/keybar.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/msgbox.h"
#include "screen/video.h"

#include <algorithm>

namespace {

// Runs a small menu over the help window and lets keys or the mouse change the window's size and
// place. popup holds a write lock on the message while the menu is up and goes back to a read lock
// when the menu ends. resize_help and move_help change the window in the shared help state step by
// step, so the menu box is deleted before popup calls them and opened again at the new place.
enum { RESIZE, MOVE, EDIT, SETUP, SAVE };

const ChoiceItem g_items[] = {{2, 2, "Resize window"}, {3, 2, "Move window  "}, {4, 2, "Edit text    "},
                              {5, 2, "Change setup "}, {6, 2, "Save setup   "}, {1, 2, nullptr}};

// The help window drawn again at its size and place in the setup.
void redraw_help() {
    // delete_w takes no argument and works on the current window, so the help window has to be
    // selected first.
    select_w(help_window_tag());
    delete_w();
    help_window();
    help_keybar();
    show_help_lines();
    refresh_w();
}

void open_menu(const HelpWindow& w) {
    // The limits keep the whole 7 by 15 box on the screen: with 25 rows and a window top of 20,
    // the box goes to row 18 instead of 21.
    creat_w(std::min(w.top + 1, screen_rows() - 7), std::min(w.left + 2, screen_cols() - 15), 7, 15);
    box_w(BOX_SINGLE, 1);
}

int save_setup() {
    HelpState& s = help_files_state();
    if (!help_update_begin()) {
        msg_box("%s", "Help file is busy: the setup was not saved");
        return 0;
    }
    IndexRec rec = s.rec;
    rec.offset = int32_t(find_header(rec.offset));
    const int ok = write_hdr(rec);
    // The header is written to the text file, so the index is touched after it to stay the newer
    // of the two.
    if (ok) help_touch_index();
    help_update_end();
    return ok;
}

}  // namespace

void popup(HelpWindow& w) {
    const int n = help_files_state().msg;
    // A set that cannot be written (an installed copy) is changed in a
    // copy of the user's own; a message locked by another program is in use
    // until that program lets it go.
    if (help_files_state().read_only && !help_use_user_copy()) return;
    // The lock is taken after the switch to the user's copy, because that switch closes the index
    // on which an earlier lock was held.
    while (!lock_index_file(n, 2))
        if (!ask_yes_no(0, "%s", "Help message in use...\n       Retry?")) return;
    open_menu(w);
    int selected = EDIT;
    for (bool more = true; more;) {
        const int r = run_choices(g_items, selected, -1);
        switch (r) {
        case RESIZE:
            delete_w();
            resize_help();
            open_menu(w);
            selected = MOVE;
            break;
        case MOVE:
            delete_w();
            move_help();
            open_menu(w);
            selected = RESIZE;
            break;
        case EDIT:
            delete_w();
            invoke_editor();
            return;   // the text is shown anew by the caller
        case SETUP:
            help_setup(w);
            selected = SAVE;
            break;
        case SAVE:
            save_setup();
            more = false;
            break;
        default:
            more = false;
            break;
        }
    }
    delete_w();
    if (!lock_index_file(n, 0)) msg_box("%s", "popup(): free of write lock on index failed");
    if (!lock_index_file(n, 1)) msg_box("%s", "popup(): read lock on index failed");
}

void resize_help() {
    HelpWindow& w = help_files_state().win;
    const int old_h = w.height, old_w = w.width;
    select_w(help_window_tag());
    keybar({{Up, ","}, {Down, ","}, {Left, ","}, {Right, "Resize"}, {Enter, "Accept"}, {Esc, "Exit"}});
    for (;;) {
        int h = w.height, wd = w.width;
        const KeyCode k = getkey();
        switch (k) {
        case Left: --wd; break;
        case Right: ++wd; break;
        case Up: --h; break;
        case Down: ++h; break;
        case M_Press: case M_Release: {
            const MouseState& m = mouse_state();
            // Both edges count: with top 5, a click on row 14 gives a height of 10.
            h = m.row - w.top + 1;
            wd = m.col - w.left + 1;
            break;
        }
        case Enter:
            return;
        case Esc:
            // Earlier keys have already changed the window, so the old size must be put back and
            // drawn; Enter can simply return.
            w.height = int16_t(old_h);
            w.width = int16_t(old_w);
            redraw_help();
            return;
        default:
            continue;
        }
        // With 25 rows and top 5 the height ends at 20, which leaves the last row free. std::max
        // keeps the upper limit from falling below the lower one, as std::clamp requires.
        h = std::clamp(h, 4, std::max(4, screen_rows() - w.top));
        wd = std::clamp(wd, 10, std::max(10, screen_cols() - w.left + 1));
        if (h != w.height || wd != w.width) {
            w.height = int16_t(h);
            w.width = int16_t(wd);
            redraw_help();
            // redraw_help has put up the help window's own key bar, so this one is set again.
            keybar({{Up, ","}, {Down, ","}, {Left, ","}, {Right, "Resize"}, {Enter, "Accept"}, {Esc, "Exit"}});
        }
        if (k == M_Release) return;
    }
}

void move_help() {
    HelpWindow& w = help_files_state().win;
    const int old_top = w.top, old_left = w.left;
    select_w(help_window_tag());
    keybar({{Up, ","}, {Down, ","}, {Left, ","}, {Right, "Move"}, {Enter, "Accept"}, {Esc, "Exit"}});
    for (;;) {
        int top = w.top, left = w.left;
        const KeyCode k = getkey();
        switch (k) {
        case Up: --top; break;
        case Down: ++top; break;
        case Left: --left; break;
        case Right: ++left; break;
        case M_Press: case M_Release: {
            const MouseState& m = mouse_state();
            top = m.row;
            left = m.col;
            break;
        }
        case Enter:
            return;
        case Esc:
            // The old place goes through the common code below, which moves the window back before
            // the loop ends.
            top = old_top;
            left = old_left;
            break;
        default:
            continue;
        }
        top = std::clamp(top, 1, std::max(1, screen_rows() - w.height));
        left = std::clamp(left, 1, std::max(1, screen_cols() - w.width + 1));
        if (top != w.top || left != w.left) {
            // move_w takes distances, so it has to run before w is updated: from top 5 to 8 it
            // gets 3.
            move_w(top - w.top, left - w.left);
            w.top = int16_t(top);
            w.left = int16_t(left);
            show_help_lines();
            refresh_w();
        }
        if (k == Esc || k == M_Release) return;
    }
}
