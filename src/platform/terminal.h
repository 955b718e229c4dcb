// The terminal devices: the screen and the keyboard and mouse of the
// terminal, through ncursesw. Also the restoring of the terminal on every
// exit path, and a pseudo-terminal pair for tests and benchmarks.
#pragma once

#include "platform/screen_device.h"

namespace plat {

ScreenDevice& term_screen_device();
InputDevice& term_input_device();

// The terminal the devices use: by default standard input and output when
// both are terminals, else /dev/tty. term_use_fds picks two descriptors
// instead (before the screen device is opened), for tests and benchmarks.
void term_use_fds(int in_fd, int out_fd);

// True when standard input and standard output are both terminals.
bool terminal_attached();

// Restores the terminal (normal mode, mouse reporting off, cursor shown,
// full-screen mode left). Safe to call at any time, and more than once.
void term_restore();

// A pseudo-terminal of the given size: master and slave descriptors, or
// false. The slave is the terminal a program would see.
bool open_pty(int lines, int cols, int& master, int& slave);
void set_pty_size(int fd, int lines, int cols);

}  // namespace plat
