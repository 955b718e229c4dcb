// Writing cells, text and rules into the page buffer, and the alignment
// test page.
#include "print/page.h"

#include "print/device.h"
#include "print/prtcap.h"
#include "util/text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace prt {

namespace {

// Formats into the line buffer: NUM_COLS + 20 bytes, so at most
// NUM_COLS + 19 characters.
std::string format_line(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));
std::string format_line(const char* fmt, va_list ap) {
    // The limit follows the page now loaded: with 80 columns at most 99 characters come back.
    return text_vformat(std::size_t(dev_state().page.cols) + 19, fmt, ap);
}

// A cell holds one byte, so only the first byte of the printer's string is used; an undefined or
// empty one gives the fallback.
uint8_t box_char(int token, char fallback) {
    const Capability& c = cap(token);
    return static_cast<uint8_t>(c.defined && !c.bytes.empty() ? c.bytes[0] : fallback);
}

}  // namespace

void put_cell(int row, int col, uint16_t attr, uint8_t ch) {
    PageBuffer& p = dev_state().page;
    // The column test matters as much as the row test: the rows lie end to end, so column cols + 1
    // would land in the first cell of the next row.
    if (row < 1 || row > p.lines || col < 1 || col > p.cols) return;
    const std::size_t i = std::size_t(row - 1) * p.cols + (col - 1);
    p.chars[i] = ch;
    p.attrs[i] = attr;
}

void rep_cell(int row, int col, uint16_t attr, uint8_t ch, int count) {
    PageBuffer& p = dev_state().page;
    if (row < 1 || row > p.lines) return;
    // Clips the run to the page: col -1 with count 4 covers columns -1 to 2, so only 1 and 2 are
    // written. A count of zero or less leaves last below first.
    const int first = std::max(col, 1), last = std::min(col + count - 1, p.cols);
    if (first > last) return;
    const std::size_t at = std::size_t(row - 1) * p.cols + std::size_t(first - 1);
    std::fill_n(p.chars.data() + at, last - first + 1, ch);
    std::fill_n(p.attrs.data() + at, last - first + 1, attr);
}

int put_ntext(int row, int col, uint16_t attr, std::string_view text, int n) {
    const int limit = std::min(n, int(text.size()));
    const char* t = text.data();
    PageBuffer& p = dev_state().page;
    int k = 0;
    // Characters left of the page, then those on it, then those right of
    // it (or all of them on a row outside the page) are counted; only
    // those on the page are written.
    while (k < limit && t[k] != '\0' && col + k < 1) ++k;
    if (row >= 1 && row <= p.lines) {
        uint8_t* chars = p.chars.data() + std::size_t(row - 1) * p.cols;
        uint16_t* attrs = p.attrs.data() + std::size_t(row - 1) * p.cols;
        // k already counts the characters lost on the left, so col + k is the true column: "ABCDE"
        // at col -1 arrives with k = 2 and puts C in column 1.
        for (; k < limit && t[k] != '\0' && col + k <= p.cols; ++k) {
            chars[col + k - 1] = static_cast<uint8_t>(t[k]);
            attrs[col + k - 1] = attr;
        }
    }
    while (k < limit && t[k] != '\0') ++k;
    return k;
}

uint8_t* put_run(int row, int col, uint16_t attr, int n) {
    PageBuffer& p = dev_state().page;
    // All or nothing, unlike rep_cell: on 80 columns, col 78 with n = 3 ends exactly at 80 and
    // passes, n = 4 is refused.
    if (row < 1 || row > p.lines || col < 1 || n < 0 || col - 1 + n > p.cols) return nullptr;
    const std::size_t at = std::size_t(row - 1) * p.cols + std::size_t(col - 1);
    std::fill_n(p.attrs.data() + at, n, attr);
    // Only the attributes are set so far; the cells keep their old characters until the caller
    // writes them.
    return p.chars.data() + at;
}

PageRow page_row(int row) {
    PageBuffer& p = dev_state().page;
    if (row < 1 || row > p.lines) return PageRow{};
    const std::size_t at = std::size_t(row - 1) * p.cols;
    return PageRow{p.chars.data() + at, p.attrs.data() + at, p.cols};
}

int put_text(int row, int col, uint16_t attr, std::string_view text) {
    return put_ntext(row, col, attr, text, int(text.size()));
}

int put_fmt(int row, int col, uint16_t attr, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string line = format_line(fmt, ap);
    va_end(ap);
    put_text(row, col, attr, line);
    // The full formatted length, even when part of the text fell outside the page.
    return int(line.size());
}

int put_fmt_ctr(int row, int col, int width, uint16_t attr, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string line = format_line(fmt, ap);
    va_end(ap);
    const int len = int(line.size());
    // With width 10 and length 13 this is -3, which becomes -2; plain division would cut it to -1.
    int start = width - len;
    // Rounded down, also when the text is wider than the width.
    start = start >= 0 ? start / 2 : -((-start + 1) / 2);
    put_text(row, col + start, attr, line);
    return len;
}

void hline(int row, int col, uint16_t attr, int width) {
    if (width <= 0) return;
    const uint16_t a = uint16_t(attr | PA_BOX);
    put_cell(row, col, a, box_char(BOX1_LFT_TEE, '+'));
    // For width 1 or 2 the count is -1 or 0 and nothing is written between the ends.
    rep_cell(row, col + 1, a, box_char(BOX1_HORIZ, '-'), width - 2);
    if (width > 1) put_cell(row, col + width - 1, a, box_char(BOX1_RT_TEE, '+'));
}

void align_page(int lines, int width) {
    hline(1, 1, 0, width);
    // Must follow hline, since it overwrites the middle of the rule: at width 80 the five
    // characters take columns 38 to 42.
    put_fmt_ctr(1, 1, width, PA_BOLD, "%s", " TOF ");
    for (int k = 1; k <= width; ++k) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d", k);
        // One digit per row: column 12 shows a blank, 1 and 2 downwards.
        for (int d = 0; d < 3; ++d) put_cell(3 + d, k, 0, static_cast<uint8_t>(num[d]));
    }
    hline(lines, 1, 0, width);
    put_fmt_ctr(lines, 1, width, PA_BOLD, "%s", " BOF ");
    print_page();
    // Comes after printing because the test page was built in the shared page buffer and must not
    // stay there for the next page.
    clear_page();
}

}  // namespace prt
