// The viewer's lines: reading a file line by line, the offset table, and
// drawing one line with its tabs and colour escapes.
#include "report/viewer.h"

#include "screen/draw.h"
#include "screen/window.h"

#include <cstring>

std::string view_read_line(std::FILE* f) {
    std::string line;
    int c;
    while (line.size() < size_t(VIEW_LINE_MAX) && (c = std::getc(f)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') break;
    }
    return line;
}

std::vector<int64_t> view_scan(std::FILE* f) {
    std::vector<int64_t> offsets;
    std::rewind(f);
    int64_t pos = 0;
    for (;;) {
        const std::string line = view_read_line(f);
        if (line.empty()) break;
        offsets.push_back(pos);
        pos += int64_t(line.size());
    }
    std::rewind(f);
    return offsets;
}

namespace {

constexpr char kEsc = 27;
constexpr char kBackspace = 8;
// A character struck over another (a plain printer's bold and underline:
// "X", backspace, "X") is shown in the colour the bold escape selects.
constexpr int kStruckColour = 5;

// The colour an escape sequence's second character selects, or -1 when it
// selects none (the colour stays in the range of the attribute table).
int escape_colour(unsigned char c) { return c >= 64 && c <= 79 ? c - 64 : -1; }

int next_tab(int col) { return (col / 3 + 1) * 3; }

}  // namespace

void view_draw_line(int row, const std::string& line, int hoff) {
    int width = 0, height = 0, r, c;
    window_info(&r, &c, &width, &height);
    // The text ends at its first NUL, as in the zeroed read buffer.
    const size_t len = strnlen(line.data(), line.size());
    int colour = 1;
    int col = 0;   // display column, from 0
    size_t i = 0;
    // The columns skipped at the left.
    while (i < len && col < hoff) {
        const char ch = line[i++];
        if (ch == '\t') {
            col = next_tab(col);
        } else if (ch == kEsc) {
            if (i < len) {
                const int e = escape_colour(static_cast<unsigned char>(line[i++]));
                if (e >= 0) colour = e;
            }
        } else if (ch == kBackspace) {
            if (col > 0) --col;
        } else {
            ++col;
        }
    }
    // A tab that crossed the left edge leaves its rest as blanks.
    int x = 1 + (col - hoff);
    if (x > 1) fill_h(row, 1, colour, x - 1, ' ');
    // After a backspace the next character strikes the cell before; one
    // that strikes a column left of the screen is not shown.
    bool struck = false, hidden = false;
    while (i < len && x <= width) {
        const char ch = line[i++];
        if (ch == '\t') {
            const int to = next_tab(col);
            for (; col < to && x <= width; ++col) put_c(row, x++, colour, ' ');
        } else if (ch == kEsc) {
            if (i < len) {
                const int e = escape_colour(static_cast<unsigned char>(line[i++]));
                if (e >= 0) colour = e;
            }
        } else if (ch == '\r' || ch == '\n') {
            // nothing shown
        } else if (ch == kBackspace) {
            if (x > 1) {
                --x;
                struck = true;
            } else if (col > 0) {
                hidden = true;
            }
            if (col > 0) --col;
        } else if (hidden) {
            hidden = false;
            ++col;
        } else {
            put_c(row, x++, struck ? kStruckColour : colour, static_cast<unsigned char>(ch));
            struck = false;
            ++col;
        }
    }
    if (x <= width) fill_h(row, x, colour, width - x + 1, ' ');
}
