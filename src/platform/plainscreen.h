// Clearing the text screen in the plain-text phase (before any window exists).
#pragma once

namespace plat {

// Clears the screen and homes the cursor when standard output is a terminal;
// otherwise writes nothing, so that redirected output holds no escape
// sequences.
void clear_plain_screen();
// Lines of the terminal on standard output; 25 when it is not a terminal.
int plain_screen_lines();

}  // namespace plat
