// The report viewer: a file shown one line per screen row in a full-screen
// window, scrolled by line, by page and by column. The lines are found once
// at the start (a table of their offsets), so that any part of the file is
// drawn by seeking to its first visible line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The longest line one read returns; longer lines are read (and shown) in
// pieces of this many characters.
constexpr int VIEW_LINE_MAX = 511;

struct ViewerState {
    std::vector<int64_t> offsets;   // start of every line
    long top = 0;                   // first line shown, from 0
    int hoff = 0;                   // display columns skipped at the left
    int text_width = 80;            // width of the report
    int text_rows = 23;             // rows of text: the managed rows minus the key bar
};

ViewerState& viewer_state();
void viewer_reset();

// Shows the file until Esc; returns at once when it cannot be opened.
void view(const char* file, int text_width);

// One line as a read returns it: up to and including a line feed, at most
// VIEW_LINE_MAX characters; "" at the end of the file.
std::string view_read_line(std::FILE* f);

// The offsets of every line of the file from its start.
std::vector<int64_t> view_scan(std::FILE* f);

// Draws a line (as read, possibly holding NUL bytes, which end it) on a row
// of the current window, hoff display columns skipped: tabs go to the next
// multiple of 3, an escape character and the character after it set the
// colour (codes 64 to 79 give the colours 0 to 15; other codes change
// nothing), carriage returns and line feeds show nothing, and the row is
// blanked to its end.
void view_draw_line(int row, const std::string& line, int hoff);
