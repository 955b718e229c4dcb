// The interactive shell's start-up file: the user's own start-up, then the
// prompt with the program's marker.
#include "screen/shell_prompt.h"

#include "platform/files.h"
#include "platform/spawn.h"

#include <unistd.h>

namespace {

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start-up text: the files the shell would have read itself, then PS1.
std::string rc_text(bool bash, const std::string& prompt) {
    std::string text = "# Shell start-up written by koral: the usual start-up, then the prompt.\n";
    if (bash) {
        text += "[ -r /etc/bash.bashrc ] && . /etc/bash.bashrc\n";
        text += "[ -r \"$HOME/.bashrc\" ] && . \"$HOME/.bashrc\"\n";
    } else {
        const std::string user_env = plat::env("ENV");
        if (!user_env.empty())
            text += "[ -r " + sh_quote(user_env) + " ] && . " + sh_quote(user_env) + "\n";
    }
    text += "PS1=" + sh_quote(prompt) + "\n";
    return text;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

ShellStart::~ShellStart() {
    if (!rc_file.empty()) ::unlink(rc_file.c_str());
}

std::string sh_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

void shell_start(ShellStart& s, const std::string& shell, const std::string& tag) {
    const std::string prompt = "$PWD>" + tag + " ";
    const bool bash = base_name(shell) == "bash";
    s.argv = {shell};
    s.envv = plat::environment_with("PS1", prompt);

    std::string dir = plat::env("TMPDIR");
    if (dir.empty()) dir = "/tmp";
    std::string path;
    const int fd = plat::create_temp(dir, "KORALRC.SH", path);
    if (fd < 0) return;
    const bool written = write_all(fd, rc_text(bash, prompt));
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return;
    }
    s.rc_file = path;
    if (bash) {
        s.argv.insert(s.argv.end(), {"--rcfile", path});
    } else {
        for (std::string& e : s.envv)
            if (e.compare(0, 4, "ENV=") == 0) e.clear();
        std::erase(s.envv, std::string());
        s.envv.push_back("ENV=" + path);
    }
}
