// The screen, mouse and record-file steps around starting another program
// or a command: the only place where chaining and the command runner reach
// the window system, the mouse and the record files.
#pragma once

// Before chain: close every record file, hide the mouse pointer and drop
// every mouse hot spot.
void chain_release();
// chain's end of the window system: for a program end, the mouse driver off
// and the screen cleared; before another program, the screen kept as it is.
void chain_end_screen(bool clear);
// Before a command: pointer hidden, the screen reset (refresh, clear,
// normal cursor at the top left, terminal back in line mode).
void shell_leave_screen();
// Around an interactive shell: the mouse driver off before, detected again
// after.
void shell_mouse_off();
void shell_mouse_on();
// After a command: the whole screen redrawn, pointer shown.
void shell_return_screen();
