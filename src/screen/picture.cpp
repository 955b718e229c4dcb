// The picture language of input fields: parsing, accepted keys, empty
// cells, numeric preparation and rounding, and the formatted text.
#include "screen/picture.h"

#include "platform/screen_codepage.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
// strchr also finds the terminating NUL of the set, so a zero character is refused first.
bool in(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

const char* const kCharPositions = "AaBCPpQcXxVI9Zz$8!";
const char* const kNumDigits = "9Zz8$";
const char* const kDatePositions = "DHMNSTWY";

// The value's text: up to its first NUL.
std::string_view text_of(std::string_view value) {
    std::size_t n = value.find('\0');
    return n == std::string_view::npos ? value : value.substr(0, n);
}

// Walks the picture's cells from left to right while vp walks the value. Integer digits are
// right-aligned against the point by the leading fill, decimals follow it directly. Picture
// "999.99" with "12.5" in display form: one fill cell gives "0", then "12", the point, "5", and
// "0" for the missing decimal, so "012.50".
std::string format_numeric(const Picture& p, std::string_view value, bool display_form,
                           bool negative) {
    std::string v(value);
    // A picture without a point rounds to whole numbers. A floating one keeps its decimals, since
    // the point is typed into its digit cells.
    if (display_form && !p.floating) v = num_round(v, p.point >= 0 ? p.dec_digits : 0);
    const int len = int(v.size());
    const std::size_t dot = v.find('.');
    const int nint = dot == std::string::npos ? len : int(dot);

    // Leading fill of the display form: the integer digits are right-aligned
    // against the point (a floating picture right-aligns the whole text).
    int lead = 0;
    if (display_form) {
        int digits = p.int_digits;
        lead = p.floating ? std::max(0, digits - len) : std::max(0, digits - nint);
    }

    std::string out;
    int vp = 0;
    bool after_point = false, overflow = false;
    for (const PicCell& c : p.cells) {
        if (c.sign) {
            out += negative ? c.ch : ' ';
        } else if (c.point) {
            // The surplus digits are skipped so that the decimals still line up: "1234.5" in
            // "999.99" comes out as "?23.50".
            if (vp < nint) {  // integer digits left over: too many for the picture
                overflow = true;
                vp = nint;
            }
            if (vp < len && v[vp] == '.') ++vp;
            after_point = true;
            out += '.';
        } else if (c.position) {
            char empty = pic_empty(c.ch, IT_NUM, display_form);
            if (lead > 0) {
                out += empty;
                --lead;
            } else if (p.floating || after_point) {
                out += vp < len ? v[vp++] : empty;
            } else {
                out += vp < nint ? v[vp++] : empty;
            }
        } else if (c.ch == ',') {
            // A comma is shown only after a printed digit and otherwise continues the fill:
            // "ZZZ,ZZZ" shows 1234 as "  1,234" but 12 as five blanks and "12".
            char prev = out.empty() ? ' ' : out.back();
            out += prev == ' ' ? ' ' : prev == '$' ? '$' : ',';
        } else {
            out += c.ch;
        }
    }
    // Without a point cell, leftover digits are noticed only here. A floating picture must fit the
    // whole text, others just the integer part.
    if (!after_point && vp < (p.floating ? len : nint)) overflow = true;
    // The mark replaces the first character, so the width stays the same.
    if (overflow && !out.empty()) out[0] = '?';
    return out;
}

}  // namespace

// Builds two views of the picture: cells holds each shown character, stops the indices of the
// cells that take a value character. point is an index into stops, not into cells. "(99.9)" gives
// six cells, stops 1, 2, 3 and 4, point 2, two integer digits and one decimal.
Picture pic_parse(std::string_view pic, int type) {
    Picture p;
    p.type = type;
    bool literal = false;
    bool has_eight = false;
    for (char ch : pic) {
        if (ch == '^') {
            literal = !literal;
            continue;
        }
        PicCell c;
        c.ch = ch;
        if (!literal) {
            if (type == IT_CHAR) {
                c.position = in(ch, kCharPositions);
            } else if (type == IT_NUM) {
                if (in(ch, kNumDigits)) {
                    c.position = true;
                    if (ch == '8') has_eight = true;
                    if (p.point < 0) ++p.int_digits; else ++p.dec_digits;
                } else if (ch == '.' && p.point < 0) {
                    // Only the first "." becomes the point; a later one stays a fixed character.
                    c.position = c.point = true;
                } else if (in(ch, "()-")) {
                    c.sign = true;
                }
            } else {
                c.position = in(ch, kDatePositions);
            }
        }
        p.cells.push_back(c);
        if (c.position) {
            // Taken before the push below, so it is the index the point itself is about to get.
            if (c.point) p.point = int(p.stops.size());
            p.stops.push_back(int(p.cells.size()) - 1);
        }
    }
    p.floating = type == IT_NUM && p.point < 0 && has_eight;
    p.sign_toggle = type == IT_NUM && !pic.empty() &&
                    (pic.front() == '-' || pic.front() == '(' || pic.back() == '-');
    return p;
}

int pic_cells(std::string_view pic) {
    return int(std::count_if(pic.begin(), pic.end(), [](char c) { return c != '^'; }));
}

std::string pic_extend(std::string_view pic, int width, int type) {
    std::string copy(pic);
    // The last picture character is repeated up to the width: "Ax" with width 5 becomes "Axxxx".
    if (type == IT_CHAR && !copy.empty() && int(copy.size()) < width)
        copy.append(std::size_t(width) - copy.size(), copy.back());
    return copy;
}

int pic_accept(char pc, int type, int key, bool value_has_point) {
    if (key < 0 || key > 255) return -1;
    // A byte from 0x80 is a character of the screen's code page when the
    // page holds one there (Cyrillic letters in 866, accents in 850): the
    // text pictures take it as typed, since it is stored as that byte.
    const bool national = key >= 128 && plat::screen_text_char(uint8_t(key)) != U'\uFFFD';
    const bool printable = (key >= 32 && key <= 126) || national;
    if (type == IT_NUM) {
        if (pc == '.') return key == '.' ? key : -1;
        if (is_digit(key)) return key;
        if (pc == '8' && key == '.' && !value_has_point) return key;
        return -1;
    }
    if (type != IT_CHAR) return is_digit(key) ? key : -1;

    const bool word = is_letter(key) || is_digit(key) || key == '_';
    switch (pc) {
    case 'A': return is_letter(key) || key == ' ' ? upper(key) : -1;
    case 'a': return is_letter(key) || key == ' ' ? key : -1;
    case 'B': return is_letter(key) || key == ' ' ? lower(key) : -1;
    case 'C': return is_letter(key) ? lower(key) : -1;
    case 'P': return word || key == ' ' ? upper(key) : -1;
    case 'p': return word || key == ' ' ? key : -1;
    case 'Q': return word || key == ' ' ? lower(key) : -1;
    case 'c': return word ? lower(key) : -1;
    case 'X': return printable ? upper(key) : -1;
    case 'x': return printable ? key : -1;
    case 'V': return printable ? lower(key) : -1;
    case 'I': return printable || key >= 128 ? key : -1;   // any byte but control codes
    case '9': case 'Z': case 'z': case '$': return is_digit(key) ? key : -1;
    case '8': return is_digit(key) || (key == '.' && !value_has_point) ? key : -1;
    case '!': return printable && key != ' ' ? key : -1;
    default: return -1;
    }
}

char pic_empty(char pc, int type, bool display_form) {
    if (type == IT_CHAR || type == IT_NUM) {
        // The zero appears only in display form. While editing, the cell is blank, so that it is
        // not mistaken for a typed digit.
        if (pc == '9') return display_form ? '0' : ' ';
        if (pc == '$') return '$';
        return ' ';
    }
    if (type == IT_DATE || type == IT_TIME) return pc;
    return ' ';
}

std::string num_prepare(std::string_view value, std::string_view pic, bool& negative) {
    std::string_view s = text_of(value);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    // Cuts at the first blank. Together with the sign removed above, "-12  " gives "12" with
    // negative set, and format_numeric then writes the sign into the picture's sign cells.
    std::string v(s.substr(0, std::min(s.size(), s.find(' '))));
    if (!v.empty() && v.front() == '?') v.front() = '.';
    // Such a picture has no integer position. "0.25" must become ".25", or format_numeric would
    // find a leftover digit and mark an overflow.
    if (!pic.empty() && pic.front() == '.') {
        if (v == "0") v.clear();
        else if (!v.empty() && v.front() == '0') v.erase(0, 1);
    }
    return v;
}

// Rounds the digits as text, so no binary fraction gets in. The value should carry no sign, as
// num_prepare leaves it.
std::string num_round(std::string_view value, int decimals) {
    std::string v(value);
    const std::size_t dot = v.find('.');
    if (dot == std::string::npos || decimals < 0) return v;
    if (v.size() - dot - 1 <= std::size_t(decimals)) return v;
    // Only the first dropped digit decides: "1.249" to one decimal sees the 4 and gives "1.2".
    const char hidden = v[dot + 1 + decimals];
    v.resize(decimals == 0 ? dot : dot + 1 + decimals);
    if (hidden < '5' || hidden > '9') return v;
    int i = int(v.size()) - 1;
    // Carries leftwards across nines and over the point. "9.96" to one decimal is cut to "9.9",
    // both nines turn to 0, and the loop runs off the front, where the insert below makes it
    // "10.0".
    for (; i >= 0; --i) {
        if (v[i] == '.') continue;
        if (v[i] == '9') {
            v[i] = '0';
            continue;
        }
        if (is_digit(v[i])) ++v[i];
        break;
    }
    if (i < 0) v.insert(v.begin(), '1');
    return v;
}

std::string pic_format(const Picture& p, std::string_view value, int width, bool display_form,
                       bool negative) {
    std::string_view v = text_of(value);
    if (p.type == IT_NUM) return format_numeric(p, v, display_form, negative);

    std::string out;
    int vp = 0;
    for (const PicCell& c : p.cells) {
        if (!c.position) {
            out += c.ch;
            continue;
        }
        // Stops at the first position past the width, so fixed characters after it are left out as
        // well.
        if (vp >= width) break;  // no more value positions
        // A "!" position shows "*" in place of the character stored there.
        if (vp < int(v.size())) out += (p.type == IT_CHAR && c.ch == '!') ? '*' : v[vp];
        else out += pic_empty(c.ch, p.type, display_form);
        ++vp;
    }
    return out;
}

// Maps dc, an index into the value, to a cell index, or -1 past the last stop. Without a point in
// both picture and value, the two run in step.
int pic_cursor_cell(const Picture& p, std::string_view value, int dc, bool snap) {
    const int n = int(p.stops.size());
    if (dc < 0) dc = 0;
    if (p.type == IT_NUM && p.point >= 0) {
        std::string_view v = text_of(value);
        const std::size_t dot = v.find('.');
        if (dot != std::string_view::npos) {
            const int vdot = int(dot);
            if (dc > vdot) {
                // Decimals are counted from the two points. Picture "999.99" with value "1.5": dc
                // 2 is one past the value's point at 1, so stop 3 + 1 = 4, the first decimal.
                int i = p.point + (dc - vdot);
                return i < n ? p.stops[i] : -1;
            }
            // At the value's point the cursor jumps to the picture's point if snap is set or the
            // integer cells are full. Otherwise it stays on the next free integer cell.
            if (dc == vdot && (snap || dc >= p.point)) return p.stops[p.point];
        }
    }
    return dc < n ? p.stops[dc] : -1;
}
