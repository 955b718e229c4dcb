// Writing into the page buffer: cells, runs of a cell, text, formatted
// text, horizontal lines, and the alignment test page. Rows and columns
// count from 1; a cell outside the page is dropped without a word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace prt {

void put_cell(int row, int col, uint16_t attr, uint8_t ch);
// The same cell `count` times along the row from `col`.
void rep_cell(int row, int col, uint16_t attr, uint8_t ch, int count);
// At most n characters of text (stopping at its end or at a NUL); returns
// how many, those that fell outside the page included.
int put_ntext(int row, int col, uint16_t attr, std::string_view text, int n);
int put_text(int row, int col, uint16_t attr, std::string_view text);
// For a writer that fills in cells itself: the characters of the n cells
// from (row, col), their attribute set, when all of them lie on the page;
// null (and nothing set) otherwise.
uint8_t* put_run(int row, int col, uint16_t attr, int n);
// A row's cells for a writer that fills many runs of one row itself: its
// characters and attributes from column 1, and how many columns the page
// has. Both null on a row outside the page.
struct PageRow {
    uint8_t* chars = nullptr;
    uint16_t* attrs = nullptr;
    int cols = 0;
};
PageRow page_row(int row);
// printf-style text from a column, cut at NUM_COLS + 19 characters;
// returns its length. User data goes through "%s".
int put_fmt(int row, int col, uint16_t attr, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
// The same centred within `width` columns from `col`: it starts at
// col + (width - length) / 2.
int put_fmt_ctr(int row, int col, int width, uint16_t attr, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
// A horizontal rule `width` cells wide: BOX1_LFT_TEE, BOX1_HORIZ inside,
// BOX1_RT_TEE ("+", "-", "+" when the printer has none), with the
// line-drawing attribute added.
void hline(int row, int col, uint16_t attr, int width);

// The alignment page of `lines` lines and `width` columns: " TOF " over a
// rule on the first line, the column numbers down lines 3 to 5, " BOF "
// over a rule on the last line; printed, then cleared.
void align_page(int lines, int width);

}  // namespace prt
