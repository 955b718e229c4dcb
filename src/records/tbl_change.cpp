// Changing the current record: edited under its lock, with the record as it
// stood kept as the node's prior copy, and the default change-save hook.
#include "records/tbl_internal.h"

#include "records/fieldxfer.h"
#include "records/fileset.h"
#include "records/tbl_ui.h"
#include "records/trans.h"

#include <cstring>
#include <vector>

using namespace tbl;

namespace {

// The number (from 1) of the first unique key of the table, 0 without one.
int unique_key(const DbSlot& s) {
    for (int k = 0; s.keys && k < s.key_count; ++k)
        if (s.keys[k].dups == 0) return k + 1;
    return 0;
}

bool same_key(const KeyEntry& k, const uint8_t* a, const uint8_t* b) {
    for (int p = 0; p < k.parts && p < KEY_PARTS; ++p)
        if (std::memcmp(a + k.offset[p], b + k.offset[p], size_t(k.length[p])) != 0) return false;
    return true;
}

// Once the record is locked, reads it again by the table's unique key: the
// page may hold an older version that another user has changed since, and
// the edit must start from the stored one or it would undo that change.
// 0 with the stored record in the buffer; a failure code (the buffer as it
// was) when the record is no longer there. Without a unique key there is
// nothing to read it by, and the buffer stays as it is.
int reread_locked(TableCtx& t) {
    const DbSlot& s = db_slot(t.db);
    const int key = unique_key(s);
    if (key == 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(t.rec);
    const std::vector<uint8_t> mine(bytes, bytes + t.rec_len);
    quiet(t);
    set_access(t.db, key, MATCH_NONE, t.lock_retries);
    FileSetState& fs = fileset_state();
    fs.quiet = true;
    int r = find_rec(t.db, t.rec);
    if (r == 0 && !same_key(s.keys[key - 1], bytes, mine.data())) r = DB_NOT_FOUND;
    access(t);
    if (r != 0) {
        std::memcpy(t.rec, mine.data(), mine.size());
        file_error(t.db, r, "FIND", fs.fatal_program.c_str());
    }
    return r;
}

}  // namespace

int tbl_change(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr) {
    if (!permitted(t, TBL_PERM_CHANGE, "No Change Permissions")) return TBL_NO_PERMISSION;
    RowNode* n = *cur;
    if (!n) return 0;
    if (n->state == NODE_BLANK) {
        tbl_message("Fatal : Already Deleted");
        return 0;
    }
    prior_set(t, n);
    quiet(t);
    int r = lock_rec(t.db, t.rec);
    if (r != 0) {
        prior_free(n);
        return r;
    }
    r = reread_locked(t);
    if (r != 0) {
        unlock_rec(t.db, t.rec);
        load(t, n);
        prior_free(n);
        return r;
    }
    if (rec_changed(t, n->prior)) {
        if (t.messages) tbl_message("Record out of Sequence !");
        store(t, n);
        prior_set(t, n);
        draw(t, SHOW_CURRENT, attr);
    }
    if (t.transactions) trans_begin(t);

    int go_on;
    do {
        tbl_set_last_key(Enter);
        go_on = t.edit ? t.edit(EDIT_CHANGE, t, head, cur, form) : 0;
        if (!go_on && t.confirm && rec_changed(t, n->prior) && !tbl_ask("Update : Abandon Changes ?"))
            go_on = 1;
    } while (go_on);

    unlock_rec(t.db, t.rec);
    if (t.transactions) trans_commit(t);
    // The saved version when the change was written, the old one when the
    // changes were abandoned.
    copy_rec(t, n, n->prior);
    load(t, n);
    draw(t, SHOW_CURRENT, attr);
    prior_free(n);
    return 0;
}

int tbl_save_change(TableCtx& t, RowNode**, RowNode** cur) {
    RowNode* n = *cur;
    if (!n || !n->prior) {
        tbl_message("Fatal : No Current Record");
        return 0;
    }
    if (!rec_changed(t, n->prior)) {
        if (t.confirm) tbl_message("Update : No Changes Made");
        return 0;
    }
    if (t.confirm && !tbl_ask("Update : Save Changes ?")) return 0;
    quiet(t);
    const int r = upd_rec(t.db, t.rec);
    trans_state().uncommitted = true;
    if (t.transactions) {
        if (r == 0) trans_commit(t);
        else trans_rollback(t);
    }
    if (r != 0) {
        // The edit goes on under the lock.
        quiet(t);
        lock_rec(t.db, t.rec);
        return 0;
    }
    store(t, n->prior);
    store(t, n);
    return 1;
}
