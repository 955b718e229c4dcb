// The command runner: command lines through /bin/sh -c and the interactive
// shell, with the directory saved and restored around them.
#include "screen/shell.h"

#include "screen/msgbox.h"
#include "screen/shell_prompt.h"
#include "screen/shell_screen.h"
#include "util/state.h"
#include "platform/files.h"
#include "platform/spawn.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace {

// The interactive shell: the prompt shows the directory and the program
// name in square brackets, also after the shell's own start-up files.
int interactive_shell() {
    shell_mouse_off();
    std::string shell = plat::env("SHELL");
    if (shell.empty() || shell.front() != '/') shell = "/bin/sh";

    char* name = util_state().prog_name;
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) std::snprintf(name, 9, "%s", "Out");
    const std::string tag = std::string("[") + name + "]";
    plat::set_env("PROMPT", "$P$G" + tag);
    std::fprintf(stderr, "\n\t   Type EXIT to return to %s ...\t\t\n", name);
    std::fflush(stderr);

    ShellStart start;
    shell_start(start, shell, tag);
    const int r = plat::spawn_wait(start.argv, start.envv);
    shell_mouse_on();
    return r;
}

}  // namespace

int run_command(const std::string& text, const std::vector<std::string>& words) {
    std::error_code ec;
    // On failure the path stays empty, and the restore after the command is then skipped.
    const std::filesystem::path saved = std::filesystem::current_path(ec);
    if (ec) msg_box("Change Working Directory Error");
    shell_leave_screen();

    int r;
    if (!text.empty()) {
        // The argument after the script becomes $0, so "sh" fills that place and the words start
        // at $1. Text "ls -l" with the word "a b" runs ls -l "$@", and ls gets "a b" as one
        // argument.
        std::vector<std::string> argv{"/bin/sh", "-c", words.empty() ? text : text + " \"$@\"", "sh"};
        argv.insert(argv.end(), words.begin(), words.end());
        r = plat::spawn_wait(argv, plat::environment_with());
    } else {
        r = interactive_shell();
    }

    if (!saved.empty()) {
        std::filesystem::current_path(saved, ec);
        if (ec) msg_box("Change Working Directory Error");
    }
    shell_return_screen();
    return r;
}

// The words must end with a null const char*, which stops the loop; with a null text no argument
// is read.
int run_cmd(const char* text, ...) {
    std::vector<std::string> words;
    if (text) {
        va_list ap;
        va_start(ap, text);
        while (const char* w = va_arg(ap, const char*)) words.emplace_back(w);
        va_end(ap);
    }
    return run_command(text ? text : "", words);
}
