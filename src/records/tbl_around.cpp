// Reading a page around one record: the record is found exactly (among
// others of an equal key), the page is read so that it stands on a given
// row as far as the records above allow, and becomes the current row. Used
// where the page held in memory no longer matches the table: after one's
// own adds, after another user's change met on a step, and for paging.
#include "records/tbl_internal.h"

#include "records/fileset.h"

#include <cstring>
#include <vector>

using namespace tbl;

namespace {

// Records with an equal key looked through to find the very record.
constexpr int kMaxEqualKeys = 4096;

using Bytes = std::vector<uint8_t>;

Bytes buffer(const TableCtx& t) {
    const auto* p = static_cast<const uint8_t*>(t.rec);
    return Bytes(p, p + t.rec_len);
}

bool same_key(const TableCtx& t, const uint8_t* a, const uint8_t* b) {
    const DbSlot& s = db_slot(t.db);
    if (!s.keys || *t.index < 1 || *t.index > s.key_count) return true;
    const KeyEntry& k = s.keys[*t.index - 1];
    for (int p = 0; p < k.parts && p < KEY_PARTS; ++p)
        if (std::memcmp(a + k.offset[p], b + k.offset[p], size_t(k.length[p])) != 0) return false;
    return true;
}

// Finds the record held in want by its key and then steps over the records
// of an equal key until the very record is read. 0 with the file-set
// position on it (or on the first record of its key, when it is no longer
// there but others of its key are); otherwise the failure.
int locate(TableCtx& t, const Bytes& want) {
    std::memcpy(t.rec, want.data(), want.size());
    access(t);
    int r = find_rec(t.db, t.rec);
    if (r != 0) return r;
    unlock_rec(t.db, t.rec);
    const Bytes first = buffer(t);
    // Not among them: back onto the first of its key.
    const auto back_to_first = [&t, &first] {
        std::memcpy(t.rec, first.data(), first.size());
        const int found = find_rec(t.db, t.rec);
        unlock_rec(t.db, t.rec);
        return found;
    };
    for (int i = 0; i < kMaxEqualKeys && std::memcmp(t.rec, want.data(), want.size()) != 0; ++i) {
        if (!same_key(t, static_cast<const uint8_t*>(t.rec), want.data()) || next_rec(t.db, t.rec) != 0)
            return back_to_first();
        unlock_rec(t.db, t.rec);
        if (!same_key(t, static_cast<const uint8_t*>(t.rec), want.data())) return back_to_first();
    }
    return 0;
}

}  // namespace

int tbl_page_at(TableCtx& t, RowNode** head, RowNode** cur, int row, int attr) {
    if (row < 0) row = 0;
    if (row > t.rows - 1) row = t.rows - 1;
    const bool messages = t.messages;
    // The reads of the page say nothing; the failure of the first is the result.
    int r = locate(t, buffer(t));
    if (r != 0) return r;
    const Bytes target = buffer(t);
    t.messages = false;
    quiet(t);

    // The records above it, nearest first, then the page from the top.
    std::vector<Bytes> above;
    while (int(above.size()) < row && prev_rec(t.db, t.rec) == 0) {
        unlock_rec(t.db, t.rec);
        above.push_back(buffer(t));
    }
    std::vector<Bytes> below;
    std::memcpy(t.rec, target.data(), target.size());
    if (locate(t, target) == 0) {
        while (int(above.size() + below.size()) + 1 < t.rows && next_rec(t.db, t.rec) == 0) {
            unlock_rec(t.db, t.rec);
            below.push_back(buffer(t));
        }
    }
    // At the end of the table the page takes more records from above.
    if (int(above.size() + below.size()) + 1 < t.rows && int(above.size()) == row) {
        std::memcpy(t.rec, (above.empty() ? target : above.back()).data(), target.size());
        if (locate(t, buffer(t)) == 0) {
            while (int(above.size() + below.size()) + 1 < t.rows && prev_rec(t.db, t.rec) == 0) {
                unlock_rec(t.db, t.rec);
                above.push_back(buffer(t));
            }
        }
    }

    tbl_free(t, head, cur);
    *t.direction = 1;
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        std::memcpy(t.rec, it->data(), it->size());
        append(t, head, cur);
    }
    std::memcpy(t.rec, target.data(), target.size());
    append(t, head, cur);
    RowNode* const at = *cur;
    for (const Bytes& b : below) {
        std::memcpy(t.rec, b.data(), b.size());
        append(t, head, cur);
    }
    *head = list_first(at);
    *cur = at;
    *t.row = at->index;
    // The file-set position back on the current record.
    locate(t, target);
    t.messages = messages;
    quiet(t);
    load(t, at);
    tbl_show(t, head, cur, attr);
    return 0;
}
