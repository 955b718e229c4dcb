// Text helpers.
#include "util/text.h"

#include <cstdio>

namespace {
// Upper-casing goes byte by byte through up, which ignores the locale, while text_vformat formats
// twice, once to measure and once to write.
char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
}  // namespace

char* str_upper(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = up(*p);
    return text;
}

std::string& str_upper(std::string& text) {
    for (char& c : text) c = up(c);
    return text;
}

char* copy_bounded(char* dest, const char* src, std::size_t n) {
    std::size_t i = 0;
    if (src)
        for (; i < n && src[i]; ++i) dest[i] = src[i];
    for (; i < n; ++i) dest[i] = 0;
    return dest;
}

std::string text_vformat(std::size_t max, const char* fmt, va_list ap) {
    // The measuring pass uses up a va_list, so it gets a copy and ap stays fresh for the second
    // pass.
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    // The extra byte takes the terminator: 5 characters with max 3 need 6 bytes, then resize keeps
    // 3.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize(static_cast<std::size_t>(n) < max ? static_cast<std::size_t>(n) : max);
    return s;
}
