// The page list of the table operations: nodes, their links and row
// indexes, the record buffer against the nodes, and the page shown through
// the show hook.
#include "records/tbl_internal.h"

#include "records/fileset.h"
#include "records/tbl_ui.h"
#include "util/alloc.h"

#include <cstdlib>
#include <cstring>

namespace tbl {

// Nodes form one doubly linked list that can reach above the page head, and all of them share the
// single record buffer t.rec. Each node is one allocation, a RowNode followed by rec_len bytes, so
// copying a record in either direction is a plain memcpy of that length. append builds the list
// from what the buffer holds, tbl_show paints it through the show hook, and tbl_free drops it.
// File-set calls overwrite the buffer, so a node must be loaded again before its row is drawn or
// edited.
RowNode* node_new(const TableCtx& t) {
    auto* n = static_cast<RowNode*>(allocate(sizeof(RowNode) + size_t(t.rec_len)));
    n->next = n->prev = n->prior = nullptr;
    n->index = 0;
    n->state = NODE_STORED;
    std::memcpy(n->rec(), t.rec, size_t(t.rec_len));
    return n;
}

// The neighbours' links are left alone, so a node still in a list has to go through unlink first.
void node_free(RowNode* n) {
    if (!n) return;
    prior_free(n);
    std::free(n);
}

void prior_set(const TableCtx& t, RowNode* n) {
    prior_free(n);
    n->prior = node_new(t);
}

void prior_free(RowNode* n) {
    if (n && n->prior) {
        // A plain free is enough, as a prior copy comes from node_new and has no prior of its own.
        std::free(n->prior);
        n->prior = nullptr;
    }
}

void load(TableCtx& t, const RowNode* n) { std::memcpy(t.rec, n->rec(), size_t(t.rec_len)); }
void store(const TableCtx& t, RowNode* n) { std::memcpy(n->rec(), t.rec, size_t(t.rec_len)); }
void copy_rec(const TableCtx& t, RowNode* to, const RowNode* from) {
    std::memcpy(to->rec(), from->rec(), size_t(t.rec_len));
}

RowNode* list_first(RowNode* n) {
    while (n && n->prev) n = n->prev;
    return n;
}

RowNode* list_last(RowNode* n) {
    while (n && n->next) n = n->next;
    return n;
}

int list_count(const RowNode* from) {
    int n = 0;
    for (; from; from = from->next) ++n;
    return n;
}

void renumber(RowNode* n) {
    int i = 0;
    for (RowNode* p = list_first(n); p; p = p->next) p->index = i++;
}

// With head and cur both null the new node becomes the whole list. A caller that wants its page
// head kept must save it before the call and put it back.
void append(TableCtx& t, RowNode** head, RowNode** cur) {
    RowNode* n = node_new(t);
    RowNode* any = *cur ? *cur : *head;
    if (any) {
        if (*t.direction) {
            RowNode* last = list_last(any);
            last->next = n;
            n->prev = last;
        } else {
            RowNode* first = list_first(any);
            first->prev = n;
            n->next = first;
        }
    }
    *cur = n;
    *head = list_first(n);
    renumber(n);
}

void unlink(RowNode* n) {
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    n->next = n->prev = nullptr;
}

void free_list(RowNode* n) {
    RowNode* p = list_first(n);
    while (p) {
        RowNode* next = p->next;
        node_free(p);
        p = next;
    }
}

RowNode* walk(RowNode* from, int rows) {
    for (; from && rows > 0; --rows) from = from->next;
    return from;
}

void quiet(const TableCtx& t) { fileset_state().quiet = !t.messages; }

int access(TableCtx& t) {
    quiet(t);
    return set_access(t.db, *t.index, *t.match, t.lock_retries);
}

int refind(TableCtx& t, const RowNode* n) {
    load(t, n);
    access(t);
    const int r = find_rec(t.db, t.rec);
    // Done whatever the find returned, so no lock stays behind. The buffer keeps what the find
    // left there, which lets a caller compare it with the node.
    unlock_rec(t.db, t.rec);
    return r;
}

int restore_current(TableCtx& t, RowNode* cur, int old_row, int failure, int attr) {
    if (!cur) return failure;
    const int r = refind(t, cur);
    load(t, cur);
    *t.row = old_row;
    draw(t, SHOW_CURRENT, cur->state == NODE_STORED ? attr : ROW_BLANK);
    return r;
}

void draw(TableCtx& t, int mode, int attr) {
    if (t.show) t.show(mode, attr);
}

bool permitted(const TableCtx& t, int bit, const char* message) {
    if (t.perms & bit) return true;
    tbl_message(message);
    return false;
}

int page_count(const TableCtx& t) { return t.table_no == 1 ? t.rows : t.detail_limit; }

}  // namespace tbl

using namespace tbl;

void tbl_init(TableCtx& t) {
    t.edit = nullptr;
    t.add_save = nullptr;
    t.change_save = nullptr;
    t.show = nullptr;
    t.key_entry = nullptr;
    t.key_choice = nullptr;
    t.clock = nullptr;
    t.field_rule = nullptr;
    t.confirm = true;
    t.messages = true;
    t.stop_at_end = false;
    t.esc_leaves = false;
    t.transactions = false;
    t.detail_limit = 50;
}

// The row counter doubles as the loop's output position for the hook. With rows 5, a limit of 50
// and 3 nodes, rows 0 to 2 show records, 3 and 4 are blank, and the loop stops at 5; with 8 nodes
// it draws all 8.
void tbl_show(TableCtx& t, RowNode** head, RowNode** cur, int attr) {
    const int remembered = *t.row;
    *t.row = 0;
    const int count = page_count(t);
    RowNode* n = *head;
    bool past = !n;
    for (int i = 0; i < count; ++i) {
        if (past && i >= t.rows) break;   // rows beyond the page with nothing to show
        *cur = n;
        if (n) load(t, n);
        draw(t, *t.row == remembered ? SHOW_CURRENT : SHOW_ROW, n && n->state == NODE_STORED ? attr : ROW_BLANK);
        ++*t.row;
        if (n) n = n->next;
        past = !n;
    }
    // A blanking pass leaves the counter past the last row drawn, and tbl_free resets it.
    if (attr == ROW_BLANK) return;
    *cur = walk(*head, remembered);
    if (*cur) load(t, *cur);
    *t.row = remembered;
}

RowNode* tbl_row(TableCtx& t, RowNode** head, RowNode** cur, int row) {
    RowNode* n = walk(*head, row);
    if (!n) return nullptr;
    // Edits to the current row may exist only in the buffer, so they are stored before the node is
    // handed out. Zeroing a blank node comes after this, or stale buffer bytes would return.
    if (n == *cur) store(t, n);
    if (n->state == NODE_BLANK) std::memset(n->rec(), 0, size_t(t.rec_len));
    return n;
}

void tbl_free(TableCtx& t, RowNode** head, RowNode** cur) {
    free_list(*head ? *head : *cur);
    *head = *cur = nullptr;
    tbl_show(t, head, cur, ROW_BLANK);
    *t.row = 0;
}
