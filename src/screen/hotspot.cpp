// Hot spots: clickable screen rectangles in levels. A click on a spot of
// the current level reports its value; a release on a spot of a lower level
// (a key bar under a dialog) pushes one Esc per level in between and then
// the spot's key.
#include "screen/mouse.h"

#include <cstring>

namespace {

// An absent text matches only a null pointer, so a spot with an empty text is a different one.
bool same_text(const std::optional<std::string>& a, const char* b) {
    if (!a || !b) return !a && !b;
    return *a == b;
}

// Call this before erasing a spot: last_hit holds its address, which hot_hit later compares.
void forget_hit(const HotSpot& h) {
    MouseState& m = mouse_state();
    if (m.last_hit == &h) m.last_hit = nullptr;
}

}  // namespace

int hot_level() { return mouse_state().hot_level; }
void hot_raise() { ++mouse_state().hot_level; }
// Only the number changes here; the spots of the level stay until hot_drop.
void hot_lower() {
    MouseState& m = mouse_state();
    if (m.hot_level > 0) --m.hot_level;
}

int hot_add(int row, int col, int last_row, int last_col, KeyCode key, int value, const char* text) {
    MouseState& m = mouse_state();
    if (!m.present) return 0;
    // Key and value are not compared, so adding the same rectangle and text again keeps the first
    // spot's key and value.
    for (const HotSpot& h : m.spots)
        if (h.row == row && h.col == col && h.last_row == last_row && h.last_col == last_col &&
            h.level == m.hot_level && same_text(h.text, text))
            return 0;
    HotSpot h;
    h.level = m.hot_level;
    h.key = key;
    h.value = value;
    h.row = row;
    h.col = col;
    h.last_row = last_row;
    h.last_col = last_col;
    if (text) h.text = std::string(text);
    m.spots.push_back(std::move(h));
    return 1;
}

// Removes from the first spot of the level to the end of the list, so levels 0, 0, 1, 2 with level
// 1 dropped leave the two of level 0. This relies on higher levels being added later.
void hot_drop(int level) {
    MouseState& m = mouse_state();
    auto it = m.spots.begin();
    while (it != m.spots.end() && it->level != level) ++it;
    if (it == m.spots.end()) return;
    // Level 0 ends the program's use of hot spots: everything goes.
    if (level == 0) it = m.spots.begin();
    for (auto j = it; j != m.spots.end(); ++j) forget_hit(*j);
    m.spots.erase(it, m.spots.end());
}

void hot_remove(KeyCode key, int value, const char* text) {
    MouseState& m = mouse_state();
    auto it = m.spots.begin();
    while (it != m.spots.end() && it->level != m.hot_level) ++it;
    for (; it != m.spots.end() && it->level == m.hot_level; ++it) {
        if (it->key == key && it->value == value && same_text(it->text, text)) {
            forget_hit(*it);
            m.spots.erase(it);
            return;
        }
    }
}

void hot_clear_row(int row) {
    MouseState& m = mouse_state();
    auto it = m.spots.begin();
    while (it != m.spots.end() && it->level < m.hot_level) ++it;
    while (it != m.spots.end()) {
        // Spots more than one row tall are kept.
        if (it->row == row && it->last_row == row) {
            forget_hit(*it);
            it = m.spots.erase(it);
        } else {
            ++it;
        }
    }
}

int hot_hit(int* value, KeyCode event) {
    MouseState& m = mouse_state();
    if (!m.present) return 0;
    const HotSpot* hit = nullptr;
    // No break: the last match wins, so a later spot covers earlier ones beneath it.
    for (const HotSpot& h : m.spots)
        if (m.row >= h.row && m.row <= h.last_row && m.col >= h.col && m.col <= h.last_col) hit = &h;
    if (!hit) return 0;
    // A press on a lower level's spot already pushes its keys; this stops the following release
    // from pushing them again.
    if (hit == m.last_hit && hit->level != m.hot_level) return 0;
    m.last_hit = hit;
    if (value) {
        if (hit->level == m.hot_level) {
            // A negative value leaves the caller's variable unchanged.
            if (hit->value >= 0) *value = hit->value;
        } else {
            *value = 0;
        }
    }
    if (event != M_Release && hit->level == m.hot_level) return 1;
    // A level 0 spot hit at level 2 pushes two Esc, then its own key unless that is 0.
    for (int i = hit->level; i < m.hot_level; ++i) pushkey(Esc);
    if (hit->key) pushkey(hit->key);
    return 1;
}
