// The help text file as a DOS text file: line ends stored as CR LF, the
// file ending at a Ctrl-Z. Reads and writes go through one stream, with a
// seek between a read and a write as the C library asks.
#include "help/help_files.h"

#include "platform/files.h"

namespace {

enum Last { NONE, READ, WRITE };   // the last transfer, kept in the state

std::FILE* f() { return help_files_state().text; }

void before(int op) {
    if (help_files_state().text_last != op && help_files_state().text_last != NONE && f()) std::fseek(f(), 0, SEEK_CUR);
    help_files_state().text_last = op;
}

}  // namespace

std::FILE* htext_open(const std::string& name, const char* mode) {
    std::FILE* file = std::fopen(plat::resolve(name).c_str(), mode);
    if (file) std::setvbuf(file, nullptr, _IONBF, 0);
    help_files_state().text_last = NONE;
    return file;
}

int htext_getc() {
    if (!f()) return EOF;
    before(READ);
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
    help_files_state().text_last = NONE;
    return std::fseek(f(), offset, SEEK_SET) == 0;
}

long htext_tell() { return f() ? std::ftell(f()) : -1; }

long htext_size() {
    if (!f()) return -1;
    const long here = std::ftell(f());
    help_files_state().text_last = NONE;
    if (std::fseek(f(), 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f());
    std::fseek(f(), here, SEEK_SET);
    return size;
}

bool htext_put(const std::string& text) {
    if (!f() || help_files_state().read_only) return false;
    before(WRITE);
    for (char c : text) {
        if (c == '\n' && std::fputc('\r', f()) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(c), f()) == EOF) return false;
    }
    return true;
}

bool htext_flush() {
    if (!f()) return false;
    help_files_state().text_last = NONE;
    return std::fflush(f()) == 0;
}
