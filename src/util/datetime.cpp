// Dates and times: parsing and formatting digit texts under patterns.
#include "util/datetime.h"

#include "platform/calendar.h"

#include <cstdio>

// Converts between digit texts and a count of seconds by walking a pattern letter by letter.
// Parsing reads two characters per field and moves one position along the text, so text and
// pattern must agree in order. Formatting splits the value into fields and writes them in pattern
// order. Both directions use the same month lengths, which keeps them consistent. The shared state
// holds two hooks, one for messages and one for the clock.
DateTimeState& datetime_state() {
    static DateTimeState s;
    return s;
}

void datetime_reset() { datetime_state() = DateTimeState{}; }

namespace {

constexpr int kEpochYear = 1970;
constexpr uint32_t kDay = 86400;

// Every fourth year is a leap year here: no century rule.
int month_length(int month, int year) { return plat::days_in_month(month, year % 4 == 0); }

void show(const char* text) {
    if (void (*hook)(const char*) = datetime_state().message_hook) {
        hook(text);
    } else {
        std::fputs(text, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

// Looks at a single character, so callers test the longest run first: YYYY also has a Y one place
// on.
bool next_is(std::string_view pattern, std::size_t i, std::size_t ahead, char c) {
    return i + ahead < pattern.size() && pattern[i + ahead] == c;
}

// A time field: out of range is shown and taken as 0.
int time_field(std::string_view text, std::size_t& pos, int max, const char* message) {
    int v = read_two_digits(text, pos);
    // The negative codes for missing or non-digit text land here too; parsing then goes on with 0
    // instead of stopping.
    if (v < 0 || v > max) {
        show(message);
        v = 0;
    }
    return v;
}

}  // namespace

int read_two_digits(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return -1;
    const char a = text[pos++];
    if (a < '0' || a > '9') {
        // The second character is passed over too, which keeps later fields aligned: "x512" gives
        // -2 and the next read returns 12.
        if (pos < text.size()) ++pos;
        return -2;
    }
    if (pos >= text.size()) return -3;
    const char b = text[pos++];
    if (b < '0' || b > '9') return -4;
    return (a - '0') * 10 + (b - '0');
}

void append_two_digits(int n, std::string& text) {
    if (n >= 0 && n <= 9) text += '0';
    text += std::to_string(n);
}

DateTime dt_parse(std::string_view text, std::string_view pattern) {
    if (text.empty()) return 0;
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        switch (pattern[i]) {
        case 'Y': {
            bool digits = true;
            bool two_digit = true;
            if (next_is(pattern, i, 3, 'Y')) {
                const int hi = read_two_digits(text, pos);
                const int lo = read_two_digits(text, pos);
                // Each half is checked by itself, because 20 followed by the error code -1 would
                // add up to the plausible year 1999.
                digits = hi >= 0 && lo >= 0;
                year = 100 * hi + lo;
                two_digit = false;
                i += 3;
            } else {
                if (next_is(pattern, i, 2, 'Y')) {
                    // Three letters stand for three characters of text, the first one ignored:
                    // "026" reads 26 and becomes 2026.
                    if (pos < text.size()) ++pos;
                    i += 2;
                } else if (next_is(pattern, i, 1, 'Y')) {
                    i += 1;
                }
                const int v = read_two_digits(text, pos);
                digits = v >= 0;
                year = 1900 + v;
            }
            // Two-digit years 00-69 belong to the next century; a year
            // written with four digits means exactly that year.
            if (digits && two_digit && year < kEpochYear) year += 100;
            if (!digits || year < kEpochYear) {
                show("Invalid Year");
                return 0;
            }
            break;
        }
        case 'M':
            month = read_two_digits(text, pos);
            if (month < 1 || month > 12) {
                show("Invalid Month");
                return 0;
            }
            if (next_is(pattern, i, 1, 'M')) ++i;
            break;
        case 'D':
            // Not checked yet, since the month and year that set the limit may come later in the
            // pattern. Error codes are negative and fail the test after the loop.
            day = read_two_digits(text, pos);
            if (next_is(pattern, i, 1, 'D')) ++i;
            break;
        case 'H':
            hour = time_field(text, pos, 23, "Invalid Hours");
            if (next_is(pattern, i, 1, 'H')) ++i;
            break;
        case 'N':
            minute = time_field(text, pos, 59, "Invalid Minutes");
            if (next_is(pattern, i, 1, 'N')) ++i;
            break;
        case 'S':
            second = time_field(text, pos, 59, "Invalid Seconds");
            if (next_is(pattern, i, 1, 'S')) ++i;
            break;
        default:
            break;
        }
    }
    // Without a year in the pattern, year is still 0 and counts as a leap year, so 29 February
    // passes.
    if (day < 1 || day > month_length(month, year)) {
        show("Invalid Days");
        return 0;
    }
    // Day 1 is 1 January 1970, so 1 March 1972 gives 1 + 365 + 365 + 31 + 29 = 791.
    uint64_t days = uint64_t(day);
    if (year >= kEpochYear) {
        for (int y = kEpochYear; y < year; ++y) days += y % 4 == 0 ? 366 : 365;
        for (int m = 1; m < month; ++m) days += uint64_t(month_length(m, year));
    }
    // Computed in 64 bits so that a late date can be compared with the limit instead of wrapping
    // around.
    const uint64_t value = ((days * 24 + uint64_t(hour)) * 60 + uint64_t(minute)) * 60 + uint64_t(second);
    if (value > UINT32_MAX) {
        show("Invalid Year");
        return 0;
    }
    return DateTime(value);
}

std::string dt_format(DateTime value, std::string_view pattern, bool calendar) {
    std::string out;
    if (value == 0) return out;
    uint32_t d = value / kDay;   // at most 49710: fits the 16 bits of the day count
    const uint32_t rest = value % kDay;
    const int hour = int(rest / 3600), minute = int(rest % 3600 / 60), second = int(rest % 60);
    int year = kEpochYear, month = 1;
    // The strict comparison keeps the last day in its month: 31 stays 31 January, 32 becomes 1
    // February. 791 loses 730 for two years, then 31 and 29, leaving 1 March 1972.
    while (uint32_t(month_length(month, year)) < d) {
        d -= uint32_t(month_length(month, year));
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    const int day = int(d);
    // Day count 400 is 4 February 1971; read as a span it becomes 1 year, 1 month and 4 days.
    if (!calendar) {
        month -= 1;
        year -= kEpochYear;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        int field;
        switch (c) {
        case 'D': field = day; break;
        case 'H': field = hour; break;
        case 'M': field = month; break;
        case 'N': field = minute; break;
        case 'S': field = second; break;
        case 'Y':
            if (next_is(pattern, i, 3, 'Y')) {
                append_two_digits(year / 100, out);
                i += 3;
            } else if (next_is(pattern, i, 2, 'Y')) {
                i += 2;
            } else if (next_is(pattern, i, 1, 'Y')) {
                i += 1;
            }
            append_two_digits(year % 100, out);
            continue;
        default:
            continue;
        }
        append_two_digits(field, out);
        if (next_is(pattern, i, 1, c)) ++i;
    }
    return out;
}

std::time_t dt_clock() {
    const DateTimeState& s = datetime_state();
    return s.clock_hook ? s.clock_hook() : std::time(nullptr);
}

std::string dt_now_text() { return dt_local_text(dt_clock()); }

std::string dt_local_text(std::time_t now) {
    struct tm t {};
    localtime_r(&now, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

DateTime dt_local(std::time_t now) { return dt_parse(dt_local_text(now), "YYYYMMDDHHNNSS"); }

DateTime dt_now() { return dt_local(dt_clock()); }
