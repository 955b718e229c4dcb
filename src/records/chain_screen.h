// The record-file, mouse and screen steps around starting another program
// in place of the running one.
#pragma once

// Before chain: close every record file, hide the mouse pointer and drop
// every mouse hot spot.
void chain_release();
// chain's end of the window system: for a program end, the mouse driver off
// and the screen cleared; before another program, the screen kept as it is.
void chain_end_screen(bool clear);
