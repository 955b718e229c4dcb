// Plain-text output of the batch phase: progress lines on standard output,
// messages on standard error, both flushed at once so that they show in the
// order written.
#pragma once

void say_out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say_err(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#include <string>

// Text from a file or a directory (table, field and file names, paths) as it
// may reach the terminal: every control byte (below 0x20, and 0x7F) shown
// as "?", so that no name can move the cursor or send escape sequences.
std::string shown(const std::string& text);
