// The entry screen's table context: its set-up and the hooks the table
// operations call back (row display, search-key entry, key choice, clock).
#pragma once

// Sets the context of the entry state as every pass uses it: the hooks,
// every right, 50 lock retries, 16 rows of 32-byte records, Home as the
// last command, the entry number as the auto-increment key.
void entry_table_init();

// The hooks.
void entry_show(int mode, int attr);
void entry_key_entry(int index);
void entry_key_choice();
void entry_clock();
