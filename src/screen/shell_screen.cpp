// The screen and mouse steps around commands and interactive shells.
#include "screen/shell_screen.h"

#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"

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
