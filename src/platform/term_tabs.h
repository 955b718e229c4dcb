// The screen's column stops as the terminal's tab stops: a tab then reaches
// the next field of a row in one byte. The stops are set at the first update
// after they are given (and again after the terminal was left or resized),
// and the terminal's initial stops are put back when full-screen mode ends.
// Internal to the Linux layer.
#pragma once

#include "platform/term_state.h"

#include <string>

namespace plat {

// Whether tabs may be used: the terminal has the strings and the tty passes
// tabs through (it does not expand them into spaces).
bool term_tabs_usable(const TermState& t);
// The device's column_stops.
void term_column_stops(const int* cols, int count);
// Adds to the update the bytes that give the terminal the stops wanted, if
// it does not have them yet; true when its stops changed.
bool term_send_stops(TermState& t);
// The bytes that put back the terminal's initial stops ("" when they were
// not changed); the cursor stays where it is when the terminal can save it.
std::string term_initial_stops_bytes(const TermState& t);

}  // namespace plat
