// The screen, mouse and record-file steps around chaining and commands.
#include "util/chain_screen.h"

#include "records/recfile.h"

void chain_release() {
    closeall_f();
}

void chain_end_screen(bool) {}

void shell_leave_screen() {}

void shell_mouse_off() {}

void shell_mouse_on() {}

void shell_return_screen() {}
