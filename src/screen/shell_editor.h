// The external editor used by help editing: its command text and its
// launch through the command runner.
#pragma once

#include <string>

constexpr std::size_t EDITOR_MAX = 80;

struct EditorState {
    std::string command;   // the editor's name, possibly with options; at most 80 characters
};

EditorState& editor_state();

// The editor command from the environment: "ED" when it is set, else
// "EDITOR" when it is set, else left as it is.
void editor_from_env();
// Sets the editor command (cut to 80 characters).
void set_editor(const std::string& command);
const std::string& editor_command();
// Runs the editor command on the file, the file name as a separate
// argument. Returns the command runner's result; -1 without an editor.
int run_editor(const std::string& file);
