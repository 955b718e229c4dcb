// Browsing commands: the first and the last page, and one step to the next
// or the previous record with the page scrolled when the step leaves it.
#include "records/tbl_internal.h"

#include "records/fieldxfer.h"
#include "records/fileset.h"
#include "records/tbl_ui.h"

#include <cstring>

using namespace tbl;

namespace {

constexpr const char* kNoRead = "No Read Permissions";

// Top and End: clear the buffer and read a page from one end. A failure
// that leaves the old page restores its current record.
int read_end(TableCtx& t, RowNode** head, RowNode** cur, int attr, KeyCode cmd, bool& read) {
    read = false;
    if (!permitted(t, TBL_PERM_READ, kNoRead)) return TBL_NO_PERMISSION;
    const int old_row = *t.row;
    std::memset(t.rec, 0, size_t(t.rec_len));
    *t.direction = cmd == CMD_TOP ? 1 : 0;
    t.last_cmd = cmd;
    *t.row = 0;
    const int r = tbl_fill(t, head, cur);
    if (r != 0) return restore_current(t, *cur, old_row, r, attr);
    read = true;
    return 0;
}

// One step. forward: the next record, else the previous one.
int step(TableCtx& t, RowNode** head, RowNode** cur, int attr, bool forward) {
    if (!*cur) return 0;
    if (!permitted(t, TBL_PERM_READ, kNoRead)) return TBL_NO_PERMISSION;
    if (t.rows > 1) draw(t, SHOW_LEAVE, attr);
    access(t);
    t.last_cmd = forward ? CMD_NEXT : CMD_PREV;
    const int end_code = forward ? DB_NO_MORE : DB_NO_PRIOR;
    const int r = forward ? next_rec(t.db, t.rec) : prev_rec(t.db, t.rec);
    if (r != 0) {
        // The screen keeps showing the page as it was.
        if (r == DB_LOCKED || r == end_code) unlock_rec(t.db, t.rec);
        load(t, *cur);
        draw(t, SHOW_CURRENT, attr);
        return r;
    }
    unlock_rec(t.db, t.rec);

    RowNode* neighbour = forward ? (*cur)->next : (*cur)->prev;
    if (neighbour) {
        if (rec_changed(t, neighbour)) {
            // Another user has changed the table since the page was read.
            if (t.messages) tbl_message("Record out of Sequence !");
            if (t.table_no == 1) {
                // The page is read again around the record reached, so that
                // none shows twice and none is left out.
                const int want = forward ? *t.row + 1 : *t.row - 1;
                return tbl_page_at(t, head, cur, want, attr);
            }
            store(t, neighbour);
        }
        *cur = neighbour;
    } else {
        RowNode* keep = *head;
        *t.direction = forward ? 1 : 0;
        append(t, head, cur);
        *head = keep;
    }

    if (forward) {
        if (*t.row == t.rows - 1) {
            *head = (*head)->next ? (*head)->next : *head;
            tbl_show(t, head, cur, attr);
            if (t.table_no == 1 && (*cur)->index >= t.rows) {
                // Only the page stays in memory.
                while ((*head)->prev) {
                    RowNode* gone = (*head)->prev;
                    unlink(gone);
                    node_free(gone);
                }
                renumber(*head);
            }
        } else {
            ++*t.row;
            draw(t, SHOW_CURRENT, attr);
        }
    } else {
        if (*t.row == 0) {
            *head = (*head)->prev ? (*head)->prev : *head;
            tbl_show(t, head, cur, attr);
            if (t.table_no == 1) {
                while (list_count(*head) > t.rows) {
                    RowNode* gone = list_last(*head);
                    unlink(gone);
                    node_free(gone);
                }
                renumber(*head);
            }
        } else {
            --*t.row;
            draw(t, SHOW_CURRENT, attr);
        }
    }
    load(t, *cur);
    return 0;
}

}  // namespace

int tbl_top(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    bool read;
    const int r = read_end(t, head, cur, attr, CMD_TOP, read);
    if (!read) return r;
    *t.row = 0;
    *cur = *head = list_first(*cur);
    load(t, *cur);
    tbl_show(t, head, cur, attr);
    return 0;
}

int tbl_end(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    bool read;
    const int r = read_end(t, head, cur, attr, CMD_END, read);
    if (!read) return r;
    --*t.row;
    *t.direction = 1;
    RowNode* last = list_last(*cur);
    *cur = last;
    if (last->index < t.rows) {
        *head = list_first(last);
    } else {
        RowNode* h = last;
        for (int i = 0; i < t.rows - 1 && h->prev; ++i) h = h->prev;
        *head = h;
        *t.row = t.rows - 1;
    }
    load(t, *cur);
    tbl_show(t, head, cur, attr);
    return 0;
}

int tbl_next(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    return step(t, head, cur, attr, true);
}

int tbl_prev(TableCtx& t, RowNode** head, RowNode** cur, int, int attr) {
    return step(t, head, cur, attr, false);
}
