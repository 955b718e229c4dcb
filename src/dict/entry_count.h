// The entry count line of the entry screen: the number of entries in the
// dictionary at row 23, column 15 of the current window.
#pragma once

// "N entries   ", or "No entries   " for an empty dictionary, in colour 1:
// the entries not marked deleted.
void show_entry_count();
// The entries not marked deleted.
long live_entry_count();
// The entries are counted again at the next count line (after a delete).
void entry_count_changed();
