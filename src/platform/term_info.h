// The terminal's terminfo description through ncursesw: set up, read
// capabilities, fill in parameters. Kept apart because the terminfo header
// defines a macro for every capability name. Internal to the Linux layer.
#pragma once

#include <string>

namespace plat {

// The description of $TERM, or of the nearest known type its name falls
// back to (the name cut at its last "-", repeatedly); the name used goes
// to used. False when none is known or TERM is not set.
bool ti_setup(int fd, std::string& used);
void ti_release();
std::string ti_string(const char* name);   // "" when the terminal lacks it
int ti_number(const char* name);           // -1 when absent
bool ti_flag(const char* name);
// The bytes a capability string sends: its padding marks ("$<5>") done
// by the terminfo output routine (pad characters or nothing, as the
// terminal's description and speed ask), never sent as text.
std::string ti_output(const std::string& cap);
// A parameterised capability filled in, and its padding done.
std::string ti_param(const std::string& cap, int a);
std::string ti_param(const std::string& cap, int a, int b);

}  // namespace plat
