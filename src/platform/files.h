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
// The directory part is resolved the same way, component by component (only
// directories match there). From the first component that matches nothing
// on, the rest of the name is kept as given (after dos_path), so that a new
// file is created with the program's spelling in its resolved directory.
std::string resolve(const std::string& name);

// File names equal without regard to (ASCII) case.
bool same_name(const std::string& a, const std::string& b);
// "*" (any run of characters) and "?" (any one character) matched against a
// whole name without regard to case; no special meaning of ".".
bool wild_match(const std::string& pattern, const std::string& name);

bool exists(const std::string& name);          // resolved; files and directories
bool readable(const std::string& name);        // access(R_OK) on the resolved name
bool writable(const std::string& name);        // access(R_OK|W_OK)
bool is_dir(const std::string& name);
// A regular file (after symbolic links): not a directory, FIFO or device,
// whose open could block or mean something else.
bool is_regular(const std::string& name);

// Wildcard search: "*" and "?" match without regard to case in the last path
// component (the directory part is resolved like a name). Returns the
// matching file names (no directory part) in name order; hidden files
// (leading ".") and directories never match. A pattern without wildcards
// finds its file in any case.
std::vector<std::string> find_files(const std::string& pattern);
bool has_wildcard(const std::string& name);

// Both names are resolved. An existing target is replaced (atomically);
// callers that must keep it check first. A rename that changes only the case
// of a name gives the file the new spelling.
int rename_file(const std::string& from, const std::string& to);   // 0 or -1 (errno set)
int remove_file(const std::string& name);                          // 0 or -1; resolved

struct FileTime {
    int64_t sec = 0;
    long nsec = 0;
};
bool operator<(const FileTime& a, const FileTime& b);
bool operator==(const FileTime& a, const FileTime& b);
bool mtime(const std::string& name, FileTime& out);   // false when the file is missing

// Splitting a DOS-style path (after dos_path): directory (with its trailing
// "/", may be empty), base name without extension, extension with its "."
// (from the last "." of the last component; a leading "." is not one).
struct PathParts {
    std::string dir, base, ext;
};
PathParts split_path(const std::string& name);

// While a ListingScope lives, the directory listings that name resolution
// and wildcard searches read are read once per directory and kept, so that
// a run of many names (the lines of a response file) reads each directory
// once. A name spelt exactly as on disk is always found; one that differs
// in case is looked up in the listing as it was first read.
struct ListingScope {
    ListingScope();
    ~ListingScope();
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;
};

// DOS text-mode streams: each "\n" is written as CR LF; reading turns CR LF
// into "\n" and ends at a Ctrl-Z. Binary mode does neither.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // mode "r", "w" or "a"; the name is resolved (so "w" overwrites an
    // existing file spelt in another case rather than making a second one).
    // Another mode fails.
    bool open(const std::string& name, const char* mode);
    // Opens for reading only a regular file: not a symbolic link, FIFO,
    // device or directory (a FIFO would block the reader for good); false
    // with errno set otherwise.
    bool open_regular(const std::string& name);
    void close();
    bool is_open() const { return f_ != nullptr; }
    int getc();                          // next character or EOF (also at a Ctrl-Z)
    bool get_line(std::string& line);    // without its "\n"; a last line without one counts; false at the end
    bool put(const std::string& text);   // "\n" written as CR LF
    std::FILE* raw() { return f_; }
private:
    std::FILE* f_ = nullptr;
    bool eof_ = false;
};

// Temporary files in a shared directory (dir "" = the current one): the
// file is created exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600), so an
// existing file or a planted symbolic link is never opened; when the name is
// taken another one is tried (the first four characters of the base, four
// random hexadecimal digits, the same extension). Returns a read-write file
// descriptor and the path used, or -1 (errno set) when the directory cannot
// take the file.
int create_temp(const std::string& dir, const std::string& name, std::string& path);
// A new, empty file for writing what then replaces path by a rename: made
// by create_temp in path's directory under a hidden name (".NAME.EXT.tmp",
// or another free one), with the permission bits path has now, or those of
// a new file (0666 less the umask) when there is no file at path yet.
// Returns the descriptor and the name in tmp, or -1 (errno set).
int create_replacement(const std::string& path, std::string& tmp);
// The permission bits for a file that replaces path: those it has now, or
// those of a new file (0666 less the umask) when there is none.
unsigned replacement_mode(const std::string& path);

// Processes and environment.
std::string env(const char* name);                       // "" when unset
void set_env(const char* name, const std::string& value);   // set (or replaced) for this process and its children
// The running executable: /proc/self/exe, else the argv[0] given to
// set_argv0 (made absolute there when it holds a "/" and exists; searched
// along PATH when it has no "/"); "" when unknown.
std::string exe_path();
void set_argv0(const char* argv0);
// Process state, reset by tests: the argv[0] of set_argv0 and the link read
// for the executable's path ("" = none, so that argv[0] is used).
struct ProcState {
    std::string argv0;
    std::string self_link = "/proc/self/exe";
};
ProcState& proc_state();
// Names may be spelt in any case in the directories searched. A name with a
// directory part is only resolved, not searched. An empty PATH entry is the
// current directory. Results in the current directory start with "./".
std::string path_search(const std::string& name);        // a file along PATH (":"), "" when not found
std::string find_support_file(const std::string& name);  // PATH, beside the executable, ../share/koral beside it, the current dir
std::string find_program(const std::string& name);       // executable file: current dir, beside the executable, PATH

}  // namespace plat
