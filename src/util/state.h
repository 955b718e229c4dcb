// The state of the support utilities: the hooks that the screen layer and
// the window manager install, and the program name buffer.
#pragma once

struct UtilState {
    // Restores the terminal before a fatal or out-of-memory exit; installed
    // by the screen layer once it has changed the terminal, null before.
    void (*exit_hook)() = nullptr;
    // Brings the screen up to date before a beep (the window manager's
    // refresh); null until the window manager is up.
    void (*refresh_hook)() = nullptr;
    // The program name: at most 8 characters, always 0-terminated.
    char prog_name[9] = {};
};

UtilState& util_state();
void util_reset();   // back to the start-up state (for tests)
