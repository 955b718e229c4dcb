// Messages of the main menu's operations: one finished text shown in a
// message box (which waits for the user), through a hook that tests replace
// to record what the user would have seen.
#pragma once

#include <string>
#include <vector>

struct MenuSayState {
    // Shows text and waits; the default is a message box.
    void (*show)(const std::string& text) = nullptr;
    std::vector<std::string> said;   // every text shown, in order (tests read it)
};

MenuSayState& menu_say_state();
void menu_say_reset();

// Formats with printf rules (user data only through "%s") and shows it.
void menu_say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
