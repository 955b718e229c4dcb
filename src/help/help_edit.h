// Help editing: the message on display is written to a temporary text
// file, the user's editor runs on it, and the edited file becomes the
// message's new version.
#pragma once

#include <string>

// 1 when the editor ran and its text was stored (or storing failed after
// it ran), 0 when nothing was edited.
int invoke_editor();
int helptofile(const std::string& file);
int filetohelp(const std::string& file);
// The " Editor Selection " dialog: edits the editor command; false when
// the user left it with Esc.
bool editor_dialog();
// True when the first word of the command names a program that can be run.
bool editor_found(const std::string& command);
