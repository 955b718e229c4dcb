// The start-up of the dictionary program: command line, interactive phase,
// usage screen.
#pragma once

// Runs the program on its arguments; returns the exit code.
int koral_run(int argc, const char* const* argv);
