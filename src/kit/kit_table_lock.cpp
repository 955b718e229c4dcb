// Held mode, and the two ways into it: the whole-table lock of a handle (one
// write lock over the header byte and every record byte, which every other
// writer's header and record locks collide with) and the exclusive open.
// While either is held the kit keeps the count, the index blocks and the
// records in memory and takes no per-step locks; leaving puts every index
// change on disk, leaving the files as appends and writes one at a time
// would have.
#include "kit/kit_state.h"

using namespace kit;

namespace {

// Releases the table lock except for the record bytes this handle locked
// while it was held, which stay locked (as a record lock taken alone would).
// -1 when a sync before the release failed (reported).
int release_table_lock(Table& t) {
    int64_t from = kLockBase;
    const int64_t end = kLockBase + kTableLockLength;
    int result = 0;
    for (long rec : t.locks) {
        int64_t at = kLockBase + rec;
        if (at < from || at >= end) continue;
        if (at > from && lock_release(t.fd, from, at - from) != 0) result = -1;
        from = at + 1;
    }
    if (end > from && lock_release(t.fd, from, end - from) != 0) result = -1;
    return result;
}

}  // namespace

namespace kit {

int enter_held(Table& t) {
    if (t.held) return 0;
    refresh_count(t);
    t.held = true;
    if (index_hold(t, true) != 0) {
        leave_held(t);
        return -1;
    }
    return 0;
}

int leave_held(Table& t) {
    if (!t.held) return 0;
    int result = index_hold(t, false);
    cache_drop(t);
    t.held = false;
    refresh_count(t);
    return result;
}

}  // namespace kit

int kit_lock_table(int wait) {
    Table* t = current_table("lock table");
    if (!t) return -1;
    if (t->table_lock) return 0;
    long ms = wait == 0 ? 0 : wait > 0 ? long(wait) * 1000 : -1;
    // A read-only handle takes a read lock: it keeps writers out as well.
    int r = lock_wait(t->fd, t->read_only ? LK_READ : LK_WRITE, kLockBase, kTableLockLength, ms);
    if (r == 1) {
        note(KIT_E_LOCKED);
        return -2;
    }
    if (r != 0) return fail(KIT_E_LOCKED, "lock table " + t->path);
    t->table_lock = true;
    if (enter_held(*t) != 0) {
        kit_unlock_table();
        return -1;
    }
    return 0;
}

int kit_unlock_table() {
    Table* t = current_table("unlock table");
    if (!t) return -1;
    if (!t->table_lock) return 0;
    // Every index change on disk before anyone else may write; under the
    // exclusive open nobody can, and held mode goes on.
    int result = t->exclusive ? 0 : leave_held(*t);
    t->table_lock = false;
    if (release_table_lock(*t) != 0) result = -1;
    return result;
}

int kit_table_locked() {
    Table* t = current_table("table locked");
    if (!t) return -1;
    return t->table_lock ? 1 : 0;
}
