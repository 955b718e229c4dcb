// Key forms of the index: comparing keys, numbers and dates as keys, the
// seek key of a text, and the decimal arithmetic behind STR().
#include "kit/ndx/keyform.h"
#include "kit/ndx/ndx.h"
#include "platform/calendar.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace ndx {
namespace detail {

namespace {
// Converts field text into key bytes and puts keys in order. Numbers pass through parse_decimal(),
// which keeps them as digits: format_str() rounds those digits directly, while decimal_value()
// makes the double that double_key() stores. Dates become day numbers in the same 8-byte form or
// stay as text. Unreadable numbers and invalid dates yield 0 rather than an error, so a numeric
// key does not show the difference.
bool is_pad(char c) { return c == ' ' || c == '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Padding is cut at both ends, then sign, digits, point and digits are read. " -007.50" gives
// negative, whole "7" and fraction "50".
Decimal parse_decimal(const char* text, size_t length) {
    Decimal d;
    size_t i = 0, end = length;
    while (i < end && is_pad(text[i])) ++i;
    while (end > i && is_pad(text[end - 1])) --end;
    bool empty = i == end;
    if (i < end && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
    bool digits = false;
    while (i < end && is_digit(text[i])) {
        d.whole += text[i++];
        digits = true;
    }
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && is_digit(text[i])) {
            d.fraction += text[i++];
            digits = true;
        }
    }
    // Leftover characters, as in "1 2" or "1e5", and a sign or point without digits make the text
    // unreadable. Pure padding passes as 0.
    if (i != end || (!digits && !empty)) {
        d = Decimal{};
        d.ok = false;
    }
    // Leading zeros carry nothing; keep one digit before the point.
    size_t z = 0;
    while (z + 1 < d.whole.size() && d.whole[z] == '0') ++z;
    d.whole.erase(0, z);
    if (d.whole.empty()) d.whole.push_back('0');
    if (d.whole == "0" && d.fraction.find_first_not_of('0') == std::string::npos) d.negative = false;
    return d;
}

double decimal_value(const Decimal& d) {
    if (!d.ok) return 0.0;
    std::string t = d.negative ? "-" : "";
    t += d.whole;
    if (!d.fraction.empty()) t += "." + d.fraction;
    double v = 0.0;
    // from_chars ignores the locale, so the point is the decimal separator everywhere.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v == 0.0 ? 0.0 : v;
}

std::string format_str(const Decimal& in, int width, int decimals) {
    Decimal d = in;
    if (!d.ok) d = parse_decimal("0", 1);   // what cannot be read counts as 0
    // All digits kept after rounding, as one string with an implied point.
    std::string frac = d.fraction;
    // One digit more than asked for is needed, since frac[decimals] decides the rounding.
    if (static_cast<int>(frac.size()) < decimals + 1) frac.append(decimals + 1 - frac.size(), '0');
    std::string digits = d.whole + frac.substr(0, decimals);
    if (frac[decimals] >= '5') {
        // The carry runs left through the nines. 9.96 with one decimal has digits "99" and next
        // digit 6, turns into "00", gains a 1 in front and ends as "10.0".
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i];
    }
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    size_t z = 0;
    while (z + 1 < whole.size() && whole[z] == '0') ++z;
    whole.erase(0, z);
    // Tested after rounding, so that -0.4 without decimals prints as "0" and not "-0".
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = (d.negative && !zero) ? "-" : "";
    out += whole;
    if (decimals > 0) out += "." + fraction;
    // Sign and point count too: -12.5 with one decimal needs 5 columns, and a width of 4 gives
    // "****".
    if (static_cast<int>(out.size()) > width) return std::string(width, '*');
    return std::string(width - out.size(), ' ') + out;
}

std::string double_key(double value) {
    if (value == 0.0) value = 0.0;  // -0 becomes +0
    uint64_t bits = std::bit_cast<uint64_t>(value);
    std::string k(8, '\0');
    // Shifting fixes the byte order whatever the machine's own: 1.0 gives six zero bytes, then F0
    // and 3F.
    for (int i = 0; i < 8; ++i) k[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return k;
}

double key_double(const std::string& key) {
    if (key.size() != 8) return 0.0;
    uint64_t bits = 0;
    // The cast to unsigned char comes first, as a negative char would otherwise spread its sign
    // over the higher bytes.
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
    return std::bit_cast<double>(bits);
}

bool date_empty(const char* f) {
    bool blank = true, zeros = true;
    for (int i = 0; i < 8; ++i) {
        if (!is_pad(f[i])) blank = false;
        if (f[i] != '0') zeros = false;
    }
    // A mixture such as "0000" followed by four blanks counts as neither, so date_text() passes it
    // on unchanged.
    return blank || zeros;
}

std::string date_text(const char* f) {
    if (date_empty(f)) return std::string(8, ' ');
    return std::string(f, 8);
}

}  // namespace detail

long julian_day(const char* t) {
    for (int i = 0; i < 8; ++i)
        if (t[i] < '0' || t[i] > '9') return 0;
    auto num = [&](int from, int len) {
        long v = 0;
        for (int i = from; i < from + len; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    long y = num(0, 4), m = num(4, 2), d = num(6, 2);
    if (y < 1 || d < 1 || d > plat::days_in_month(static_cast<int>(m), plat::leap_year(y))) return 0;
    // Day number in the proleptic Gregorian calendar counted from the Julian
    // epoch (4713 BC), integer arithmetic.
    long a = (14 - m) / 12;
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end. For 1970-01-01, a = 1, yy = 6769 and mm = 10, and the sum below is
    // 2440588.
    long yy = y + 4800 - a;
    long mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

std::string key_of_number(double value) { return detail::double_key(value); }

std::string key_of_text(const Expr& e, const std::string& text) {
    // Tested before the date case, so a date expression that fit() switched to text keys is sought
    // as text.
    if (e.key_type == 0) {
        return text.size() > static_cast<size_t>(e.key_len) ? text.substr(0, e.key_len) : text;
    }
    if (e.result == 'D') {
        std::string t = text;
        // Longer text is cut to its first 8 characters. Shorter text gets blanks, which
        // julian_day() rejects, so "1970" seeks the key 0.
        t.resize(8, ' ');
        return detail::double_key(static_cast<double>(julian_day(t.c_str())));
    }
    return detail::double_key(detail::decimal_value(detail::parse_decimal(text.data(), text.size())));
}

int compare(int key_type, const std::string& a, const std::string& b) {
    if (key_type == 1) {
        // Decoded first, because little-endian bytes do not sort in numeric order.
        double x = detail::key_double(a), y = detail::key_double(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Only the length of a counts, so the order of the arguments matters: "AB" against "ABC" gives
    // 0, but "ABC" against "AB" compares C with a blank and gives 1.
    size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

}  // namespace ndx
