// Drawing into the current window: characters, strings, formatted text,
// fills and frames. Rows and columns are 1-based within the window; cells
// outside it are dropped. The colour is a full attribute byte (a colour index,
// with BOX added for box characters). Formatted output takes user data only
// through "%s".
#pragma once

void put_c(int row, int col, int colour, int ch);
int put_s(int row, int col, int colour, const char* text);
int put_sn(int row, int col, int colour, int count, const char* text);
int put_sw(int row, int col, int colour, int width, const char* text);
int printf_w(int row, int col, int colour, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
int printf_wc(int row, int col, int colour, int width, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
void fill_h(int row, int col, int colour, int count, int ch);
void fill_v(int row, int col, int colour, int count, int ch);
void fill_r(int row, int col, int colour, int rows, int cols, int ch);
void fill_w(int colour, int ch);
int box(int row, int col, int colour, int height, int width);
void box_w(int style, int colour);
void hline_w(int row, int col, int colour, int width);
void vline_w(int row, int col, int colour, int height);
