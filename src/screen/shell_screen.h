// The screen and mouse steps around a command or an interactive shell run
// from a full-screen program.
#pragma once

// Before a command: pointer hidden, the screen reset (refresh, clear,
// normal cursor at the top left, terminal back in line mode).
void shell_leave_screen();
// Around an interactive shell: the mouse driver off before, detected again
// after.
void shell_mouse_off();
void shell_mouse_on();
// After a command: the whole screen redrawn, pointer shown.
void shell_return_screen();
