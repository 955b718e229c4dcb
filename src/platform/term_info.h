// The terminal's terminfo description through ncursesw: set up, read
// capabilities, fill in parameters. Kept apart because the terminfo header
// defines a macro for every capability name. Internal to the Linux layer.
#pragma once

#include <string>

namespace plat {

bool ti_setup(int fd);          // the description of $TERM; false when there is none
void ti_release();
std::string ti_string(const char* name);   // "" when the terminal lacks it
int ti_number(const char* name);           // -1 when absent
bool ti_flag(const char* name);
std::string ti_param(const std::string& cap, int a);
std::string ti_param(const std::string& cap, int a, int b);

}  // namespace plat
