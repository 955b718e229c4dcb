// Messages of the main menu's operations, shown in a message box.
#include "dict/menu_say.h"

#include <cstdarg>

#include "screen/msgbox.h"
#include "util/text.h"

namespace {

// The finished text goes through "%s", so a percent sign in a table name is not formatted a second
// time.
void box_show(const std::string& text) { msg_box("%s", text.c_str()); }

int box_ask(const std::string& text, const std::vector<std::string>& choices) {
    // The pointers borrow from choices, whose strings must stay unchanged until ask_choice
    // returns.
    std::vector<const char*> labels;
    for (const std::string& c : choices) labels.push_back(c.c_str());
    const int n = static_cast<int>(labels.size());
    return ask_choice(labels.data(), n, n - 1, "%s", text.c_str());
}

int ask_text(const std::vector<std::string>& choices, const std::string& text) {
    MenuSayState& s = menu_say_state();
    s.asked.push_back(text);
    const int r = (s.ask ? s.ask : box_ask)(text, choices);
    const int last = static_cast<int>(choices.size()) - 1;
    // An answer outside the list becomes the last choice: with Yes and No, both -1 and 2 give 1,
    // which is No.
    return r < 0 || r > last ? last : r;
}

}  // namespace

MenuSayState& menu_say_state() {
    static MenuSayState s;
    return s;
}

// Drops the recorded texts and both hooks; with null hooks the message boxes are used again.
void menu_say_reset() { menu_say_state() = MenuSayState(); }

void menu_say(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string text = text_vformat(std::string::npos, fmt, ap);
    va_end(ap);
    menu_say_state().said.push_back(text);
    (menu_say_state().show ? menu_say_state().show : box_show)(text);
}

int menu_ask(const std::vector<std::string>& choices, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string text = text_vformat(std::string::npos, fmt, ap);
    va_end(ap);
    return ask_text(choices, text);
}

bool menu_yes(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string text = text_vformat(std::string::npos, fmt, ap);
    va_end(ap);
    // Yes is index 0, so an out-of-range answer, already mapped to 1, gives false.
    return ask_text({"Yes", "No"}, text) == 0;
}
