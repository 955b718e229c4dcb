// Numbers as text.
#include "util/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

std::string int_to_text(int32_t value, std::size_t n) {
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, std::min(std::size_t(end - buf), n));
}

int pic_decimals(const char* picture) {
    if (!picture) return 0;
    const char* dot = std::strchr(picture, '.');
    if (!dot) return 0;
    int n = 0;
    for (const char* p = dot; *p; ++p)
        if (*p == 'z' || *p == 'Z' || *p == '9') ++n;
    return n;
}

namespace {

// Rounds the written digits of text (a "%.20f" text without blanks) to d
// decimals, half away from zero: the carry runs leftwards over the "." and
// a carry out of the first digit puts a "1" in front of it.
void round_text(std::string& text, int d) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos) return;
    const size_t keep = dot + 1 + size_t(d);
    if (text.size() <= keep) return;
    const char first_cut = text[keep];
    text.resize(keep);
    if (first_cut < '5') return;
    size_t i = text.size();
    while (i > 0) {
        --i;
        char& c = text[i];
        if (c == '.') continue;
        if (c < '0' || c > '9') {   // the minus sign: the carry left the first digit
            ++i;
            break;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    text.insert(i, 1, '1');
}

}  // namespace

std::string num_to_text(double x, int w, int d) {
    if (w < 0) w = 0;
    if (d < 0) d = 0;
    if (std::isnan(x) || x < -1e40 || x > 1e40) return std::string(size_t(w), '<');
    if (x != 0 && x > -1e-20 && x < 1e-20) return std::string(size_t(w), '>');
    if (w == 0) return "";
    if (x == 0) return "0";

    char buf[128];
    std::snprintf(buf, sizeof buf, "%70.20lf", x);
    std::string text = buf;
    text.erase(0, text.find_first_not_of(' '));
    round_text(text, d);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text.size() > size_t(w)) {
        text.erase(0, text.size() - size_t(w));
        text[0] = '?';
    }
    return text;
}

char* num_to_text(char* dest, double value, int width, int decimals) {
    const std::string text = num_to_text(value, width, decimals);
    const size_t size = size_t(width < 0 ? 0 : width) + 1;
    std::memset(dest, 0, size);
    std::memcpy(dest, text.data(), text.size());
    return dest;
}
