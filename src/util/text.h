// Text helpers: upper-casing in place and bounded copies.
#pragma once

#include <cstddef>
#include <string>

// Every lower-case letter a-z becomes upper case; other bytes (code page 437
// letters included) stay. Returns text.
char* str_upper(char* text);
std::string& str_upper(std::string& text);

// Copies at most n characters of src into dest and fills the rest of the n
// bytes with 0; a null src gives n zero bytes. Like strncpy, dest holds no
// terminator when src has n characters or more.
char* copy_bounded(char* dest, const char* src, std::size_t n);
