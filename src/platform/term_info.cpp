// Terminfo access through ncursesw.
#include "platform/term_info.h"

#include <curses.h>
#include <term.h>

namespace plat {

bool ti_setup(int fd) {
    int err = 0;
    return setupterm(nullptr, fd, &err) == OK;
}

void ti_release() {
    if (cur_term) del_curterm(cur_term);
    cur_term = nullptr;
}

std::string ti_string(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return std::string();
    return s;
}

int ti_number(const char* name) {
    const int n = tigetnum(name);
    return n < 0 ? -1 : n;
}

bool ti_flag(const char* name) { return tigetflag(name) > 0; }

std::string ti_param(const std::string& cap, int a) { return cap.empty() ? cap : tiparm(cap.c_str(), a); }

std::string ti_param(const std::string& cap, int a, int b) {
    return cap.empty() ? cap : tiparm(cap.c_str(), a, b);
}

}  // namespace plat
