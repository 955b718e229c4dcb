// Encoding screen updates for the terminal. Attributes become terminal
// renditions, with the colour and flag changes of one attribute change sent
// as one SGR sequence where the terminal's strings allow it. A row is sent as
// runs of equal cells: a run of blanks may be erased (ECH, where the terminal
// erases in the current background colour) and a run of one character
// repeated (REP), whichever costs fewest bytes, counting the cursor move to the next
// changed cell. Between changed cells the cursor moves by the shortest string
// the terminal has, or the unchanged cells are written again when that is
// shorter still.
#include "platform/term_encode.h"

#include "platform/cp437.h"
#include "platform/screen_codepage.h"
#include "platform/term_info.h"
#include "platform/text_decode.h"

#include <algorithm>
#include <string>

namespace plat {

namespace {

// PC colour numbers (blue = 1, red = 4) to terminal colour numbers.
constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string with(const std::string& c, int a) { return ti_param(c, a); }
std::string with(const std::string& c, int a, int b) { return ti_param(c, a, b); }

// The strings of the moves, erases and repeats, filled in once for each set
// of parameters: a flush asks for the same ones many times.
enum Filled : uint64_t { F_CUP, F_CUF, F_HPA, F_ECH, F_REP_A, F_REP_B };

const std::string& filled(const TermCaps& k, Filled which, int a, int b = 0) {
    const uint64_t key = which << 48 | uint64_t(uint32_t(a) & 0xFFFFFF) << 24 | (uint32_t(b) & 0xFFFFFF);
    auto it = k.filled.find(key);
    if (it != k.filled.end()) return it->second;
    std::string s;
    switch (which) {
    case F_CUP: s = with(k.cup, a, b); break;
    case F_CUF: s = with(k.cuf, a); break;
    case F_HPA: s = with(k.hpa, a); break;
    case F_ECH: s = with(k.ech, a); break;
    case F_REP_A: s = with(k.rep, 'A', a); break;
    case F_REP_B: s = with(k.rep, 'B', a); break;
    }
    return k.filled.emplace(key, std::move(s)).first->second;
}

// Rendition of an attribute: flags and terminal colours (-1: none).
struct Rendition {
    bool bold = false, blink = false, reverse = false, underline = false, hidden = false;
    int fg = -1, bg = -1;
};

Rendition rendition(const TermState& t, uint8_t a) {
    Rendition r;
    const int fg = a & 0x0F, bg = (a >> 4) & 7;
    const bool blink = a & 0x80;
    if (!t.colour) {
        // Monochrome: a background means reverse, intensity bold, foreground 1 underline.
        r.hidden = fg == 0 && bg == 0;
        r.reverse = bg != 0;
        r.bold = fg & 8;
        r.underline = (fg & 7) == 1;
        r.blink = blink;
        return r;
    }
    if (t.colours16) {
        r.fg = ansi[fg & 7] + (fg & 8 ? 8 : 0);
        r.bg = ansi[bg] + (blink ? 8 : 0);
    } else {
        r.fg = ansi[fg & 7];
        r.bg = ansi[bg];
        r.bold = fg & 8;
        r.blink = blink;
    }
    return r;
}

// End of the control sequence or character that starts at s[i].
size_t token_end(const std::string& s, size_t i) {
    if (s[i] != '\033' || i + 1 >= s.size()) return i + 1;
    size_t j = i + 1;
    const bool csi = s[j] == '[';
    if (csi) ++j;
    const char last = csi ? 0x3F : 0x2F;   // parameters and intermediates, or intermediates
    while (j < s.size() && s[j] >= 0x20 && s[j] <= last) ++j;
    return j < s.size() ? j + 1 : j;
}

// The parameters of a plain SGR sequence ("\033[1;37m"), "0" for none;
// false when the token is something else.
bool sgr_params(const std::string& token, std::string& params) {
    if (token.size() < 3 || token.compare(0, 2, "\033[") != 0 || token.back() != 'm') return false;
    params = token.substr(2, token.size() - 3);
    for (char c : params)
        if (!(c >= '0' && c <= '9') && c != ';') return false;
    if (params.empty()) params = "0";
    return true;
}

// Collects the strings of one attribute change; SGR sequences that follow
// one another become one sequence with all their parameters.
struct SgrJoin {
    std::string out;
    size_t open = std::string::npos;   // where out's last SGR sequence starts, npos when others followed it

    void add(const std::string& cap) {
        for (size_t i = 0; i < cap.size();) {
            const size_t end = token_end(cap, i);
            const std::string token = cap.substr(i, end - i);
            std::string params;
            if (!sgr_params(token, params)) {
                out += token;
                open = std::string::npos;
            } else if (open == std::string::npos) {
                open = out.size();
                out += token;
            } else {
                out.pop_back();
                if (out.size() == open + 2) out += '0';   // "\033[m" is "\033[0m"
                out += ";" + params + "m";
            }
            i = end;
        }
    }
};

bool same(const PhysCell& a, const PhysCell& b) { return a.ch == b.ch && a.attr == b.attr && a.text == b.text; }

// The character a cell shows, as sent.
void append_glyph(const TermState& t, std::string& out, const PhysCell& cell) {
    const bool hidden = !t.colour && (cell.attr & 0x7F) == 0;
    append_utf8_char(out, hidden ? U' ' : cell.text ? screen_text_char(cell.ch) : cp437_to_unicode(cell.ch));
}

// The shortest string that takes the cursor along a row from from_col
// (known) to col: a move, or tabs to the last column stop on the way and a
// move from there.
std::string along_row(const TermState& t, int row, int from_col, int col) {
    const TermCaps& k = t.caps;
    std::string best = filled(k, F_CUP, row, col);
    auto consider = [&best](const std::string& s) {
        if (s.size() < best.size()) best = s;
    };
    if (col == from_col) return "";
    if (col == 0) consider("\r");
    if (col == from_col + 1 && !k.cuf1.empty()) consider(k.cuf1);
    if (col > from_col && !k.cuf.empty()) consider(filled(k, F_CUF, col - from_col));
    if (!k.hpa.empty()) consider(filled(k, F_HPA, col));
    if (col > from_col && t.stops_shown && t.tabs_ok) {
        const auto first = std::upper_bound(t.stops.begin(), t.stops.end(), from_col);
        const auto end = std::upper_bound(first, t.stops.end(), col);
        if (end != first) {
            const int last = *(end - 1);
            std::string tabs;
            for (auto i = first; i != end; ++i) tabs += k.ht;
            const std::string rest = last == col            ? ""
                                     : col == last + 1 && !k.cuf1.empty() ? k.cuf1
                                     : k.cuf.empty()        ? ""
                                                            : filled(k, F_CUF, col - last);
            if (last == col || !rest.empty()) consider(tabs + rest);
        }
    }
    return best;
}

// The shortest string that takes the cursor from (from_row, from_col) to
// (row, col); from_row -1: not known. The next row is reached by a newline
// and a move along it (never from the last row, where a newline scrolls).
std::string move_bytes(const TermState& t, int from_row, int from_col, int row, int col) {
    if (from_row == row && from_col == col) return "";
    if (from_row == row && from_col >= 0) return along_row(t, row, from_col, col);
    std::string best = filled(t.caps, F_CUP, row, col);
    if (from_row >= 0 && row == from_row + 1 && !t.caps.nel.empty()) {
        const std::string down = t.caps.nel + along_row(t, row, 0, col);
        if (down.size() < best.size()) best = down;
    }
    return best;
}

// The bytes that take the cursor from (from_row, from_col) to col of row:
// a move, or the cells between written again when the terminal writes with
// their attribute (attr; -1 unknown) and that is shorter.
std::string reach_bytes(const TermState& t, int from_row, int from_col, int row, int col, const PhysCell* want,
                        int attr) {
    std::string best = move_bytes(t, from_row, from_col, row, col);
    if (best.empty() || from_row != row || from_col < 0 || from_col > col || attr < 0) return best;
    std::string again;
    for (int c = from_col; c < col; ++c) {
        if (want[c].attr != attr) return best;
        append_glyph(t, again, want[c]);
        if (again.size() >= best.size()) return best;
    }
    return again;
}

void approach(TermState& t, int row, int col, const PhysCell* want) {
    t.out += reach_bytes(t, t.term_row, t.term_col, row, col, want, t.term_attr);
    t.term_row = row;
    t.term_col = col;
}

// The repeat string for n copies of a glyph (the glyph once, then the
// request for n - 1 more); "" when the terminal has none or the glyph is not
// printable ASCII: terminals that take the request (tmux) repeat no other
// character.
std::string repeat_bytes(const TermCaps& k, const std::string& glyph, int n) {
    if (k.rep.empty() || glyph.size() != 1 || glyph[0] < 0x20 || glyph[0] > 0x7E) return "";
    const std::string &a = filled(k, F_REP_A, n), &b = filled(k, F_REP_B, n);
    if (a.size() != b.size()) return "";
    size_t at = std::string::npos;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (at != std::string::npos || a[i] != 'A' || b[i] != 'B') return "";
        at = i;
    }
    if (at == std::string::npos) return "";
    return a.substr(0, at) + glyph + a.substr(at + 1);
}

// Blanks can be erased: the terminal erases in the current background
// colour, and backgrounds are colours (not reverse video).
bool can_erase(const TermState& t) { return t.colour && t.caps.bce && !t.caps.ech.empty(); }

// Sends n cells equal to cell from the cursor at (row, col); next is the
// changed cell that follows on the row (-1: none), to count the move there.
void put_run(TermState& t, int row, int col, int n, const PhysCell& cell, int next, const PhysCell* want) {
    term_set_attr(t, cell.attr);
    std::string glyph;
    append_glyph(t, glyph, cell);
    auto then = [&](int from) {
        return next < 0 ? size_t(0) : reach_bytes(t, row, from, row, next, want, cell.attr).size();
    };
    enum { PLAIN, ERASE, REPEAT } how = PLAIN;
    size_t cost = glyph.size() * size_t(n) + then(col + n);
    std::string erase, repeat;
    if (n > 1 && glyph == " " && can_erase(t)) {
        erase = filled(t.caps, F_ECH, n);
        const size_t c = erase.size() + then(col);
        if (!erase.empty() && c < cost) how = ERASE, cost = c;
    }
    // A repeat stays off the last column, where the cursor's place after
    // writing differs between terminals.
    if (n > 1 && col + n < t.cols) {
        repeat = repeat_bytes(t.caps, glyph, n);
        const size_t c = repeat.size() + then(col + n);
        if (!repeat.empty() && c < cost) how = REPEAT, cost = c;
    }
    if (how == ERASE) {
        t.out += erase;   // the cursor stays
        return;
    }
    if (how == REPEAT) {
        t.out += repeat;
    } else {
        for (int i = 0; i < n; ++i) t.out += glyph;
    }
    t.term_col = col + n;
    if (t.term_col >= t.cols) t.term_row = t.term_col = -1;   // at the margin: not known
}

}  // namespace

void term_set_attr(TermState& t, uint8_t a) {
    if (t.term_attr == a) return;
    const TermCaps& k = t.caps;
    const Rendition want = rendition(t, a);
    const bool known = t.term_attr >= 0;
    const Rendition now = known ? rendition(t, static_cast<uint8_t>(t.term_attr)) : Rendition();
    // Flags can only be switched off all together.
    const bool reset = !known || (now.bold && !want.bold) || (now.blink && !want.blink) ||
                       (now.reverse && !want.reverse) || (now.underline && !want.underline);
    SgrJoin s;
    if (reset) s.add(k.sgr0);
    const Rendition& from = reset ? Rendition() : now;
    if (want.bold && !from.bold) s.add(k.bold);
    if (want.blink && !from.blink) s.add(k.blink);
    if (want.reverse && !from.reverse) s.add(k.rev);
    if (want.underline && !from.underline) s.add(k.smul);
    if (want.fg >= 0 && want.fg != from.fg) s.add(with(k.setaf, want.fg));
    if (want.bg >= 0 && want.bg != from.bg) s.add(with(k.setab, want.bg));
    t.out += s.out;
    t.term_attr = a;
}

void term_move_to(TermState& t, int row, int col) {
    t.out += move_bytes(t, t.term_row, t.term_col, row, col);
    t.term_row = row;
    t.term_col = col;
}

void term_update_row(TermState& t, int row, const PhysCell* want, int limit, bool all) {
    PhysCell* shown = &t.shown[static_cast<size_t>(row) * static_cast<size_t>(t.cols)];
    auto changed = [&](int c) { return all || !same(want[c], shown[c]); };
    for (int c = 0;;) {
        while (c < limit && !changed(c)) ++c;
        if (c >= limit) return;
        approach(t, row, c, want);
        // The run of cells like this one, up to the last changed one (cells
        // between that already show it may be sent again).
        int n = 1;
        for (int j = c + 1; j < limit && same(want[j], want[c]); ++j)
            if (changed(j)) n = j - c + 1;
        int next = c + n;
        while (next < limit && !changed(next)) ++next;
        put_run(t, row, c, n, want[c], next < limit ? next : -1, want);
        for (int j = c; j < c + n; ++j) shown[j] = want[j];
        c += n;
    }
}

}  // namespace plat
