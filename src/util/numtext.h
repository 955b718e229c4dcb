// Numbers as text: integers cut to a width, the decimals of a picture, and
// floating-point values written to a width and a number of decimals.
#pragma once

#include <cstdint>
#include <string>

// The value written with "%ld", cut to its first n characters.
std::string int_to_text(int32_t value, std::size_t n);

// The number of "z", "Z" and "9" characters from the first "." of the
// picture to its end; 0 when the picture holds no "." (or is null).
int pic_decimals(const char* picture);

// The value as text of at most width characters with at most decimals
// decimals:
// - beyond +-1e40 (and NaN): width "<" characters; not 0 but strictly
//   between -1e-20 and 1e-20: width ">" characters;
// - width 0: ""; a value of 0: "0";
// - otherwise the "%70.20lf" text without its leading blanks, rounded half
//   away from zero on its written digits to the decimals (so 2.995, written
//   2.99499..., rounds down), trailing zeros and then a trailing "."
//   removed; a text longer than width keeps its last width characters with
//   the first of them replaced by "?".
std::string num_to_text(double value, int width, int decimals);

// The same text copied into dest, which holds width + 1 bytes: the bytes
// after the text are filled with 0 up to and including dest[width].
char* num_to_text(char* dest, double value, int width, int decimals);
