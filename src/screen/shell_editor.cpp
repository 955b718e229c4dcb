// The external editor of help editing.
#include "screen/shell_editor.h"

#include "screen/shell.h"

#include "platform/files.h"

EditorState& editor_state() {
    static EditorState s;
    return s;
}

void set_editor(const std::string& command) { editor_state().command = command.substr(0, EDITOR_MAX); }

const std::string& editor_command() { return editor_state().command; }

// An ED that is set but empty counts as not set, so EDITOR is tried next.
void editor_from_env() {
    std::string ed = plat::env("ED");
    if (ed.empty()) ed = plat::env("EDITOR");
    if (!ed.empty()) set_editor(ed);
}

int run_editor(const std::string& file) {
    if (editor_command().empty()) return -1;
    // The shell splits the options in the command; the file stays one argument, even with blanks
    // in its name.
    return run_command(editor_command(), {file});
}
