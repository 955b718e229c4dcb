// Message boxes: the standard-error form used before the window system is up.
#include "msgbox.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The formatted text of a box; boxes hold at most 512 bytes of text.
std::string format_text(const char* fmt, va_list ap) {
    char buf[513];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return buf;
}

void to_stderr(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

int msg_box(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    to_stderr(text);
    return 1;
}

int msg_note(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = format_text(fmt, ap);
    va_end(ap);
    to_stderr(text);
    return 0;
}
