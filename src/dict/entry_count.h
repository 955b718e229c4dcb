// The entry count line of the entry screen: the number of entries in the
// dictionary at row 23, column 15 of the current window.
#pragma once

// "N entries   ", or "No entries   " for an empty dictionary, in colour 1.
void show_entry_count();
