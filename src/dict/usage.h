// The usage screen of the dictionary program, shown for "-h", "/h", "-?"
// and at every normal end of the program.
#pragma once

// Build date shown in the usage text.
inline constexpr const char* KORAL_COMPILED = "Jun 04 1992";

// Clears the screen (terminals only) and writes the usage text with the
// program name to standard output.
void show_usage();
