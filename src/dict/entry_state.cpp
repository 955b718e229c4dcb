// The full-screen phase's state and the dictionary's record description.
#include "dict/entry_state.h"

#include "dict/entry_table.h"
#include "kit/kit.h"
#include "records/fileset.h"

#include <cstring>

namespace {

void describe(EntryState& e);

// The description points into the state itself: it is made in place.
EntryState g_state;
const bool g_described = (describe(g_state), true);

// The description of the dictionary record for the file set: a copy of the
// one description (records/dbfdata.h), its names kept in the state.
void describe(EntryState& e) {
    const DictDesc d;
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        std::strncpy(e.names[i], d.names[i], sizeof e.names[i] - 1);
        e.fields[i] = d.fields[i];
        e.fields[i].name = e.names[i];
    }
    e.fields[DICT_FIELD_COUNT] = FIELD_END;
    for (int k = 0; k <= DICT_KEY_COUNT; ++k) e.keys[k] = d.keys[k];
}

}  // namespace

EntryState& entry_state() { return g_state; }

void entry_state_reset() {
    g_state = EntryState{};
    describe(g_state);
    entry_table_init();
}

long dict_count() {
    const EntryState& e = entry_state();
    if (e.db < 0 || e.db >= DB_MAX || !db_slot(e.db).in_use) return 0;
    const int previous = kit_select(db_slot(e.db).engine_ref);
    const long n = kit_reccount();
    if (previous >= 0) kit_select(previous);
    return n < 0 ? 0 : n;
}
