// Messages of the main menu's operations, shown in a message box.
#include "dict/menu_say.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "screen/msgbox.h"

namespace {

void box_show(const std::string& text) { msg_box("%s", text.c_str()); }

}  // namespace

MenuSayState& menu_say_state() {
    static MenuSayState s;
    return s;
}

void menu_say_reset() { menu_say_state() = MenuSayState(); }

void menu_say(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::vector<char> buf(n > 0 ? n + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(buf.data(), buf.size(), fmt, again);
    va_end(again);
    const std::string text(buf.data());
    menu_say_state().said.push_back(text);
    (menu_say_state().show ? menu_say_state().show : box_show)(text);
}
