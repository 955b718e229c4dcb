// File and directory services: DOS-style names on Linux (case-insensitive
// resolution of existing names, "\" and drive letters), wildcard search in
// name order, access tests, rename, delete, modification times, path parts.
#include "platform/files.h"
#include "platform/workfiles.h"
#include "platform/files_pick.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// ASCII only, whatever the locale; bytes above 127 pass unchanged, so accented letters match only
// when their bytes are equal.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool all_upper(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool present(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as present and its name is
    // kept as given.
    return ::lstat(path.c_str(), &st) == 0;
}

bool stat_dir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a directory in name order, with the type readdir gave for
// each (DT_REG, DT_DIR, ...; DT_UNKNOWN where the file system tells none).
struct Listing {
    std::vector<std::string> names;
    std::vector<unsigned char> types;
};

// Listings kept while a ListingScope lives.
struct ListingCache {
    int depth = 0;
    std::map<std::string, Listing> dirs;
};

ListingCache& listings() {
    static ListingCache c;
    return c;
}

Listing read_dir(const std::string& dir);

// The entries of a directory ("" = the current one), without "." and "..",
// in name order (byte order, so that the result never depends on the locale):
// the kept listing while a ListingScope lives (not copied: a response file
// resolves many names against it), else one read into own.
const Listing& list_dir(const std::string& dir, Listing& own) {
    ListingCache& c = listings();
    if (c.depth == 0) return own = read_dir(dir);
    auto it = c.dirs.find(dir);
    if (it == c.dirs.end()) it = c.dirs.emplace(dir, read_dir(dir)).first;
    return it->second;
}

Listing read_dir(const std::string& dir) {
    std::vector<std::pair<std::string, unsigned char>> entries;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d) {
        while (struct dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            entries.emplace_back(std::move(n), e->d_type);
        }
        ::closedir(d);
    }
    std::sort(entries.begin(), entries.end());
    Listing out;
    out.names.reserve(entries.size());
    out.types.reserve(entries.size());
    for (auto& [name, type] : entries) {
        out.names.push_back(std::move(name));
        out.types.push_back(type);
    }
    return out;
}

bool any_entry(const std::string& path) { return present(path); }

}  // namespace

ListingScope::ListingScope() { ++listings().depth; }

ListingScope::~ListingScope() {
    ListingCache& c = listings();
    if (--c.depth == 0) c.dirs.clear();
}

std::string pick_in_dir(const std::string& dir, const std::string& name,
                        bool (*fits)(const std::string& path)) {
    const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    if (fits(prefix + name)) return name;
    std::string first;
    Listing own;
    for (const std::string& n : list_dir(prefix, own).names) {
        if (!same_name(n, name) || !fits(prefix + n)) continue;
        if (all_upper(n)) return n;
        if (first.empty()) first = n;
    }
    return first;
}

namespace {

bool wild_chars(const char* p, const char* s) {
    // Iterative "*" / "?" matching with one back-tracking point.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '?' || (*p != '*' && *p && lower(*p) == lower(*s))) {
            ++p;
            ++s;
        } else if (*p == '*') {
            // Forgetting the earlier star loses nothing: once a later one is reached, it can
            // absorb whatever lengthening the earlier one would have.
            star = p++;
            resume = s;
        } else if (star) {
            // The star takes one more character and matching restarts after it: "*ab" on "aab"
            // fails at the second "a", then succeeds from there.
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

}  // namespace

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool wild_match(const std::string& pattern, const std::string& name) {
    return wild_chars(pattern.c_str(), name.c_str());
}

std::string dos_path(const std::string& name) {
    std::string out = name;
    if (out.size() >= 2 && out[1] == ':' &&
        ((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z')))
        out.erase(0, 2);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// For "data\new.txt" with only a directory "DATA" on disk, the path becomes "data/new.txt", "data"
// is found as "DATA", "new.txt" matches nothing, and the result is "DATA/new.txt".
std::string resolve(const std::string& name) {
    const std::string path = dos_path(name);
    if (path.empty() || present(path)) return path;

    std::string done;   // the resolved prefix, ending in "/" (or empty)
    size_t pos = 0;
    if (path[0] == '/') {
        done = "/";
        pos = 1;
    }
    // pos may equal the size: a trailing slash leaves one empty last component, which adds nothing
    // and ends the loop.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        const bool last = slash == std::string::npos;
        std::string comp = path.substr(pos, last ? std::string::npos : slash - pos);
        // These parts are copied without a lookup, since list_dir leaves out the dot entries and
        // an empty part names nothing.
        if (comp.empty() || comp == "." || comp == "..") {
            done += comp;
        } else {
            std::string found = pick_in_dir(done, comp, last ? any_entry : stat_dir);
            if (found.empty()) return done + path.substr(pos);   // the rest as given
            done += found;
        }
        if (last) break;
        done += '/';
        pos = slash + 1;
    }
    return done;
}

bool exists(const std::string& name) { return ::access(resolve(name).c_str(), F_OK) == 0; }
bool readable(const std::string& name) { return ::access(resolve(name).c_str(), R_OK) == 0; }
bool writable(const std::string& name) { return ::access(resolve(name).c_str(), R_OK | W_OK) == 0; }
bool is_dir(const std::string& name) { return stat_dir(resolve(name)); }

bool is_regular(const std::string& name) {
    struct stat st;
    return ::stat(resolve(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool has_wildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

std::vector<std::string> find_files(const std::string& pattern) {
    const PathParts parts = split_path(pattern);
    const std::string pat = parts.base + parts.ext;
    std::string dir = parts.dir;
    if (!dir.empty()) {
        dir = resolve(dir);
        if (dir.back() != '/') dir += '/';
    }
    std::vector<std::string> out;
    if (pat.empty()) return out;
    Listing own;
    const Listing& l = list_dir(dir, own);
    for (size_t i = 0; i < l.names.size(); ++i) {
        const std::string& n = l.names[i];
        if (n[0] == '.' || !wild_match(pat, n)) continue;
        // What the listing calls a file or a directory is one; a link (or
        // an entry of unknown type) is what it leads to.
        if (l.types[i] == DT_DIR) continue;
        struct stat st;
        if (l.types[i] != DT_REG && (::stat((dir + n).c_str(), &st) != 0 || S_ISDIR(st.st_mode))) continue;
        out.push_back(n);
    }
    return out;
}

int rename_file(const std::string& from, const std::string& to) {
    const std::string src = resolve(from);
    std::string dst = resolve(to);
    // A rename that only changes the case of the name finds the source itself
    // as its target; then the target takes the spelling it was given.
    if (dst == src) dst = dos_path(to);
    if (dst == src) return 0;
    if (::rename(src.c_str(), dst.c_str()) != 0) return -1;
    work_file_drop(src);   // a work file that took its final name
    return 0;
}

int remove_file(const std::string& name) {
    const std::string path = resolve(name);
    work_file_drop(path);
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

bool operator<(const FileTime& a, const FileTime& b) {
    return a.sec != b.sec ? a.sec < b.sec : a.nsec < b.nsec;
}
bool operator==(const FileTime& a, const FileTime& b) {
    return a.sec == b.sec && a.nsec == b.nsec;
}

bool mtime(const std::string& name, FileTime& out) {
    struct stat st;
    // On failure out keeps the value it had before the call.
    if (::stat(resolve(name).c_str(), &st) != 0) return false;
    out.sec = st.st_mtim.tv_sec;
    out.nsec = st.st_mtim.tv_nsec;
    return true;
}

PathParts split_path(const std::string& name) {
    const std::string path = dos_path(name);
    PathParts p;
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    p.dir = path.substr(0, start);
    std::string file = path.substr(start);
    // These name directories, so they join dir and leave base and ext empty: ".." gives dir "../".
    if (file == "." || file == "..") {
        p.dir += file + "/";
        return p;
    }
    const size_t dot = file.rfind('.');
    // A dot at index 0 starts a hidden name: ".profile" is all base, while "a.tar.gz" splits into
    // "a.tar" and ".gz".
    if (dot != std::string::npos && dot > 0) {
        p.base = file.substr(0, dot);
        p.ext = file.substr(dot);
    } else {
        p.base = file;
    }
    return p;
}

}  // namespace plat
