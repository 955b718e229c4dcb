// The state of the open help file set, and the names of its files.
#include "help/help_files.h"

HelpState& help_files_state() {
    static HelpState s;
    return s;
}

void help_files_reset() {
    close_help();
    help_files_state() = HelpState{};
}

std::string help_name(const std::string& base, const char* ext) { return base + ext; }

HelpWindow default_help_window(int rows, int cols) {
    HelpWindow w;
    w.top = int16_t(rows / 2);
    w.width = int16_t(cols);
    w.height = int16_t(rows / 2);
    return w;
}
