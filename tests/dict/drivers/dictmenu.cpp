// Test helper: carries out one choice of koral's main menu on the
// dictionary in the given directory, as the menu does after the user
// selected a database, on the in-memory screen, with every question
// answered Yes and every message written to standard error. For the
// end-to-end tests that kill the operation at a system call.
// Usage: dictmenu <directory> excise|create <database>
// Exit status: 0 when the operation did its work, 1 when it did not.
#include "dict/dict_files.h"
#include "dict/entry_table.h"
#include "dict/interactive.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"
#include "dict/menu_say.h"
#include "kit/kit.h"
#include "platform/screen_device_mem.h"
#include "records/kitdb.h"
#include "screen/window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "excise") != 0 && std::strcmp(argv[2], "create") != 0)) {
        std::fprintf(stderr, "usage: dictmenu <directory> excise|create <database>\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    const bool excise = std::strcmp(argv[2], "excise") == 0;
    plat::mem_reset(25, 80, true);
    plat::use_mem_devices();
    kitdb_install(1);
    init_w(25, 80);
    kit_set_error_handler([](int number, const char* text) {
        std::fprintf(stderr, "kit error %d: %s\n", number, text ? text : "");
    });
    menu_say_state().show = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    menu_say_state().ask = [](const std::string& text, const std::vector<std::string>&) {
        std::fprintf(stderr, "%s Yes\n", text.c_str());
        return 0;
    };
    entry_table_init();
    open_dictionary(0);
    koral_state().current_db = argv[3];
    const int result = menu_do(excise ? MENU_EXCISE : MENU_CREATE);
    close_dictionary();
    kit_close_all();
    end_w(1);
    const bool done = excise ? result > 0 : menu_say_state().said.empty();
    return done ? 0 : 1;
}
