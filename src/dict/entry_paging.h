// Moving on the entry screen's page beyond one row: PgUp and PgDn (the
// wheel arrives as them) turn the page; a click on a page row makes that
// row current; a new key order reads the page again around the current
// entry.
#pragma once

#include "screen/keys.h"

// The key the hot spots of the page rows push when a row is clicked.
inline constexpr KeyCode ROW_CLICK = M_Menu;

// The next (down) or the previous page; the current row keeps its place
// on the screen, and goes to the last (first) row at the end (start).
void entry_page(bool down);
// Steps to the page row given (0-based) when it holds an entry.
void entry_move_to(int row);
// The row a click reached, from the mouse position; -1 when off the page.
int entry_clicked_row();
// The hot spots over the page rows, while the action bar runs.
void entry_row_spots(bool on);
// The page read again in the order just chosen, the current entry kept on
// its row.
void entry_reorder();
