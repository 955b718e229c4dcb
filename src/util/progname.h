// The program name: the base name of the running executable, upper-cased,
// at most 8 characters ("KORAL", "KOR_LST"), shown in the usage text and the
// shell prompt.
#pragma once

// Fills the program name buffer of the util state from plat::exe_path():
// the file-name part without directory and extension, upper-cased, cut to
// 8 characters. When no path is known the name is "NOT_DOS_" (the first 8
// characters of "NOT_DOS_3"). Returns the buffer.
const char* init_prog_name();

// The program name buffer: "" until init_prog_name has run.
const char* prog_name();
