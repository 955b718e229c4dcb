// Reading by key: a page from a key the user types (select) or from the key
// held in the page head (seek), and the choice of the index.
#include "records/tbl_internal.h"

#include "records/fieldxfer.h"
#include "records/fileset.h"
#include "records/tbl_ui.h"

#include <cstring>
#include <vector>

using namespace tbl;

namespace {

constexpr const char* kNoRead = "No Read Permissions";

// The page's top row and current row as they stood before a select.
struct Kept {
    bool held = false;
    std::vector<uint8_t> cur, head;
    int row = 0;

    void keep(const TableCtx& t, RowNode* c, RowNode* h) {
        held = c != nullptr;
        if (!held) return;
        cur.assign(c->rec(), c->rec() + t.rec_len);
        head.assign(h->rec(), h->rec() + t.rec_len);
        row = *t.row;
    }
    // Back into the nodes; the buffer from the current node.
    void put_back(TableCtx& t, RowNode* c, RowNode* h) const {
        std::memcpy(h->rec(), head.data(), head.size());
        std::memcpy(c->rec(), cur.data(), cur.size());
        load(t, c);
    }
};

// The page is read again from its top row: another user has changed the
// current record.
int adjust(TableCtx& t, RowNode** head, RowNode** cur) {
    if (t.messages) tbl_message("Adjusting Current Record");
    load(t, *head);
    t.last_cmd = CMD_FIND;
    *t.direction = 1;
    *t.row = 0;
    const int r = tbl_fill(t, head, cur);
    if (r == 0) {
        *cur = *head;
        load(t, *cur);
    }
    *t.row = 0;
    return r;
}

}  // namespace

int tbl_select(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    if (!permitted(t, TBL_PERM_READ, kNoRead)) return TBL_NO_PERMISSION;
    Kept kept;
    kept.keep(t, *cur, *head);

    tbl_set_last_key(Enter);
    if (t.key_entry) t.key_entry(*t.index);
    if (tbl_last_key() == Esc) {
        if (kept.held) {
            kept.put_back(t, *cur, *head);
            tbl_show(t, head, cur, attr);
        }
        return 0;
    }

    *t.direction = 1;
    t.last_cmd = CMD_FIND;
    *t.row = 0;
    const int r = tbl_fill(t, head, cur);
    if (r != 0) {
        if (!kept.held) return r;
        // The key was not found: the old page comes back.
        kept.put_back(t, *cur, *head);
        *t.row = kept.row;
        const int found = refind(t, *cur);
        if (found == 0 && rec_changed(t, *cur)) {
            adjust(t, head, cur);
        } else {
            load(t, *cur);
        }
        tbl_show(t, head, cur, attr);
        return found;
    }
    *t.row = 0;
    *cur = *head = list_first(*cur);
    load(t, *cur);
    tbl_show(t, head, cur, attr);
    return 0;
}

int tbl_seek(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    if (!permitted(t, TBL_PERM_READ, kNoRead)) return TBL_NO_PERMISSION;
    const int old_row = *t.row;
    *t.direction = 1;
    t.last_cmd = CMD_FIND;
    *t.row = 0;
    if (!*head) return 0;
    load(t, *head);
    const int r = tbl_fill(t, head, cur);
    if (r != 0) return restore_current(t, *cur, old_row, r, attr);
    *cur = *head;
    *t.row = 0;
    load(t, *cur);
    tbl_show(t, head, cur, attr);
    return 0;
}

int tbl_keys(TableCtx& t, RowNode**, RowNode**, int, int) {
    if (t.key_choice) t.key_choice();
    if (*t.index == -1) {
        *t.index = 1;
        *t.match = MATCH_NONE;
        return 0;
    }
    t.last_cmd = CMD_NEXT;
    *t.direction = 1;
    access(t);
    return 0;
}
