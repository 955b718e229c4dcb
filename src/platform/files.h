// File, directory, process and environment services: the DOS file services
// of the programs, mapped onto Linux (case-insensitive names, "\" and drive
// letters in user-given names, wildcard search in name order, DOS text files).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// A user- or file-given name made usable on Linux: "\" becomes "/", a leading
// drive ("C:") is dropped. Nothing else changes.
std::string dos_path(const std::string& name);

// The existing file the name stands for: the exact name when it exists,
// otherwise a match of its last component without regard to case within its
// directory (several: the all-upper-case one, else the first in name order).
// The directory part is resolved the same way, component by component.
// Returns the name unchanged (after dos_path) when nothing matches, so that a
// new file is created with the program's spelling.
std::string resolve(const std::string& name);

bool exists(const std::string& name);          // resolved; files and directories
bool readable(const std::string& name);        // access(R_OK) on the resolved name
bool writable(const std::string& name);        // access(R_OK|W_OK)
bool is_dir(const std::string& name);

// Wildcard search: "*" and "?" match without regard to case in the last path
// component. Returns the matching file names (no directory part) in name
// order; hidden files and directories never match.
std::vector<std::string> find_files(const std::string& pattern);
bool has_wildcard(const std::string& name);

int rename_file(const std::string& from, const std::string& to);   // 0 or -1 (errno set)
int remove_file(const std::string& name);                          // 0 or -1; resolved

struct FileTime {
    int64_t sec = 0;
    long nsec = 0;
};
bool operator<(const FileTime& a, const FileTime& b);
bool operator==(const FileTime& a, const FileTime& b);
bool mtime(const std::string& name, FileTime& out);   // false when the file is missing

// Splitting a DOS-style path: directory (with its trailing "/", may be
// empty), base name without extension, extension with its ".".
struct PathParts {
    std::string dir, base, ext;
};
PathParts split_path(const std::string& name);

// DOS text-mode streams: each "\n" is written as CR LF; reading turns CR LF
// into "\n" and ends at a Ctrl-Z. Binary mode does neither.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // mode "r", "w" or "a"; the name is resolved for "r" and "a".
    bool open(const std::string& name, const char* mode);
    void close();
    bool is_open() const { return f_ != nullptr; }
    int getc();                          // next character or EOF
    bool get_line(std::string& line);    // false at the end of the file
    bool put(const std::string& text);   // "\n" written as CR LF
    std::FILE* raw() { return f_; }
private:
    std::FILE* f_ = nullptr;
    bool eof_ = false;
};

// Processes and environment.
std::string env(const char* name);                       // "" when unset
std::string exe_path();                                  // /proc/self/exe, else argv[0] given to set_argv0
void set_argv0(const char* argv0);
std::string path_search(const std::string& name);        // along PATH (":"), "" when not found
std::string find_program(const std::string& name);       // current dir, beside the executable, PATH; any case

}  // namespace plat
