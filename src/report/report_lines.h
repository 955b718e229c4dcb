// Reports of plain lines (the comparison, the cross-reference) on the
// structure report's page: its header with a title and a heading of
// columns of their own, its ranges footer and page numbers, through the
// report form's computed items, onto the open device.
#pragma once

#include <cstdint>
#include <string>

// The page's title ("Comparison report") and its column heading, printed
// from column 9 of row 5; starts the report's counters.
void lines_begin(const char* title, const char* columns);
// Room for one more line: a new page when this one is full. False when the
// device took no more.
bool lines_start_line();
// Text at a column of the current line, cut at width.
void lines_put(int col, uint16_t attr, const std::string& text, int width);
// The line is done.
void lines_next();
// A closing line after a blank one (the count of the report), unless the
// report was stopped.
void lines_close(const std::string& text);
// Finishes the last page and the empty page after it.
void lines_end();
