// Numbers as dBASE stores them: right-aligned text, rounded half away from
// zero to the field's decimals, never "-0", '*' over the whole width when a
// value does not fit; and the tolerant reading of such text.
#include "kit/kit_state.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kit {

bool format_number(double value, int width, int decimals, std::string& out) {
    if (!std::isfinite(value)) return false;
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    // Fifteen significant digits: the decimal value the binary double stands
    // for as a person typed it (2.675 stays 2.675 and rounds up to 2.68).
    if (std::fabs(value) >= 1e15) {
        // Past 15 digits the double's own digits are the exact value.
        if (std::fabs(value) >= 1e40) return false;
        char big[128];
        std::snprintf(big, sizeof big, "%.*f", decimals, value);
        std::string text = big;
        if (width > 0 && static_cast<int>(text.size()) > width) return false;
        if (width > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
        out = text;
        return true;
    }
    // A whole number (entry numbers, widths, counts) is its own digits.
    if (value == std::trunc(value)) {
        char d[24];
        int k = 0;
        for (uint64_t v = static_cast<uint64_t>(std::fabs(value)); v > 0 || k == 0; v /= 10) d[k++] = char('0' + v % 10);
        const bool minus = value < 0;
        const size_t len = size_t(minus) + size_t(k) + (decimals > 0 ? size_t(decimals) + 1 : 0);
        if (width > 0 && len > static_cast<size_t>(width)) return false;
        out.assign(width > 0 && static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0, ' ');
        if (minus) out += '-';
        while (k > 0) out += d[--k];
        if (decimals > 0) {
            out += '.';
            out.append(static_cast<size_t>(decimals), '0');
        }
        return true;
    }
    // The digits of "%.14e", correctly rounded like printf's, without its
    // cost (a record's numbers are formatted at every replace).
    char s[40];
    const auto made = std::to_chars(s, s + sizeof s - 1, std::fabs(value), std::chars_format::scientific, 14);
    *made.ptr = '\0';
    std::string digits;
    const char* p = s;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    if (exp10 > 60) return false;
    int point = exp10 + 1;   // digits before the decimal point
    int keep = point + decimals;
    if (keep < 0) {
        digits = "0";
        point = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    // Lay the digits out around the point.
    std::string ip, fp;
    for (int i = 0; i < point; ++i)
        ip += i < static_cast<int>(digits.size()) && i >= 0 ? digits[static_cast<size_t>(i)] : '0';
    for (int i = 0; i < decimals; ++i) {
        int at = point + i;
        fp += at >= 0 && at < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(at)] : '0';
    }
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
    std::string text = (value < 0 && !zero ? "-" : "") + ip + (decimals > 0 ? "." + fp : "");
    if (width > 0 && static_cast<int>(text.size()) > width) return false;
    if (width > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    out = text;
    return true;
}

}  // namespace kit

namespace {

// The number at the start of text (blanks and NULs around it allowed, a
// leading '+', ".5" and "5."), as sign, integer digits and fraction digits.
// false when no digit is there.
bool scan_number(const char* text, int length, bool& negative, std::string& ip, std::string& fp) {
    negative = false;
    ip.clear();
    fp.clear();
    if (!text) return false;
    size_t n = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
    size_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    while (i < n && text[i] >= '0' && text[i] <= '9') ip += text[i++];
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') fp += text[i++];
    }
    return !ip.empty() || !fp.empty();
}

}  // namespace

// The number scan_number reads, converted without building strings (a
// field's text is read this way at every record of a scan): in one pass
// when the digits are few, else through from_chars as
// "integer[.fraction]", "0" standing for no integer digits.
double kit_atod(const char* text, int length) {
    if (!text) return 0.0;
    const size_t n = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
    size_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool neg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    // The digits are also gathered as a whole number m (leading zeros left
    // out) with f fraction digits: most fields hold few digits, and with m
    // at most 2^53 and f <= 22, m / 10^f is exact over exact operands,
    // rounded once, which is what from_chars gives.
    uint64_t m = 0;
    int digits = 0;
    const size_t ib = i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (m == 0 && text[i] == '0') continue;
        m = m * 10 + static_cast<uint64_t>(text[i] - '0');
        if (++digits > 16) m = ~uint64_t{0} >> 1;   // too many: the slow way
    }
    const size_t ie = i;
    size_t fb = i, fe = i;
    if (i < n && text[i] == '.') {
        fb = ++i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (m == 0 && text[i] == '0') continue;
            m = m * 10 + static_cast<uint64_t>(text[i] - '0');
            if (++digits > 16) m = ~uint64_t{0} >> 1;
        }
        fe = i;
    }
    if (ie == ib && fe == fb) return 0.0;
    static constexpr double kTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits <= 16 && m <= (uint64_t(1) << 53) && fe - fb <= 22) {
        const double v = static_cast<double>(m) / kTen[fe - fb];
        return neg && v != 0.0 ? -v : v;
    }
    char small[96];
    std::string large;
    char* buf = small;
    if ((ie - ib) + (fe - fb) + 2 > sizeof small) {
        large.resize((ie - ib) + (fe - fb) + 2);
        buf = large.data();
    }
    size_t k = 0;
    if (ie == ib) buf[k++] = '0';
    std::memcpy(buf + k, text + ib, ie - ib);
    k += ie - ib;
    if (fe > fb) {
        buf[k++] = '.';
        std::memcpy(buf + k, text + fb, fe - fb);
        k += fe - fb;
    }
    double v = 0.0;
    std::from_chars(buf, buf + k, v);
    return neg && v != 0.0 ? -v : v;
}

long kit_atol(const char* text, int length) {
    bool neg;
    std::string ip, fp;
    if (!scan_number(text, length, neg, ip, fp)) return 0;
    unsigned long long v = 0;
    for (char c : ip) {
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > static_cast<unsigned long long>(LONG_MAX)) return neg ? LONG_MIN : LONG_MAX;
    }
    return neg ? -static_cast<long>(v) : static_cast<long>(v);
}

std::string kit_ltoa(long value, int width) {
    std::string t = std::to_string(value);
    if (width <= 0) return t;
    if (static_cast<int>(t.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
}

std::string kit_dtoa(double value, int width, int decimals) {
    std::string out;
    if (kit::format_number(value, width, decimals, out)) return out;
    return std::string(static_cast<size_t>(width > 0 ? width : 1), '*');
}

std::string kit_trim(const char* text) {
    if (!text) return std::string();
    std::string s(text);
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}
