// The picture language of input fields: which picture characters are
// positions, literals, sign marks or the decimal point; which keys each
// position accepts and how it converts them; and the text a value shows
// through a picture, in the editing form and in the display form.
//
// Field types: 0 character, 1 numeric, 3 date, 4 time. Type 2 and any
// other value treat only the date letters as positions.
//
// "^" switches literal mode on and off: every character between two "^" is
// a literal, and the "^" itself takes no cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum InputType : int { IT_CHAR = 0, IT_NUM = 1, IT_DATE = 3, IT_TIME = 4 };

// One display cell of a picture.
struct PicCell {
    char ch = ' ';          // the picture character
    bool position = false;  // takes one character of the value
    bool sign = false;      // numeric "(", ")", "-": shown only for a negative value
    bool point = false;     // the numeric decimal point (a position too)
};

// A picture taken apart for one field type.
struct Picture {
    int type = IT_CHAR;
    std::vector<PicCell> cells;  // one per display cell, "^" removed
    std::vector<int> stops;      // cells where the cursor rests: the positions, in order
    int point = -1;              // index into stops of the decimal point, -1 none
    int int_digits = 0;          // digit positions before the point (all without one)
    int dec_digits = 0;          // digit positions after it
    bool floating = false;       // numeric picture with "8" and no point: the value's "." floats
    bool sign_toggle = false;    // "-" toggles the sign: the picture begins with "-" or "(" or ends with "-"
};

Picture pic_parse(std::string_view pic, int type);

// The number of display cells of a picture: its characters other than "^".
int pic_cells(std::string_view pic);

// The editor's copy of a picture: a character field's picture shorter than
// the width is extended to the width by repeating its last character.
std::string pic_extend(std::string_view pic, int width, int type);

// The character a key stores at a position with picture character pc, after
// case conversion, or -1 when the position refuses it. value_has_point
// tells whether the value already holds a "." (an "8" takes one "." only).
int pic_accept(char pc, int type, int key, bool value_has_point);

// What an empty position shows: numeric fill characters ("9" shows "0" in
// the display form and a blank while editing, "$" shows "$"), a date
// position its own letter, everything else a blank.
char pic_empty(char pc, int type, bool display_form);

// A numeric value made ready for editing or display: leading blanks dropped,
// a leading "-" removed (negative set), the text cut at its first blank, a
// leading "?" turned into "."; under a picture that begins with ".", "0"
// becomes empty and a leading "0" is dropped.
std::string num_prepare(std::string_view value, std::string_view pic, bool& negative);

// The value rounded to the given number of decimals when it has more: half
// up on the first hidden digit, carrying through nines and across the point
// (a carry out of the front adds a "1"). The digits are cut, not rounded,
// when the first hidden digit is below 5.
std::string num_round(std::string_view value, int decimals);

// The text of a value through a picture (value: its text up to the first
// NUL; width: the field width). display_form: numbers right-aligned against
// the point with their fill characters and rounded to the picture's
// decimals; otherwise as typed, the decimals kept under the picture's
// decimals. Too many integer digits show "?" in the first cell.
std::string pic_format(const Picture& p, std::string_view value, int width, bool display_form,
                       bool negative);

// The cell the cursor stands on for the data cursor dc, or -1 past the last
// position. In a numeric field whose value holds a "." at dc, snap puts the
// cursor on the picture's point instead of the first free integer position.
int pic_cursor_cell(const Picture& p, std::string_view value, int dc, bool snap);
