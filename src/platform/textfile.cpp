// DOS text-mode streams: "\n" is stored as CR LF, and reading turns CR LF
// back into "\n" and stops at a Ctrl-Z (the DOS end-of-file mark).
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
constexpr int kCtrlZ = 0x1A;
}

TextFile::~TextFile() { close(); }

bool TextFile::open(const std::string& name, const char* mode) {
    close();
    const std::string m = mode ? mode : "";
    // "e": close-on-exec, so that no program started later inherits the file.
    const char* how = m == "r" ? "rbe" : m == "w" ? "wbe" : m == "a" ? "abe" : nullptr;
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

bool TextFile::open_regular(const std::string& name) {
    close();
    const std::string path = resolve(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // Opened without waiting and without following a link, then checked
    // again: the name may have been swapped since the look.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f_ = ::fdopen(fd, "rb");
    if (!f_) ::close(fd);
    eof_ = false;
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
