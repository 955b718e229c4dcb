// The command runner: a command line or an interactive shell run from a
// full-screen program, coming back to the same screen and directory.
#pragma once

#include <string>
#include <vector>

// run_cmd(text, words..., nullptr). With a non-empty text, runs the command
// line through /bin/sh -c; the further words are handed to it as separate
// arguments ("$@" after the text), never pasted into the line, so that a
// file name cannot change what the line does. With an empty or null text,
// starts an interactive shell ($SHELL, else /bin/sh) with the prompt set to
// show the program name. The current directory is saved and restored and
// the screen is redrawn afterwards. Returns the exit status of the command
// or shell (128 + the signal number when it was killed), or -1 when the
// interpreter could not be started.
int run_cmd(const char* text, ...);
int run_command(const std::string& text, const std::vector<std::string>& words);
