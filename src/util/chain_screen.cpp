// The screen, mouse and record-file steps around chaining and commands.
#include "util/chain_screen.h"

#include "records/recfile.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"

void chain_release() {
    closeall_f();
    mouse_cursor(0);
    hot_drop(0);
}

// Ending the window system also gives the terminal back as it was (line
// mode, mouse reporting off), for the other program or the message of a
// failed start.
void chain_end_screen(bool clear) {
    if (clear) {
        mouse_off();
        end_w(1);
    } else {
        end_w(0);
    }
}

void shell_leave_screen() {
    mouse_cursor(0);
    if (w_initialised()) screen_reset();
}

void shell_mouse_off() {
    mouse_cursor(0);
    mouse_off();
}

void shell_mouse_on() { mouse_init(); }

void shell_return_screen() {
    if (w_initialised()) repaint_w();
    mouse_cursor(1);
}
