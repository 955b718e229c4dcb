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
    // Asks the question with the choices given; the index chosen, -1 for
    // none. The default is a question box with the last choice preselected.
    int (*ask)(const std::string& text, const std::vector<std::string>& choices) = nullptr;
    std::vector<std::string> asked;  // every question asked, in order (tests read it)
};

MenuSayState& menu_say_state();
void menu_say_reset();

// Formats with printf rules (user data only through "%s") and shows it.
void menu_say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Asks a question whose last choice (No, Cancel) is preselected and is what
// Esc answers: the index chosen, or the last one's.
int menu_ask(const std::vector<std::string>& choices, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Yes or No, No preselected: true for Yes.
bool menu_yes(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
