// The fatal exit: internal failures end the program with a message.
#pragma once

// Restores the terminal through the exit hook (once; the hook is cleared
// before it runs, so a failure inside it cannot loop), writes the formatted
// message and "\n" to standard error, flushes it and ends the program with
// exit code 1. User data goes through "%s", never into the format.
[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Runs the exit hook of the util state once, if one is installed. Used by
// every exit path that leaves the program abnormally.
void run_exit_hook();
