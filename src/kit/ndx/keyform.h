// Internal to the index part: the text and binary forms that keys are made
// of (decimal field text, STR() formatting, dates, 8-byte double keys).
#pragma once

#include <string>

namespace ndx::detail {

// The decimal text of a numeric field, split into its parts. ok is false for
// text that is not a number (an empty field is a valid 0).
struct Decimal {
    bool ok = true;
    bool negative = false;
    std::string whole;      // digits before the point, at least one
    std::string fraction;   // digits after the point, may be empty
};
Decimal parse_decimal(const char* text, size_t length);
double decimal_value(const Decimal& d);
// STR(value, width, decimals): right-aligned, rounded half away from zero,
// "*" times width when it does not fit.
std::string format_str(const Decimal& d, int width, int decimals);

// The 8 key bytes of a double (little-endian IEEE), -0 written as +0.
std::string double_key(double value);
double key_double(const std::string& key);   // 0 for a key that is not 8 bytes

// DTOS() of a date field: the text when it is a date, 8 blanks when empty
// (blanks, "00000000" or NULs), the raw bytes otherwise.
std::string date_text(const char* field8);
bool date_empty(const char* field8);

}  // namespace ndx::detail
