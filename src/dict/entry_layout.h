// The static layout of the entry screen: the header band with "Other", the
// selected database line, the framed page with its headings and column
// lines, the entry count line; and the empty page.
#pragma once

// Draws the static layout into the current window.
void draw_entry_layout();
// The selected database line of row 4: the selected name in colour 12, or
// "no  selection" / "empty system" in colour 1.
void draw_selected_db();
// "_" in every cell of every field column of the 16 page rows.
void draw_empty_page();
