// A model of an ANSI terminal for the tests of what the terminal device
// sends: it takes the bytes a terminal would receive and keeps the cells
// they leave on the screen, with the rendition each was written in. It knows
// the sequences terminfo descriptions of xterm, the Linux console and screen
// use for moving (tabs and tab stops included), erasing, repeating and
// colours (an xterm with back-colour-erase); other control sequences are
// skipped.
#pragma once

#include "platform/cp437.h"
#include "platform/screen_codepage.h"
#include "platform/screen_device.h"

#include <string>
#include <vector>

struct VtCell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;   // terminal colour numbers, -1 the default
    bool bold = false, blink = false, reverse = false, underline = false;
};

class VtModel {
public:
    // Tab stops start every 8 columns.
    VtModel(int lines, int cols) : lines_(lines), cols_(cols), cells_(size_t(lines) * size_t(cols)), tabs_(size_t(cols)) {
        for (int c = 8; c < cols; c += 8) tabs_[size_t(c)] = true;
    }

    const VtCell& at(int row, int col) const { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    int row() const { return row_; }
    bool tab_stop(int col) const { return tabs_[size_t(col)]; }
    int col() const { return col_; }

    void feed(const std::string& bytes) {
        for (unsigned char b : bytes) byte(b);
    }

private:
    int lines_, cols_;
    std::vector<VtCell> cells_;
    std::vector<bool> tabs_;
    int row_ = 0, col_ = 0;
    int saved_row_ = 0, saved_col_ = 0;
    bool wrap_pending_ = false;
    VtCell pen_;                 // the rendition characters are written in
    char32_t last_ = U' ';       // the last character written, for repeats
    enum { TEXT, ESC, CSI, ESC_INTER } mode_ = TEXT;
    std::string params_;
    char32_t utf8_ = 0;
    int utf8_left_ = 0;

    VtCell& cell(int r, int c) { return cells_[size_t(r) * size_t(cols_) + size_t(c)]; }

    void byte(unsigned char b) {
        if (mode_ == ESC) {
            mode_ = TEXT;
            if (b == '[') mode_ = CSI, params_.clear();
            else if (b >= 0x20 && b <= 0x2F) mode_ = ESC_INTER;
            else if (b == 'H') tabs_[size_t(col_)] = true;
            else if (b == 'E') newline(), col_ = 0;
            else if (b == '7') saved_row_ = row_, saved_col_ = col_;
            else if (b == '8') row_ = saved_row_, col_ = saved_col_, wrap_pending_ = false;
            return;
        }
        if (mode_ == ESC_INTER) {
            if (!(b >= 0x20 && b <= 0x2F)) mode_ = TEXT;
            return;
        }
        if (mode_ == CSI) {
            if (b >= 0x20 && b <= 0x3F) {
                params_ += char(b);
            } else {
                mode_ = TEXT;
                csi(char(b));
            }
            return;
        }
        if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
            utf8_ = utf8_ << 6 | (b & 0x3F);
            if (--utf8_left_ == 0) print(utf8_);
            return;
        }
        utf8_left_ = 0;
        if (b == 0x1B) mode_ = ESC;
        else if (b == '\r') col_ = 0, wrap_pending_ = false;
        else if (b == '\n') newline();
        else if (b == '\t') tab();
        else if (b == '\b') col_ = col_ > 0 ? col_ - 1 : 0, wrap_pending_ = false;
        else if (b < 0x20 || b == 0x7F) return;
        else if (b < 0x80) print(b);
        else if ((b & 0xE0) == 0xC0) utf8_ = b & 0x1F, utf8_left_ = 1;
        else if ((b & 0xF0) == 0xE0) utf8_ = b & 0x0F, utf8_left_ = 2;
        else if ((b & 0xF8) == 0xF0) utf8_ = b & 0x07, utf8_left_ = 3;
    }

    // A line feed; at the last line the screen scrolls up.
    void newline() {
        wrap_pending_ = false;
        if (row_ + 1 < lines_) {
            ++row_;
            return;
        }
        cells_.erase(cells_.begin(), cells_.begin() + cols_);
        cells_.resize(size_t(lines_) * size_t(cols_), blank());
    }

    void tab() {
        wrap_pending_ = false;
        do ++col_;
        while (col_ < cols_ - 1 && !tabs_[size_t(col_)]);
        if (col_ >= cols_) col_ = cols_ - 1;
    }

    void print(char32_t ch) {
        if (wrap_pending_) {
            wrap_pending_ = false;
            col_ = 0;
            if (row_ + 1 < lines_) ++row_;
        }
        VtCell c = pen_;
        c.ch = ch;
        cell(row_, col_) = c;
        last_ = ch;
        if (col_ + 1 < cols_) ++col_;
        else wrap_pending_ = true;
    }

    std::vector<int> numbers() const {
        std::vector<int> out;
        int n = -1;
        for (char c : params_) {
            if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
            else if (c == ';') out.push_back(n), n = -1;
        }
        out.push_back(n);
        return out;
    }

    void csi(char final) {
        if (!params_.empty() && (params_[0] == '?' || params_[0] == '>')) return;   // modes
        const std::vector<int> p = numbers();
        auto arg = [&p](size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
        auto clamp_col = [this](int c) { return c < 0 ? 0 : c >= cols_ ? cols_ - 1 : c; };
        auto clamp_row = [this](int r) { return r < 0 ? 0 : r >= lines_ ? lines_ - 1 : r; };
        if (final != 'm' && final != 'b') wrap_pending_ = false;
        switch (final) {
        case 'H': case 'f': row_ = clamp_row(arg(0, 1) - 1); col_ = clamp_col(arg(1, 1) - 1); break;
        case 'A': row_ = clamp_row(row_ - arg(0, 1)); break;
        case 'B': row_ = clamp_row(row_ + arg(0, 1)); break;
        case 'C': col_ = clamp_col(col_ + arg(0, 1)); break;
        case 'D': col_ = clamp_col(col_ - arg(0, 1)); break;
        case 'G': col_ = clamp_col(arg(0, 1) - 1); break;
        case 'd': row_ = clamp_row(arg(0, 1) - 1); break;
        case 'X':
            for (int c = col_; c < col_ + arg(0, 1) && c < cols_; ++c) cell(row_, c) = blank();
            break;
        case 'b':
            for (int i = 0; i < arg(0, 1); ++i) print(last_);
            break;
        case 'J': {
            // 0: from the cursor to the end; 2: all.
            const size_t from = p[0] == 2 ? 0 : size_t(row_) * size_t(cols_) + size_t(col_);
            for (size_t i = from; i < cells_.size(); ++i) cells_[i] = blank();
            break;
        }
        case 'm': sgr(p); break;
        case 'g':
            if (p[0] == 3) tabs_.assign(tabs_.size(), false);
            else if (p[0] <= 0) tabs_[size_t(col_)] = false;
            break;
        default: break;   // window operations, cursor styles and the like
        }
    }

    // An erased cell: blank in the current background colour.
    VtCell blank() const {
        VtCell c;
        c.bg = pen_.bg;
        return c;
    }

    void sgr(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            const int c = p[i] < 0 ? 0 : p[i];
            if (c == 0) pen_ = VtCell();
            else if (c == 1) pen_.bold = true;
            else if (c == 4) pen_.underline = true;
            else if (c == 5) pen_.blink = true;
            else if (c == 7) pen_.reverse = true;
            else if (c >= 30 && c <= 37) pen_.fg = c - 30;
            else if (c == 39) pen_.fg = -1;
            else if (c >= 40 && c <= 47) pen_.bg = c - 40;
            else if (c == 49) pen_.bg = -1;
            else if (c >= 90 && c <= 97) pen_.fg = c - 90 + 8;
            else if (c >= 100 && c <= 107) pen_.bg = c - 100 + 8;
            else if ((c == 38 || c == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (c == 38 ? pen_.fg : pen_.bg) = p[i + 2];
                i += 2;
            }
        }
    }
};

// How a terminal of a kind shows a PC attribute: colours with bright ones
// (16 or more), eight colours with bold and blink, or none.
enum class VtKind { COLOURS16, COLOURS8, MONO };

inline VtCell vt_expected(VtKind kind, const plat::PhysCell& p) {
    constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    VtCell v;
    v.ch = p.text ? plat::screen_text_char(p.ch) : plat::cp437_to_unicode(p.ch);
    const int fg = p.attr & 0x0F, bg = (p.attr >> 4) & 7;
    const bool blink = p.attr & 0x80;
    if (kind == VtKind::COLOURS16) {
        v.fg = ansi[fg & 7] + (fg & 8 ? 8 : 0);
        v.bg = ansi[bg] + (blink ? 8 : 0);
    } else if (kind == VtKind::COLOURS8) {
        v.fg = ansi[fg & 7];
        v.bg = ansi[bg];
        v.bold = fg & 8;
        v.blink = blink;
    } else {
        if (fg == 0 && bg == 0) v.ch = U' ';
        v.reverse = bg != 0;
        v.bold = fg & 8;
        v.underline = (fg & 7) == 1;
        v.blink = blink;
    }
    return v;
}

// Whether a terminal cell shows what was drawn: a blank shows only its
// background (and reverse and underline); a cleared cell, in the terminal's
// own colours, stands for a blank of attribute 07h.
inline bool vt_shows(VtKind kind, const plat::PhysCell& drawn, const VtCell& got) {
    const VtCell want = vt_expected(kind, drawn);
    if (got.ch != want.ch || got.reverse != want.reverse || got.underline != want.underline) return false;
    const bool cleared_default = drawn.ch == ' ' && drawn.attr == 0x07 && got.bg == -1 && got.fg == -1;
    if (kind != VtKind::MONO && got.bg != want.bg && !cleared_default) return false;
    if (want.ch == U' ') return true;
    return got.fg == want.fg && got.bold == want.bold && got.blink == want.blink;
}
