// Deleting the current record: the record goes from the table and its node
// from the page; the next record (or the previous one) becomes current.
#include "records/tbl_internal.h"

#include "records/fieldxfer.h"
#include "records/fileset.h"
#include "records/tbl_ui.h"

using namespace tbl;

int tbl_delete(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    if (!permitted(t, TBL_PERM_DELETE, "No Delete Permissions")) return TBL_NO_PERMISSION;
    RowNode* gone = *cur;
    if (!gone) return 0;
    if (gone->state == NODE_BLANK) {
        tbl_message("Fatal : Already Deleted");
        return 0;
    }
    if (t.confirm && !tbl_ask("Delete : Are you sure ?")) return 0;
    quiet(t);
    int r = lock_rec(t.db, t.rec);
    if (r != 0) {
        unlock_rec(t.db, t.rec);
        return r;
    }
    r = del_rec(t.db, t.rec);
    if (r != 0) return r;

    // The new current node: the next one, else the previous one, each read
    // from the table so that the position stands on it.
    RowNode* next = gone->next;
    RowNode* prev = gone->prev;
    RowNode* chosen = nullptr;
    bool read = false;
    int got = 0;
    if (next) {
        read = true;
        got = next_rec(t.db, t.rec);
        if (got == 0) chosen = next;
    }
    if (!chosen && prev) {
        // The row above takes the place of the current one.
        if (--*t.row < 0) {
            *t.row = 0;
            *head = prev;
        }
        read = true;
        got = prev_rec(t.db, t.rec);
        if (got == 0) chosen = prev;
    }
    if (read && !chosen) {
        tbl_free(t, head, cur);
        return 0;
    }
    if (chosen) {
        unlock_rec(t.db, t.rec);
        if (rec_changed(t, chosen)) {
            if (t.messages) tbl_message("Record out of Sequence !");
            store(t, chosen);
        }
    }
    if (*t.row == 0) *head = chosen;
    unlink(gone);
    node_free(gone);
    *cur = chosen;
    if (chosen) {
        renumber(chosen);
        load(t, chosen);
    } else {
        *head = nullptr;
        *t.row = 0;
    }
    tbl_show(t, head, cur, attr);
    return 0;
}
