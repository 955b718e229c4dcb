// Drawing operations: every cell write takes the row-for-writing step of the
// window manager for its row; cells outside the current window are dropped.
#include "screen/draw.h"

#include "screen/video.h"
#include "screen/window.h"
#include "util/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes n cells of one row from col (one row-for-writing step).
void write_row(int row, int col, int colour, const char* chars, int n, int fill = -1) {
    const Window* w = current_w();
    // A run wholly left or right of the window is dropped before the row is requested for writing.
    if (!w || n <= 0 || col > w->width || col + n - 1 < 1) return;
    Cell* r = row_for_writing(row);
    if (!r) return;
    // The window is asked for again after row_for_writing instead of relying on the pointer
    // fetched before it.
    const int width = current_w()->width;
    for (int i = 0; i < n; ++i) {
        const int x = col + i;
        // Clips cell by cell, keeping characters in step with columns: four characters from column
        // -1 lose the first two, and the third lands in column 1.
        if (x < 1 || x > width) continue;
        // A fill of 0 or more replaces the text, and chars may then be null.
        const uint8_t ch = static_cast<uint8_t>(fill >= 0 ? fill : chars[i]);
        r[x - 1] = Cell{ch, static_cast<uint8_t>(colour)};
    }
}

int length(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// Reads the style at the moment of drawing, which is what lets box_w switch it for a single box.
int style_char(int part) { return box_index(video_state().box_style, part); }

}  // namespace

// The mask is needed: a negative fill tells write_row to read chars, which is null here. With it,
// -1 is written as 255.
void put_c(int row, int col, int colour, int ch) { write_row(row, col, colour, nullptr, 1, ch & 0xFF); }

// Returns the length of the text, not the cells written, so clipped text counts in full. A null
// text counts as 0.
int put_s(int row, int col, int colour, const char* text) {
    const int n = length(text);
    write_row(row, col, colour, text, n);
    return n;
}

int put_sn(int row, int col, int colour, int count, const char* text) {
    int n = length(text);
    // count is only an upper limit; a negative one gives 0.
    if (count < n) n = count < 0 ? 0 : count;
    write_row(row, col, colour, text, n);
    return n;
}

int put_sw(int row, int col, int colour, int width, const char* text) {
    const int n = put_sn(row, col, colour, width, text);
    // Pads what the text left over: "abc" in width 10 gets 7 blanks. A text that fills the width
    // leaves a count of 0, which writes nothing.
    write_row(row, col + n, colour, nullptr, width - n, ' ');
    return width;
}

int printf_w(int row, int col, int colour, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string s = text_vformat(std::string::npos, fmt, ap);
    va_end(ap);
    if (!s.empty()) write_row(row, col, colour, s.data(), static_cast<int>(s.size()));
    return static_cast<int>(s.size());
}

int printf_wc(int row, int col, int colour, int width, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string s = text_vformat(std::string::npos, fmt, ap);
    va_end(ap);
    // An odd spare column goes to the right: 13 characters in width 20 from column 1 start at
    // column 4. Text longer than the width is not cut and starts further left.
    put_s(row, col + (width - static_cast<int>(s.size())) / 2, colour, s.c_str());
    return width;
}

void fill_h(int row, int col, int colour, int count, int ch) {
    // Counts of 0 or less draw nothing, so box can pass width - 2 for a narrow frame.
    if (count > 0) write_row(row, col, colour, nullptr, count, ch & 0xFF);
}

void fill_v(int row, int col, int colour, int count, int ch) {
    for (int i = 0; i < count; ++i) put_c(row + i, col, colour, ch);
}

void fill_r(int row, int col, int colour, int rows, int cols, int ch) {
    // At least one row is filled, even for a count of 0 or less.
    if (rows < 1) rows = 1;
    for (int i = 0; i < rows; ++i) fill_h(row + i, col, colour, cols, ch);
}

void fill_w(int colour, int ch) {
    if (!current_w()) return;
    // The loop writes the cells directly, without row_for_writing, so the window must be detached
    // first. The window is then fetched anew for its cells.
    detach_w();
    for (Cell& c : current_w()->cells) c = Cell{static_cast<uint8_t>(ch), static_cast<uint8_t>(colour)};
}

int box(int row, int col, int colour, int height, int width) {
    const Window* w = current_w();
    // The last row of the frame, returned even when nothing is drawn: row 3 with height 4 gives 6.
    // The size test below looks at the window, not at the frame asked for.
    const int bottom = row + height - 1;
    if (!w || w->height < 2 || w->width < 2) return bottom;
    // The BOX bit travels in the colour byte of each frame cell. The corners are drawn singly and
    // the sides only between them, hence the counts less 2.
    const int a = colour | BOX;
    put_c(row, col, a, style_char(BOX_TL));
    fill_h(row, col + 1, a, width - 2, style_char(BOX_HORZ));
    put_c(row, col + width - 1, a, style_char(BOX_TR));
    put_c(bottom, col, a, style_char(BOX_BL));
    fill_h(bottom, col + 1, a, width - 2, style_char(BOX_HORZ));
    put_c(bottom, col + width - 1, a, style_char(BOX_BR));
    fill_v(row + 1, col, a, height - 2, style_char(BOX_VERT));
    fill_v(row + 1, col + width - 1, a, height - 2, style_char(BOX_VERT));
    return bottom;
}

void box_w(int style, int colour) {
    const Window* w = current_w();
    if (!w) return;
    VideoState& v = video_state();
    const int saved = v.box_style;
    // box takes its style from the shared video state, so it is swapped for this call and put
    // back; otherwise later frames and rules would inherit it.
    v.box_style = style;
    box(1, 1, colour, w->height, w->width);
    v.box_style = saved;
}

// The ends are tees, so a rule from column 1 over the full window width joins the sides of a frame
// drawn by box_w. The characters follow the current box style, not the one box_w was given.
void hline_w(int row, int col, int colour, int width) {
    const int a = colour | BOX;
    put_c(row, col, a, style_char(BOX_LTEE));
    fill_h(row, col + 1, a, width - 2, style_char(BOX_HORZ));
    put_c(row, col + width - 1, a, style_char(BOX_RTEE));
}

// The upright counterpart of hline_w: tees at top and bottom, with height - 2 cells between them.
void vline_w(int row, int col, int colour, int height) {
    const int a = colour | BOX;
    put_c(row, col, a, style_char(BOX_TTEE));
    fill_v(row + 1, col, a, height - 2, style_char(BOX_VERT));
    put_c(row + height - 1, col, a, style_char(BOX_BTEE));
}
