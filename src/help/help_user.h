// The user's own copy of the help files: kept under $XDG_DATA_HOME/koral
// (else ~/.local/share/koral), made on the first edit of help that cannot be
// written where it was found (an installed copy), and found before the
// shipped files from then on.
#pragma once

#include <string>

// The directory of the user's copies, "" when neither XDG_DATA_HOME nor
// HOME is set.
std::string help_user_dir();

// The base name (directory and module, no extension) of the user's copy of
// the module's help, "" when there is none.
std::string help_user_base(const std::string& module);

// While a message of a set that cannot be written is shown: copies the set
// (text first, then index) into the user's directory, made when missing,
// and goes on with the copy in place of the shipped files (the open files
// are switched; the message's place and line index stay valid, the copy
// being the same bytes). 1 on success, after a note of where the copy is;
// 0 after a message saying why the help cannot be written and why no copy
// could be made.
int help_use_user_copy();
