// Reading the capability file: the printer list and the loading of one
// printer's entry into the capability set.
#include "print/prtcap.h"

#include "platform/files.h"
#include "util/fatal.h"

#include <cstdio>
#include <string_view>

namespace prt {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Splits text into lines at line feeds, as a DOS text stream reads them:
// CR LF is one line end, a Ctrl-Z ends the text, a last line without a line
// feed counts. Each line is cut at MAX_LINE characters.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
    const std::size_t z = text.find('\x1a');
    if (z != std::string_view::npos) text = text.substr(0, z);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > MAX_LINE) line = line.substr(0, MAX_LINE);
        if (!f(line)) return;
        pos = end + 1;
    }
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string read_whole(const std::string& path, bool& ok) {
    std::string text;
    ok = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[65536];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    ok = !std::ferror(f);
    std::fclose(f);
    return text;
}

// Stores one token line's value by the token's kind.
void store(int token, std::string_view value) {
    Capability& c = prtcap_state().caps[token];
    c = Capability{};
    if (token == POSTSCRIPT || token == ATTR_REFRESH) {
        c.defined = true;
        c.bytes.assign(1, char(1));
        return;
    }
    if (value.empty()) return;
    if (token == NUM_LINES || token == NUM_COLS || token == INTL_ISO) {
        // A decimal conversion: an optional sign, then digits; the value is
        // kept modulo 256, so any length of digits is safe.
        std::size_t i = 0;
        bool neg = false;
        if (i < value.size() && (value[i] == '+' || value[i] == '-')) neg = value[i++] == '-';
        unsigned v = 0;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9') v = (v * 10 + unsigned(value[i++] - '0')) & 0xFF;
        if (neg) v = (256 - v) & 0xFF;
        c.defined = true;
        c.bytes.assign(1, char(v));
        return;
    }
    c.defined = true;
    c.bytes = convert_escapes(std::string(value));
}

// The next word of a line from position i: skips tabs and blanks, then runs
// to a tab, a blank, the end, or (when stop_at_hash) a "#".
std::string_view next_word(std::string_view line, std::size_t& i, bool stop_at_hash) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i]) && !(stop_at_hash && line[i] == '#')) ++i;
    return line.substr(start, i - start);
}

}  // namespace

std::string find_prtcap() { return plat::find_support_file("prtcap"); }

std::vector<std::string> list_printers_text(const std::string& text) {
    std::vector<std::string> names;
    for_each_line(text, [&](std::string_view line) {
        if (!starts_with(line, "BEGIN(")) return true;
        std::string_view rest = line.substr(6);
        // The name runs to the character before the last one of the line
        // (the closing parenthesis); a name that comes out empty cannot be
        // chosen, so it is not listed.
        if (rest.size() < 2) return true;
        names.emplace_back(rest.substr(0, rest.size() - 1));
        return names.size() < MAX_PRINTERS;
    });
    return names;
}

int read_prtlist() {
    PrtcapState& s = prtcap_state();
    if (!s.printers.empty()) return 0;
    const std::string path = find_prtcap();
    bool ok = false;
    const std::string text = path.empty() ? std::string() : read_whole(path, ok);
    if (!ok) return -1;
    s.file = path;
    s.binary = text.find('\0') != std::string::npos;
    s.printers = list_printers_text(text);
    s.listed = true;
    return 0;
}

int load_printer_text(const std::string& text, const std::string& name, int* begin_line, int* last_line) {
    set_default_caps();
    const std::string head = "BEGIN(" + name + ")";
    enum { SEEKING, INSIDE, DONE } where = SEEKING;
    int number = 0;
    for_each_line(text, [&](std::string_view line) {
        ++number;
        if (last_line) *last_line = number;
        if (where == SEEKING) {
            if (starts_with(line, head)) {
                where = INSIDE;
                if (begin_line) *begin_line = number;
            }
            return true;
        }
        std::size_t i = 0;
        while (i < line.size() && is_space(line[i])) ++i;
        const std::string_view rest = line.substr(i);
        if (starts_with(rest, "END")) {
            where = DONE;
            return false;
        }
        if (starts_with(rest, "BEGIN(")) {
            std::fputs("WARNING: BEGIN without END.  Assuming entry is complete.\n", stderr);
            ++prtcap_state().warnings;
            where = DONE;
            return false;
        }
        const std::string_view word = next_word(line, i, false);
        if (word.empty()) return true;
        const int token = token_number(std::string(word));
        if (token < 0) {
            if (word[0] != '#') {
                std::fprintf(stderr, "WARNING: Skipping unrecognized token (%s).\n", std::string(word).c_str());
                ++prtcap_state().warnings;
            }
            return true;
        }
        store(token, next_word(line, i, true));
        return true;
    });
    if (where == SEEKING) return -1;
    if (where == INSIDE) return -2;
    return 0;
}

void load_printer(const std::string& name) {
    set_default_caps();
    if (name.empty()) return;
    // The file the printer list came from, found once; searched for only
    // when no list was read.
    const std::string path = prtcap_state().file.empty() ? find_prtcap() : prtcap_state().file;
    bool ok = false;
    const std::string text = path.empty() ? std::string() : read_whole(path, ok);
    int begin = 0, last = 0;
    const int r = ok ? load_printer_text(text, name, &begin, &last) : -1;
    if (r == -1) fatal("Unable to get member %s from prtcap", name.c_str());
    if (r == -2)
        fatal("Unexpected EOF\n%s, line %d: the entry BEGIN(%s) of line %d has no END", path.c_str(), last,
              name.c_str(), begin);
}

}  // namespace prt
