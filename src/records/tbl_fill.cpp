// Reading a page: position by the last command, then read as many records
// as the page holds in the reading direction.
#include "records/tbl_internal.h"

#include "records/fileset.h"
#include "records/tbl_ui.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace tbl;

namespace {

// The first read of a page: the first or last record, or the key held in
// the record buffer.
int position(TableCtx& t) {
    access(t);
    switch (t.last_cmd) {
    case CMD_TOP: return first_rec(t.db, t.rec);
    case CMD_END: return last_rec(t.db, t.rec);
    default: return find_rec(t.db, t.rec);
    }
}

int step(TableCtx& t) { return *t.direction ? next_rec(t.db, t.rec) : prev_rec(t.db, t.rec); }

}  // namespace

int tbl_fill(TableCtx& t, RowNode** head, RowNode** cur) {
    int r = position(t);
    if (r == DB_LOCKED) return r;
    if (r != 0) {
        draw(t, SHOW_CURRENT, ROW_BLANK);
        return r;
    }
    tbl_free(t, head, cur);
    FileSetState& fs = fileset_state();
    fs.quiet = true;
    const auto* bytes = static_cast<const uint8_t*>(t.rec);
    const std::vector<uint8_t> start(bytes, bytes + t.rec_len);

    const int count = page_count(t);
    int read = 0;
    for (;;) {
        unlock_rec(t.db, t.rec);
        append(t, head, cur);
        ++*t.row;
        if (++read >= count) break;
        if (step(t) != 0) break;
    }
    bool moved = read > 1;
    if (read >= count && t.table_no != 1) {
        // One read more tells whether matching records are left out.
        moved = true;
        if (step(t) == 0) {
            unlock_rec(t.db, t.rec);
            char text[96];
            std::snprintf(text, sizeof text, "Read First %d Matching Records from Table %d", t.detail_limit,
                          t.table_no);
            tbl_note(text);
        }
    }
    quiet(t);
    if (moved) {
        // Back onto the page's first record, so that the file-set position
        // is where the page starts.
        std::memcpy(t.rec, start.data(), start.size());
        r = position(t);
        if (r == DB_LOCKED) return r;
        if (r != 0) {
            draw(t, SHOW_CURRENT, ROW_BLANK);
            return r;
        }
        unlock_rec(t.db, t.rec);
    }
    return 0;
}
