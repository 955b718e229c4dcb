// One page of the page buffer as PostScript: each line placed from its
// left margin, its cells in segments of one attribute, each segment shown
// in the font its attribute chooses.
#include "print/postscript.h"

#include "print/device.h"
#include "print/prtcap.h"

#include <cstdio>
#include <string>

namespace prt {

namespace {

// Counted in bytes of escaped text, not in cells, since one cell can take up to four bytes.
constexpr std::size_t SEGMENT_MAX = 512;

// What the output has selected so far, kept for one page. PA_NONE means that no attribute has been
// chosen yet.
struct FontState {
    std::string name;       // font last selected ("" none)
    int size = 0;
    uint16_t attr = PA_NONE;
    bool intl = false;
};

void line(const std::string& text) {
    out_str(text);
    out_str("\r\n");
}

// PA_BOX overrides the family, italics and the international font, leaving just the choice of
// bold. Otherwise the suffixes combine: bold gives "Courier-Bold", italic "Courier-Oblique", both
// "Courier-BoldOblique".
std::string font_name(uint16_t a, bool intl) {
    std::string name;
    const bool bold = a & PA_BOLD;
    if (a & PA_BOX) return bold ? "LineChars-Bold" : "LineChars";
    if (intl && has_cap(INTL_PS)) name = cap(INTL_PS).bytes;
    else if (a & PA_PROP) name = "Helvetica";
    else name = "Courier";
    if (bold) name += "-Bold";
    if (a & PA_ITALIC) name += bold ? "Oblique" : "-Oblique";
    return name;
}

// The first matching pitch wins. A Courier character is 0.6 of its size wide, so 12 points gives
// 7.2 points a character, or 10 to the inch, and 24 points gives 5.
int font_size(uint16_t a) {
    if (a & PA_CPI5) return 24;
    if (a & PA_CPI12) return 10;
    if (a & PA_CPI16) return 8;
    return 12;
}

void select_font(FontState& f, uint16_t n) {
    const uint16_t s = f.attr;
    if (s == PA_NONE) {
        f.name.clear();
        f.size = 0;
    }
    const std::string name = font_name(n, f.intl);
    const int size = font_size(n);
    // The font is written only on a change of name or size, so a change of underlining alone costs
    // no findfont.
    if (name != f.name || size != f.size) {
        // The name comes from the capability file: it goes through "%s".
        char buf[64];
        std::snprintf(buf, sizeof buf, " findfont %d scalefont setfont", size);
        line("/" + name + buf);
        f.name = name;
        f.size = size;
    }
    // PA_NONE is ruled out first, so that its bits are not read as a subscript or superscript
    // already in force.
    const bool was_sub = s != PA_NONE && (s & PA_SUB);
    const bool was_super = s != PA_NONE && (s & PA_SUPER);
    const bool sub = n & PA_SUB, super = n & PA_SUPER;
    // The moves are relative and made on a change only: plain to subscript writes "0 -3 rmoveto",
    // and going back to plain writes "0 3 rmoveto".
    if ((was_sub && !sub) || (super && !was_super)) line("0 3 rmoveto");
    if ((sub && !was_sub) || (was_super && !super)) line("0 -3 rmoveto");
    f.attr = n;
}

// The text must already be escaped by append_cell. Each scaling is undone after the text, so the
// next segment starts at normal scale.
void show(const std::string& text, uint16_t s) {
    if (s & PA_DBL_WIDE) line("dbl-width");
    if (s & PA_DBL_HIGH) line("dbl-height");
    if (s & PA_CONDENSED) line("condense");
    line((s & PA_UNDER) ? "12 (" + text + ") undershow" : "(" + text + ") show");
    if (s & PA_DBL_WIDE) line("half-width");
    if (s & PA_DBL_HIGH) line("half-height");
    if (s & PA_CONDENSED) line("expand");
}

void append_cell(std::string& buf, uint8_t ch) {
    if (ch == 0) {
        buf += ' ';
    } else if (ch < 0x20 || ch > 0x7E) {
        char oct[8];
        // Always three digits, so a digit in the next cell cannot be read as part of the escape:
        // 0xC4 becomes \304.
        std::snprintf(oct, sizeof oct, "\\%03o", ch);
        buf += oct;
    } else {
        if (ch == '\\' || ch == '(' || ch == ')') buf += '\\';
        buf += char(ch);
    }
}

}  // namespace

void ps_page() {
    const PageBuffer& page = dev_state().page;
    line("% Beginning of Page");
    // The restore at the end of the page undoes its font changes, which is why FontState also
    // starts afresh.
    line("/pg save def");
    FontState f;
    bool pending = false;
    for (int n = 1; n <= page.lines; ++n) {
        const uint8_t* chars = page.chars.data() + std::size_t(n - 1) * page.cols;
        const uint16_t* attrs = page.attrs.data() + std::size_t(n - 1) * page.cols;
        const int len = page.used(n);
        if (len == 0) continue;
        char pos[48];
        std::snprintf(pos, sizeof pos, "%d %d moveto ", 18, 756 - 12 * (n - 1));
        line(pos);
        int x = 0;
        while (x < len) {
            std::string buf;
            while (x < len) {
                const uint8_t ch = chars[x];
                const bool high = ch >= 0x80 && ch <= 0xAF;
                bool switched = false;
                // Characters 0x80 to 0xAF may need another font under the same attribute, so
                // entering or leaving that range also ends the segment.
                if (high != f.intl) {
                    f.intl = high;
                    switched = true;
                }
                if (attrs[x] != f.attr || switched) {
                    pending = true;
                    // x is not advanced, so this cell opens the next segment. By then select_font
                    // has recorded its attribute, so the cell is taken and the loop moves on.
                    break;
                }
                // A long run of escaped characters goes out in more than
                // one show rather than overflowing the segment.
                if (buf.size() + 4 > SEGMENT_MAX) break;
                append_cell(buf, ch);
                ++x;
            }
            // The gathered text belongs to the old attribute and must go out before select_font
            // changes it. It is empty when the very first cell already asks for a change.
            if (!buf.empty()) show(buf, f.attr);
            if (pending) {
                select_font(f, attrs[x]);
                pending = false;
            }
        }
    }
    line("showpage pg restore");
}

}  // namespace prt
