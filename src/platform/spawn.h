// Starting other programs: a program file run as a child and waited for,
// the environment handed to it, and a program file run in place of this one.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Runs the program file argv[0] (a path; no search) with the arguments and
// the environment (each "NAME=value") and waits for it. While it runs,
// keyboard interrupts go to it alone. Returns its exit status (128 + the
// signal number when it was killed), or -1 when it could not be started.
int spawn_wait(const std::vector<std::string>& argv, const std::vector<std::string>& envv);

// This process's environment as "NAME=value" strings; with a name, that
// variable is set to the value (replacing any it had).
std::vector<std::string> environment_with(const char* name = nullptr, const std::string& value = {});

// Replaces the process by the program file (a path; no search) with the
// null-terminated argument vector and this process's environment. Returns
// only when the program could not be started.
void exec_program(const std::string& path, const char* const* argv);

}  // namespace plat
