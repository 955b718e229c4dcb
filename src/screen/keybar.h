// The key bar: one line at the bottom of the managed screen naming the keys
// the current screen accepts, each name clickable. It is a child window of
// the current window, made the first time that window shows a key bar and
// deleted with it.
#pragma once

#include "screen/keys.h"

#include <initializer_list>

// A key and its label. A label beginning with "," joins the pair to the
// next one: no blank after the key name and no hot spot of its own (the
// arrows before "Move" read as one item). "^" in a label toggles the
// highlight and is not shown.
struct KeyLabel {
    KeyCode key;
    const char* label;
};

// Draws the pairs up to the first with key 0 (or the end of the list).
void keybar(std::initializer_list<KeyLabel> pairs);
void keybar(const KeyLabel* pairs);
