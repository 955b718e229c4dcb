// Paging, row clicks and the page read again in a new order.
#include "dict/entry_paging.h"

#include "dict/entry_state.h"
#include "records/tbl.h"
#include "screen/mouse.h"

#include <cstring>

namespace {

// The page's columns, frame included.
constexpr int kFirstCol = 11, kLastCol = 67;
constexpr const char* kSpotText = "ENTRY ROW";

RowNode* node_at(RowNode* from, int rows) {
    for (; from && rows > 0; --rows) from = from->next;
    return from;
}

int page_nodes() {
    const EntryState& e = entry_state();
    int n = 0;
    for (RowNode* p = e.head; p && n < ENTRY_ROWS; p = p->next) ++n;
    return n;
}

// The record buffer back from the current node (a page read that failed
// leaves it holding the record it looked for).
void keep_current() {
    EntryState& e = entry_state();
    if (e.cur) std::memcpy(&e.rec, e.cur->rec(), sizeof e.rec);
}

}  // namespace

void entry_move_to(int row) {
    EntryState& e = entry_state();
    if (!e.cur || row < 0 || row >= page_nodes()) return;
    while (e.row != row) {
        const int before = e.row;
        const int r = row > e.row ? tbl_next(e.tc, &e.head, &e.cur, 1, ROW_RECORD)
                                  : tbl_prev(e.tc, &e.head, &e.cur, 1, ROW_RECORD);
        if (r != 0 || e.row == before) return;
    }
}

void entry_page(bool down) {
    EntryState& e = entry_state();
    if (!e.cur || !e.head) return;
    const int row = e.row;
    // The edge row of the page opens the next one: the bottom row becomes
    // the top (down), the top row the bottom (up).
    RowNode* edge = down ? node_at(e.head, page_nodes() - 1) : e.head;
    if (!edge) return;
    std::memcpy(&e.rec, edge->rec(), sizeof e.rec);
    const int want = down ? 0 : ENTRY_ROWS - 1;
    if (tbl_page_at(e.tc, &e.head, &e.cur, want, ROW_RECORD) != 0) {
        keep_current();
        return;
    }
    // Short of a page beyond: at the end (start) the last (first) row.
    const bool edge_reached = e.row != want;
    const int last = page_nodes() - 1;
    int target = edge_reached ? (down ? last : 0) : row;
    if (target > last) target = last;
    entry_move_to(target);
}

int entry_clicked_row() {
    const MouseState& m = mouse_state();
    if (m.col < kFirstCol || m.col > kLastCol) return -1;
    const int row = m.row - ENTRY_FIRST_ROW;
    return row >= 0 && row < ENTRY_ROWS ? row : -1;
}

void entry_row_spots(bool on) {
    const int r = ENTRY_FIRST_ROW, last = ENTRY_FIRST_ROW + ENTRY_ROWS - 1;
    if (on) hot_add(r, kFirstCol, last, kLastCol, ROW_CLICK, -1, kSpotText);
    else hot_remove(ROW_CLICK, -1, kSpotText);
}

void entry_reorder() {
    EntryState& e = entry_state();
    if (!e.cur) return;
    std::memcpy(&e.rec, e.cur->rec(), sizeof e.rec);
    if (tbl_page_at(e.tc, &e.head, &e.cur, e.row, ROW_RECORD) != 0) {
        // The entry is gone in this order: the first page.
        e.tc.last_cmd = CMD_TOP;
        tbl_top(e.tc, &e.head, &e.cur, 1, ROW_RECORD);
    }
}
