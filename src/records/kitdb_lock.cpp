// The kit adaptor's record locks.
#include "records/kitdb_internal.h"

#include "kit/kit.h"

// Locks and unlocks records through the kit and turns its results into file set codes; a lock
// result of -2 becomes DB_LOCKED, the one code on which the file set tries again.
int kdb_lock_record(int db, long recno) {
    const int r = kit_lock(recno, 0);
    if (r == 0) return 0;
    if (r == -2) return DB_LOCKED;
    if (r == -1) return kit_fail(db, "KIT LOCK");
    return DB_NOT_FOUND;
}

int kdb_lock(int db, void*) {
    const DbSlot& s = db_slot(db);
    const long rec = kitdb_state().areas[size_t(db)].cur_rec;
    // cur_rec is 0 while an add is pending.
    if (s.lock_retries == LOCK_NONE || rec == 0) return 0;
    kit_select(s.engine_ref);
    return kdb_lock_record(db, rec);
}

int kdb_unlock(int db) {
    const DbSlot& s = db_slot(db);
    if (s.lock_retries == LOCK_NONE) return 0;
    kit_select(s.engine_ref);
    if (kit_unlock(-1) < 0) return kit_fail(db, "KIT ULOCK1");
    if (kit_index_unlock(-1) < 0) return kit_fail(db, "KIT ULOCK2");
    return 0;
}
