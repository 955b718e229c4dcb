// Terminfo access through ncursesw.
#include "platform/term_info.h"

#include <cstdlib>

#include <curses.h>
#include <term.h>
#include <termcap.h>

namespace plat {

namespace {

bool setup_as(const char* name, int fd) {
    int err = 0;
    return setupterm(name, fd, &err) == OK;
}

}  // namespace

bool ti_setup(int fd, std::string& used) {
    const char* env = std::getenv("TERM");
    std::string name = env ? env : "";
    if (name.empty()) return false;
    // A type unknown here (a "-16color" variant without its description,
    // say) falls back to the family it belongs to: "xterm-16color" is
    // tried as "xterm".
    for (;;) {
        if (setup_as(name.c_str(), fd)) {
            used = name;
            return true;
        }
        const size_t dash = name.rfind('-');
        if (dash == std::string::npos || dash == 0) return false;
        name.erase(dash);
    }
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

namespace {

// tputs writes through a character routine: it collects here.
std::string* g_sink = nullptr;

int collect(int c) {
    if (g_sink) g_sink->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

std::string ti_output(const std::string& cap) {
    if (cap.empty() || !cur_term) return cap;
    std::string out;
    g_sink = &out;
    // A terminal with flow control (xon) needs no padding: at speed 0 the
    // routine takes the marks out and sends no pad characters for them.
    // Others get the pad characters their speed asks for.
    const NCURSES_OSPEED speed = ospeed;
    if (tigetflag("xon") > 0) ospeed = 0;
    tputs(cap.c_str(), 1, collect);
    ospeed = speed;
    g_sink = nullptr;
    return out;
}

std::string ti_param(const std::string& cap, int a) {
    return cap.empty() ? cap : ti_output(tiparm(cap.c_str(), a));
}

std::string ti_param(const std::string& cap, int a, int b) {
    return cap.empty() ? cap : ti_output(tiparm(cap.c_str(), a, b));
}

}  // namespace plat
