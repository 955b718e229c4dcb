// The interactive shell's start: the argument vector and environment that
// make the prompt show the program's marker (the directory, ">" and the
// tag) even where the shell's own start-up files set a prompt of their own.
#pragma once

#include <string>
#include <vector>

// For bash, a start-up file of ours (given with --rcfile) runs the system's
// and the user's ~/.bashrc and then sets PS1; for any other shell the file
// is given as ENV, runs the user's own ENV file and then sets PS1. PS1 is
// in the environment too, for a shell that reads neither. The file lives
// in TMPDIR (else /tmp) until the ShellStart is destroyed; when it cannot
// be made, the shell starts with the PS1 of the environment alone.
struct ShellStart {
    std::vector<std::string> argv;
    std::vector<std::string> envv;
    std::string rc_file;   // "" when none was made

    ShellStart() = default;
    ShellStart(const ShellStart&) = delete;
    ShellStart& operator=(const ShellStart&) = delete;
    ~ShellStart();
};

// shell: the program file; tag: the marker, e.g. "[KORAL]".
void shell_start(ShellStart& s, const std::string& shell, const std::string& tag);

// Text in single quotes for the shell ("'" written as '\'').
std::string sh_quote(const std::string& text);
