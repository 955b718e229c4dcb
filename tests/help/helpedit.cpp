// Test helper: edits a message of the help file set kor_al in the given
// directory as a user does (F2, Edit text, Esc in the help window on the
// in-memory screen), with "cp TEXT" as the editor, so that the new version
// is stored and the set compacts once enough text is superseded; or, as the
// next start of a program would, sweeps the work files and prints messages.
// For the end-to-end tests that kill the edit at a system call.
// Usage: helpedit <directory> edit N TEXT
//        helpedit <directory> dump N...   (each message after a line "== N")
#include "help/help.h"
#include "help/help_files.h"
#include "platform/files.h"
#include "platform/screen_device_mem.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/shell_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Message n as the help window shows it, its lines joined with "\n".
std::string message(int n) {
    help_files_reset();
    if (!open_help(help_view_state().base, n) || !help_exists(n)) return "<missing>\n";
    if (!create_line_index() || !build_help_ndxfile(n)) return "<unreadable>\n";
    std::string text;
    for (int k = 1; k <= help_files_state().line_count; ++k) text += help_line(k) + "\n";
    help_files_reset();
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool edit = argc == 5 && std::strcmp(argv[2], "edit") == 0;
    if (!edit && !(argc >= 4 && std::strcmp(argv[2], "dump") == 0)) {
        std::fprintf(stderr, "usage: helpedit <directory> edit N TEXT | dump N...\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    plat::mem_reset(25, 80, true);
    plat::use_mem_devices();
    init_w(25, 80);
    help_init("kor_al");
    if (help_view_state().base != "kor_al" && help_view_state().base != "./kor_al") {
        std::fprintf(stderr, "help files found elsewhere: %s\n", help_view_state().base.c_str());
        return 3;
    }
    int status = 0;
    if (edit) {
        set_editor("cp " + std::string(argv[4]));
        for (KeyCode k : {F2, KeyCode('E'), Esc}) pushkey(k);
        status = help_request(std::atoi(argv[3])) == 1 ? 0 : 1;
    } else {
        for (int i = 3; i < argc; ++i) std::printf("== %s\n%s", argv[i], message(std::atoi(argv[i])).c_str());
    }
    close_help();
    end_w(1);
    return status;
}
