// The report viewer's search: the plain text of a report line, the scan for
// the next or previous line holding a text, and the prompt on the bottom row.
#include "report/viewer_search.h"

#include "screen/draw.h"
#include "screen/field.h"
#include "screen/msgbox.h"
#include "screen/video.h"
#include "screen/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kSearchMax = 60;

// The cast matters: tolower is undefined for negative values other than EOF, which a signed char
// above 127 would give.
std::string folded(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The needle must already be folded, as only the line is folded here. A failed seek counts as no
// match.
bool line_holds(std::FILE* f, int64_t offset, const std::string& needle) {
    if (std::fseek(f, long(offset), SEEK_SET) != 0) return false;
    return folded(view_plain_text(view_read_line(f))).find(needle) != std::string::npos;
}

}  // namespace

std::string view_plain_text(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Text after a NUL is not searched, matching view_draw_line, which stops there too.
        if (c == '\0') break;
        if (c == '\x1b') {
            ++i;
        } else if (c == '\b') {
            // An overstruck "T\bTotal" thus becomes "Total" and can be found as a plain word.
            if (!out.empty()) out.pop_back();
        } else if (c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

// Reads each candidate line from the file again, so only the offsets stay in memory. The line
// `from` itself is skipped: from 5, the search starts at 6 or at 4. There is no wrap at either
// end.
long view_find(std::FILE* f, const std::vector<int64_t>& offsets, const std::string& text, long from,
               bool forward) {
    if (text.empty()) return -1;
    const std::string needle = folded(text);
    const long n = long(offsets.size());
    if (forward) {
        for (long i = std::max(0L, from + 1); i < n; ++i)
            if (line_holds(f, offsets[size_t(i)], needle)) return i;
    } else {
        for (long i = std::min(n, from) - 1; i >= 0; --i)
            if (line_holds(f, offsets[size_t(i)], needle)) return i;
    }
    return -1;
}

std::string view_ask_search() {
    creat_w(screen_rows(), 1, 1, screen_cols());
    fill_w(1, ' ');
    put_s(1, 1, 1, "/");
    // One byte beyond the field width, because run_field pads the buffer with NULs through width +
    // 1 bytes.
    char text[kSearchMax + 1] = {};
    InputField f;
    f.row = 1;
    f.col = 2;
    f.buffer = text;
    f.picture = "I";
    f.width = kSearchMax;
    f.type = IT_CHAR;
    f.edit_colour = 1;
    f.display_colour = 1;
    f.editor = edit_field;
    const KeyCode exits[] = {Enter, Esc, 0};
    const KeyCode k = run_field(&f, exits);
    delete_w();
    if (k == Esc) return std::string();
    // Trailing blanks are dropped next, so an entry of blanks alone counts as empty and cancels
    // the search.
    std::string s(text, strnlen(text, kSearchMax));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool view_search_key(int key, ViewerState& v, std::FILE* f, std::string& last) {
    if (key != '/' && key != 'n' && key != 'N') return false;
    // "n" and "N" also prompt while no text has been kept yet, then search in their own direction.
    if (key == '/' || last.empty()) {
        const std::string asked = view_ask_search();
        // A cancelled prompt keeps the previous text and position; the key still counts as
        // handled.
        if (asked.empty()) return true;
        last = asked;
    }
    const long found = view_find(f, v.offsets, last, v.top, key != 'N');
    if (found < 0) msg_box("Pattern not found");
    else v.top = found;
    return true;
}
