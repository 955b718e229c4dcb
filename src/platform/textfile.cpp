// DOS text-mode streams: "\n" is stored as CR LF, and reading turns CR LF
// back into "\n" and stops at a Ctrl-Z (the DOS end-of-file mark).
#include "platform/files.h"

#include <cerrno>
#include <sys/stat.h>

namespace plat {

namespace {
constexpr int kCtrlZ = 0x1A;
}

TextFile::~TextFile() { close(); }

bool TextFile::open(const std::string& name, const char* mode) {
    close();
    const std::string m = mode ? mode : "";
    const char* how = m == "r" ? "rb" : m == "w" ? "wb" : m == "a" ? "ab" : nullptr;
    if (!how) return false;
    f_ = std::fopen(resolve(name).c_str(), how);
    eof_ = false;
    struct stat st;
    if (f_ && ::fstat(::fileno(f_), &st) == 0 && S_ISDIR(st.st_mode)) {   // a directory opens for reading
        close();
        errno = EISDIR;
    }
    return f_ != nullptr;
}

void TextFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    eof_ = false;
}

int TextFile::getc() {
    if (!f_ || eof_) return EOF;
    int c = std::fgetc(f_);
    if (c == EOF || c == kCtrlZ) {
        eof_ = true;
        return EOF;
    }
    if (c == '\r') {
        int next = std::fgetc(f_);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, f_);
    }
    return c;
}

bool TextFile::get_line(std::string& line) {
    line.clear();
    int c = getc();
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line += char(c);
        c = getc();
    }
    return true;
}

bool TextFile::put(const std::string& text) {
    if (!f_) return false;
    for (char c : text) {
        if (c == '\n' && std::fputc('\r', f_) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(c), f_) == EOF) return false;
    }
    return true;
}

}  // namespace plat
