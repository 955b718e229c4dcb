// The running program's own path and the search for programs and support
// files along PATH, beside the executable and in the current directory.
#include "platform/files.h"
#include "platform/files_pick.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

ProcState& proc_state() {
    static ProcState s;
    return s;
}

void set_argv0(const char* argv0) {
    std::string a = argv0 ? argv0 : "";
    // A path is made absolute now, so that a later change of directory
    // does not lose the executable.
    if (a.find('/') != std::string::npos) {
        if (char* full = ::realpath(a.c_str(), nullptr)) {
            a = full;
            std::free(full);
        }
    }
    proc_state().argv0 = a;
}

namespace {

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_program(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// "dir/entry" for the entry pick_in_dir chooses; a path into the current
// directory starts with "./" so that it never reads as a bare command name.
std::string find_in_dir(const std::string& dir, const std::string& name,
                        bool (*fits)(const std::string&)) {
    const std::string prefix = dir.empty() ? "./" : (dir.back() == '/' ? dir : dir + "/");
    const std::string n = pick_in_dir(prefix, name, fits);
    return n.empty() ? "" : prefix + n;
}

std::string search_path(const std::string& name, bool (*fits)(const std::string&)) {
    const std::string path = env("PATH");
    if (path.empty()) return "";
    size_t pos = 0;
    while (true) {
        size_t colon = path.find(':', pos);
        std::string dir = path.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string hit = find_in_dir(dir, name, fits);   // an empty entry is the current directory
        if (!hit.empty()) return hit;
        if (colon == std::string::npos) return "";
        pos = colon + 1;
    }
}

std::string exe_dir() {
    const std::string exe = exe_path();
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}

}  // namespace

std::string exe_path() {
    const ProcState& s = proc_state();
    if (!s.self_link.empty()) {
        char buf[PATH_MAX];
        ssize_t n = ::readlink(s.self_link.c_str(), buf, sizeof buf - 1);
        if (n > 0) return std::string(buf, size_t(n));
    }
    if (s.argv0.empty()) return "";
    if (s.argv0.find('/') != std::string::npos) return s.argv0;
    return search_path(s.argv0, is_program);
}

std::string path_search(const std::string& name) {
    const std::string n = dos_path(name);
    if (n.empty()) return "";
    if (n.find('/') != std::string::npos) {
        const std::string r = resolve(n);
        return is_file(r) ? r : "";
    }
    return search_path(n, is_file);
}

std::string find_support_file(const std::string& name) {
    const std::string n = dos_path(name);
    if (n.empty()) return "";
    if (n.find('/') != std::string::npos) return path_search(n);
    std::string hit = search_path(n, is_file);
    const std::string beside = exe_dir();
    if (hit.empty() && !beside.empty()) hit = find_in_dir(beside, n, is_file);
    // An installed copy keeps its files in share/koral beside bin/.
    if (hit.empty() && !beside.empty()) hit = find_in_dir(beside + "../share/koral/", n, is_file);
    if (hit.empty()) hit = find_in_dir("", n, is_file);
    return hit;
}

std::string find_program(const std::string& name) {
    const std::string n = dos_path(name);
    if (n.empty()) return "";
    if (n.find('/') != std::string::npos) {
        const std::string r = resolve(n);
        return is_program(r) ? r : "";
    }
    std::string hit = find_in_dir("", n, is_program);
    const std::string beside = exe_dir();
    if (hit.empty() && !beside.empty()) hit = find_in_dir(beside, n, is_program);
    if (hit.empty()) hit = search_path(n, is_program);
    return hit;
}

}  // namespace plat
