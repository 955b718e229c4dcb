// Starting another program in place of the running one.
#pragma once

// At most this many argument pointers: the program name, up to 15
// arguments and the null pointer that ends the list.
constexpr int CHAIN_ARGS = 17;

// chain(program, arguments..., nullptr): closes the record files, drops the
// mouse hot spots, ends the window system and replaces the process by the
// program (found in the current directory, beside the running executable or
// along PATH, any case), with the program name and the arguments as its
// argument vector. A null or empty program name ends the program with exit
// code 0 instead. When the program cannot be started, "Error EXECing" is
// written, one key is waited for and the program ends with exit code 1.
// More than 15 arguments: "var arg overflow in chain()..." and the first 15
// are passed.
[[noreturn]] void chain(const char* program, ...);
