// Messages of the main menu's operations, shown in a message box.
#include "dict/menu_say.h"

#include <cstdarg>

#include "screen/msgbox.h"
#include "util/text.h"

namespace {

// Formats a message, records it and hands it to the show hook, or to this message box when no hook
// is set.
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
    const std::string text = text_vformat(std::string::npos, fmt, ap);
    va_end(ap);
    // Recorded before it is shown, so the text is already listed while the hook runs.
    menu_say_state().said.push_back(text);
    (menu_say_state().show ? menu_say_state().show : box_show)(text);
}
