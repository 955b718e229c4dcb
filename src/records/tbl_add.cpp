// Adding records: a blank row at the bottom of the page, edited one record
// after another, and the default add-save hook.
#include "records/tbl_internal.h"

#include "records/autokey.h"
#include "records/fieldxfer.h"
#include "records/fileset.h"
#include "records/tbl_ui.h"
#include "records/trans.h"

#include <cstring>
#include <vector>

using namespace tbl;

namespace {

// The key-index key of a record, as the file set compares it.
bool same_key(const TableCtx& t, const uint8_t* a, const uint8_t* b) {
    const DbSlot& s = db_slot(t.db);
    if (!s.keys || t.key_index < 1 || t.key_index > s.key_count) return false;
    const KeyEntry& k = s.keys[t.key_index - 1];
    for (int p = 0; p < k.parts && p < KEY_PARTS; ++p)
        if (std::memcmp(a + k.offset[p], b + k.offset[p], size_t(k.length[p])) != 0) return false;
    return true;
}

// Finds the record reserved for the node (its prior copy) on the key index,
// waiting for its lock. 0 with the table's record in the buffer; DB_NOT_FOUND
// when the reservation is no longer there (its key not held, or deleted).
int find_reserved(TableCtx& t, const RowNode* n) {
    load(t, n->prior);
    quiet(t);
    set_access(t.db, t.key_index, *t.match, LOCK_WAIT);
    // A reservation that is gone is no failure to report; others are.
    FileSetState& fs = fileset_state();
    fs.quiet = true;
    const int r = find_rec(t.db, t.rec);
    quiet(t);
    if (r == DB_NOT_FOUND || r == DB_NO_MORE) return DB_NOT_FOUND;
    if (r != 0) return file_error(t.db, r, "FIND", fs.fatal_program.c_str());
    if (!same_key(t, static_cast<const uint8_t*>(t.rec), n->prior->rec())) {
        unlock_rec(t.db, t.rec);
        return DB_NOT_FOUND;
    }
    return 0;
}

// Leaving an add: the record reserved for it and never saved is deleted,
// unless another user has written into it meanwhile.
void drop_reserved(TableCtx& t, RowNode* n) {
    if (find_reserved(t, n) == 0) {
        if (rec_changed(t, n->prior)) unlock_rec(t.db, t.rec);
        else del_rec(t.db, t.rec);
    }
    prior_free(n);
}

// Makes room for one row at the bottom of the page and appends the blank
// node there.
void open_blank_row(TableCtx& t, RowNode** head, RowNode** cur, int attr) {
    *t.row = list_count(*head);
    if (t.rows <= 1) {
        *t.row = 0;
    } else {
        while (*t.row >= t.rows) {
            if (*head && (*head)->next) *head = (*head)->next;
            --*t.row;
        }
    }
    *t.direction = 1;
    append(t, head, cur);
    RowNode* blank = *cur;
    blank->state = NODE_BLANK;

    // Settle the page: at most rows nodes from the page head to the end and,
    // for the master table, at most one node kept above the page head.
    const int last = list_last(blank)->index;
    while (list_count(*head) > t.rows && (*head)->next) *head = (*head)->next;
    if (t.table_no == 1 && last > t.rows) {
        while ((*head)->prev && (*head)->prev->prev) {
            RowNode* gone = list_first(*head);
            unlink(gone);
            node_free(gone);
        }
        renumber(*head);
    }
    *t.row = blank->index - (*head)->index;
    if (t.rows > 1) tbl_show(t, head, cur, attr);
    else draw(t, SHOW_CURRENT, ROW_BLANK);
    *cur = blank;
    blank->state = NODE_STORED;
}

}  // namespace

int tbl_add(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr) {
    if (!permitted(t, TBL_PERM_ADD, "No Add Permissions")) return TBL_NO_PERMISSION;
    if (t.transactions) trans_begin(t);

    RowNode* old_head;
    int old_state, old_row;
    int go_on;
    // The last record saved and the row it was typed on.
    std::vector<uint8_t> saved;
    int saved_row = 0;
    do {
        old_head = *head;
        old_state = old_head ? old_head->state : 0;
        old_row = *t.row;
        open_blank_row(t, head, cur, attr);
        std::memset(t.rec, 0, size_t(t.rec_len));
        draw(t, SHOW_CURRENT, ROW_BLANK);
        go_on = t.edit ? t.edit(EDIT_ADD, t, head, cur, form) : 0;
        if (go_on && *cur) {
            saved.assign((*cur)->rec(), (*cur)->rec() + t.rec_len);
            saved_row = *t.row;
        }
    } while (go_on);

    if (*cur && (*cur)->prior) drop_reserved(t, *cur);
    if (t.table_no != 1 && *cur) {
        (*cur)->state = NODE_BLANK;
        draw(t, SHOW_CURRENT, ROW_BLANK);
    }
    if (t.transactions) trans_commit(t);

    // The blank node of the last add goes.
    access(t);
    RowNode* blank = list_last(*cur ? *cur : *head);
    RowNode* rest = blank ? (blank->prev ? blank->prev : blank->next) : nullptr;
    if (blank) {
        unlink(blank);
        node_free(blank);
        renumber(rest);
    }

    if (!saved.empty() && t.table_no == 1) {
        // The new records took their places in key order, not at the
        // bottom of the page: the page is read again around the last one.
        std::memcpy(t.rec, saved.data(), saved.size());
        const int r = tbl_page_at(t, head, cur, saved_row, attr);
        if (r == 0) return 0;
    }

    // Back to the page head and the row of the start of the last add (the
    // first node of the list when the page was empty then).
    *head = old_head ? old_head : list_first(rest);
    if (*head) {
        load(t, *head);
        (*head)->state = old_state;
    }
    *cur = *head;
    *t.row = 0;
    for (int i = 0; i < old_row && *cur && (*cur)->next; ++i) {
        *cur = (*cur)->next;
        ++*t.row;
    }

    int r = 0;
    if (*cur) {
        r = refind(t, *cur);
        if (r == 0 && (rec_changed(t, *cur) || (t.table_no != 1 && *t.row > 0))) {
            // The page is read again from its top row.
            if (t.messages) tbl_message("Adjusting Current Record");
            load(t, *head);
            t.last_cmd = CMD_FIND;
            *t.direction = 1;
            r = tbl_fill(t, head, cur);
            if (r == 0) {
                *cur = *head;
                *t.row = 0;
            }
        }
        load(t, *cur);
    }
    tbl_show(t, head, cur, attr);
    return r;
}

int tbl_save_new(TableCtx& t, RowNode**, RowNode** cur) {
    RowNode* n = *cur;
    if (!n) return 0;
    if (t.confirm && !tbl_ask("Add : Confirm ?")) return 0;
    store(t, n);

    int r;
    if (n->prior) {
        // Write over the record that reserved the key.
        r = find_reserved(t, n);
        if (r != 0 && r != DB_NOT_FOUND) {
            load(t, n);
            return 0;
        }
        if (r == 0) {
            const bool differs = rec_changed(t, n->prior);
            load(t, n);
            if (differs && !tbl_ask("Found Different Record for Update - Write Anyway ?")) {
                unlock_rec(t.db, t.rec);
                return 0;
            }
            r = upd_rec(t.db, t.rec);
            if (r == 0) prior_free(n);
        } else {
            // The reservation is gone (another user deleted it): the record
            // is added as a new one.
            prior_free(n);
            load(t, n);
            access(t);
            r = add_rec(t.db, t.rec);
        }
    } else {
        access(t);
        r = add_rec(t.db, t.rec);
    }
    if (r != 0) return 0;
    unlock_rec(t.db, t.rec);
    trans_state().uncommitted = true;
    if (t.transactions) trans_commit(t);
    return 1;
}
