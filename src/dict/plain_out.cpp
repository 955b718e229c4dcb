// Flushed plain-text output on standard output and standard error.
#include "dict/plain_out.h"

#include <cstdarg>
#include <cstdio>

// Writes printf-style text to the two standard streams, flushing after each call, and masks
// control bytes in names.
void say_out(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

void say_err(const char* fmt, ...) {
    std::fflush(stdout);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fflush(stderr);
}

std::string shown(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Tabs and line ends are masked too; bytes from 0x80 up pass unchanged.
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}
