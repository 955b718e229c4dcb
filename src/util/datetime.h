// Dates and times as one 32-bit value, and their digit texts under patterns
// such as "YYMMDD", "HH:NN", "MM-DD-YY" and "YYYYMMDDHHNNSS".
//
// The value counts seconds so that 1 January 1970 is day 1:
//     value = ((day * 24 + hours) * 60 + minutes) * 60 + seconds
// (midnight of 1 January 1970 is 86400). 0 means "no date". A year that can
// be divided by 4 is a leap year.
//
// Pattern letters (upper case): "YYYY" four-digit year; "YYY", "YY" and "Y"
// two-digit year (70-99 are 1970-1999, 00-69 are 2000-2069); "M" or "MM"
// month; "D" or "DD" day; "H" or "HH" hour; "N" or "NN" minute; "S" or "SS"
// second, two digits each. Every other pattern character is skipped: the
// texts hold digits only, the separators are shown by the field pictures.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

using DateTime = uint32_t;

struct DateTimeState {
    // Shows a parse message ("Invalid Month", ...) and waits for it to be
    // acknowledged: the screen layer installs its message box here. Null:
    // the message and "\n" go to standard error.
    void (*message_hook)(const char* text) = nullptr;
    // The current time; null: std::time. Tests install a fixed clock.
    std::time_t (*clock_hook)() = nullptr;
};
DateTimeState& datetime_state();
void datetime_reset();

// Reads two characters of text at pos and advances past those that are
// there. Returns 0-99, or -1 when the text ends at the first character, -2
// when the first is not a digit, -3 when the text ends at the second, -4
// when the second is not a digit.
int read_two_digits(std::string_view text, std::size_t& pos);

// Appends n in decimal, with a leading "0" when it has one digit.
void append_two_digits(int n, std::string& text);

// The value of a digit text under a pattern; 0 for an empty text and, after
// a message, for an invalid year, month or day. An hour, minute or second
// out of range is shown ("Invalid Hours", "Invalid Minutes", "Invalid
// Seconds") and taken as 0. Year digits that are not digits, a four-digit
// year before 1970 and a date beyond the range of the value (7 February
// 2106) give "Invalid Year". Without a year in the pattern no months are
// counted, so "HH:NN" gives a time on day 1.
DateTime dt_parse(std::string_view text, std::string_view pattern);

// The digit text of a value under a pattern; "" for 0. With calendar false
// the year is the count of whole years since 1970 and the month the count
// of whole months (0-11) beyond them.
std::string dt_format(DateTime value, std::string_view pattern, bool calendar = true);

// The local date and time as 14 digits "YYYYMMDDHHNNSS", and its value.
std::string dt_now_text();
DateTime dt_now();
// The clock the two read (the clock hook, or std::time), and the local
// date and time of one of its readings, as text and as a value.
std::time_t dt_clock();
std::string dt_local_text(std::time_t now);
DateTime dt_local(std::time_t now);
