// Text helpers: upper-casing in place, bounded copies and printf-style
// formatting into a string.
#pragma once

#include <cstdarg>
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

// The printf-style text of the format and its arguments, cut after max
// characters; "" when the format cannot be expanded. The callers' own
// functions that take "..." carry the printf format attribute, so every
// format reaching here has been checked at compile time.
std::string text_vformat(std::size_t max, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));
