// Text helpers.
#include "util/text.h"

namespace {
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
