// The terminal's tab stops at the screen's column stops.
#include "platform/term_tabs.h"

#include "platform/term_encode.h"
#include "platform/term_info.h"

#include <algorithm>
#include <termios.h>

namespace plat {

// Keeps the wanted column stops in the shared TermState and turns them into tab stop bytes.
// term_column_stops only records a new list and clears stops_shown; at a later flush
// term_send_stops appends the bytes to t.out. From then on stops_changed makes
// term_initial_stops_bytes return the way back, used on leaving and in the prepared signal bytes.
bool term_tabs_usable(const TermState& t) {
    const TermCaps& k = t.caps;
    // The initial stops are put back with forward moves.
    if (k.ht.empty() || k.hts.empty() || k.tbc.empty() || k.cuf.empty() || !t.saved_ok) return false;
    const bool expands = (t.saved.c_oflag & OPOST) && (t.saved.c_oflag & TABDLY) == TAB3;
    return !expands;
}

void term_column_stops(const int* cols, int count) {
    TermState& t = term_state();
    std::vector<int> stops(cols, cols + (count > 0 ? count : 0));
    // A stop at the first column is never reached by a tab.
    std::erase_if(stops, [](int c) { return c < 1; });
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    if (stops == t.stops) return;
    t.stops.swap(stops);
    t.stops_shown = false;
}

bool term_send_stops(TermState& t) {
    if (t.stops_shown || t.stops.empty() || !t.tabs_ok) return false;
    t.out += t.caps.tbc;
    const int row = t.term_row >= 0 ? t.term_row : 0;
    for (int c : t.stops) {
        // The list is sorted, so the stops after this one lie outside the screen too.
        if (c >= t.cols) break;
        term_move_to(t, row, c);
        t.out += t.caps.hts;
    }
    t.stops_shown = true;
    // True only for the first change since the terminal had its initial stops, when the caller
    // must rebuild the restore bytes.
    const bool changed = !t.stops_changed;
    t.stops_changed = true;
    return changed;
}

std::string term_initial_stops_bytes(const TermState& t) {
    if (!t.stops_changed) return "";
    const TermCaps& k = t.caps;
    const int every = k.init_tabs > 0 ? k.init_tabs : 8;
    std::string s = k.sc + k.tbc + "\r";
    // Each move is relative to the last stop: with every = 8 and 80 columns, stops are set at 8,
    // 16 and so on to 72.
    for (int c = every; c < t.cols; c += every) s += ti_param(k.cuf, every) + k.hts;
    return s + k.rc;
}

}  // namespace plat
