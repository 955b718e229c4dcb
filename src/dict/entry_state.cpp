// The full-screen phase's state and the dictionary's record description.
#include "dict/entry_state.h"

#include "dict/entry_table.h"
#include "kit/kit.h"
#include "kit/kit_selection.h"
#include "records/fileset.h"
#include "screen/msgbox.h"

#include <cstring>

namespace {

// The description of the dictionary record for the file set, its names
// kept in the state.
void describe(EntryState& e) { dict_describe(e.names, e.fields, e.keys); }

}  // namespace

// The description points into the state itself: it is made in place.
EntryState& entry_state() {
    static EntryState s;
    static const bool described = (describe(s), true);
    (void)described;
    return s;
}

void entry_reset() {
    EntryState& s = entry_state();
    s = EntryState{};
    describe(s);
    entry_table_init();
}

void entry_message(const char* text) {
    if (const auto seen = entry_state().seen) seen(text);
    msg_box("%s", text);
}

long dict_count() {
    const EntryState& e = entry_state();
    if (e.db < 0 || e.db >= DB_MAX || !db_slot(e.db).in_use) return 0;
    const KitSelection on_table(db_slot(e.db).engine_ref);
    const long n = kit_reccount();
    return n < 0 ? 0 : n;
}
