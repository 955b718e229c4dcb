// The key order line of the entry screen: row 4, right of the selected
// database, up to the frame's right edge: "by Fieldname, exact".
#pragma once

#include <string>

// The text for a key order (1 entry number, 2 database, 3 field name) and
// match mode.
std::string key_order_text(int index, int match);
// Draws the line for the order in use into the current window.
void draw_key_order();
