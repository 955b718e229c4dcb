// The entry count line.
#include "dict/entry_count.h"

#include "dict/entry_state.h"
#include "kit/kit.h"
#include "kit/kit_selection.h"
#include "records/fileset.h"
#include "screen/draw.h"

namespace {

// Records marked deleted in the open dictionary, read from the table
// without moving the file set's position.
long count_deleted() {
    const EntryState& e = entry_state();
    if (e.db < 0 || e.db >= DB_MAX || !db_slot(e.db).in_use) return 0;
    const KitSelection on_table(db_slot(e.db).engine_ref);
    const long here = kit_recno();
    const long total = kit_reccount();
    long deleted = 0;
    for (long r = 1; r <= total; ++r) {
        if (kit_go(r) != 0) break;
        const char* rec = kit_record_buffer();
        // The record's first byte is its deletion flag, ahead of the field bytes.
        if (rec && rec[0] == '*') ++deleted;
    }
    // The scan moved the table's record pointer, so it goes back to where it stood.
    if (here > 0) kit_go(here);
    return deleted;
}

}  // namespace

void entry_count_changed() { entry_state().counted_records = -1; }

// Scans the table only when the record count differs from the remembered one; a delete mark alone
// need not change it, hence entry_count_changed. 10 records with 2 marked give 8.
long live_entry_count() {
    EntryState& e = entry_state();
    const long n = dict_count();
    if (n != e.counted_records) {
        e.counted_deleted = count_deleted();
        e.counted_records = n;
    }
    return n - e.counted_deleted;
}

void show_entry_count() {
    const long n = live_entry_count();
    // The trailing blanks wipe the tail of a longer earlier line, as when 100 becomes 99.
    if (n < 1) printf_w(23, 15, 1, "%s entries   ", "No");
    else printf_w(23, 15, 1, "%ld entries   ", n);
}
