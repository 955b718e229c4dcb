// The record-file, mouse and screen steps around chaining.
#include "records/chain_screen.h"

#include "records/recfile.h"
#include "screen/mouse.h"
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
