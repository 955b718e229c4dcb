// One pass of the entry screen: the action bar, the key loop over the table
// operations, the Delete rules and the small-dictionary rule. The pass ends
// by Esc (run flag 0), by a main-menu result other than 0, or when a
// small dictionary was changed (the next pass rebuilds its indexes).
#pragma once

#include "screen/keys.h"

// The action bar's items: Add, Change, Delete, Select, Top, End, Next, Prev,
// Keys, Other.
inline constexpr int ENTRY_ACTIONS = 10;
inline constexpr int ACTION_OTHER = 9;

// The key that stands for an action of the bar.
KeyCode action_key(int action);

// Runs a pass on the open dictionary; the run flag of the entry state tells
// the caller whether to run another.
void entry_pass(KeyCode initial = 0);

// The Delete command with its pack and "Zap" rules.
void entry_delete();
