// The help text file as a DOS text file: line ends stored as CR LF, the
// file ending at a Ctrl-Z. Reads and writes go through one stream, with a
// seek between a read and a write as the C library asks.
#include "help/help_files.h"

#include "platform/files.h"

namespace {

enum class Last { none, read, write };
Last g_last = Last::none;

std::FILE* f() { return help_files().text; }

void before(Last op) {
    if (g_last != op && g_last != Last::none && f()) std::fseek(f(), 0, SEEK_CUR);
    g_last = op;
}

}  // namespace

std::FILE* htext_open(const std::string& name, const char* mode) {
    std::FILE* file = std::fopen(plat::resolve(name).c_str(), mode);
    if (file) std::setvbuf(file, nullptr, _IONBF, 0);
    g_last = Last::none;
    return file;
}

int htext_getc() {
    if (!f()) return EOF;
    before(Last::read);
    int c = std::getc(f());
    if (c == 0x1A) {
        std::ungetc(c, f());
        return EOF;
    }
    if (c == '\r') {
        const int d = std::getc(f());
        if (d == '\n') return '\n';
        if (d != EOF) std::ungetc(d, f());
    }
    return c;
}

bool htext_seek(long offset) {
    if (!f() || offset < 0) return false;
    g_last = Last::none;
    return std::fseek(f(), offset, SEEK_SET) == 0;
}

long htext_tell() { return f() ? std::ftell(f()) : -1; }

long htext_size() {
    if (!f()) return -1;
    const long here = std::ftell(f());
    g_last = Last::none;
    if (std::fseek(f(), 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f());
    std::fseek(f(), here, SEEK_SET);
    return size;
}

bool htext_put(const std::string& text) {
    if (!f() || help_files().read_only) return false;
    before(Last::write);
    for (char c : text) {
        if (c == '\n' && std::fputc('\r', f()) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(c), f()) == EOF) return false;
    }
    return true;
}

bool htext_flush() {
    if (!f()) return false;
    g_last = Last::none;
    return std::fflush(f()) == 0;
}
