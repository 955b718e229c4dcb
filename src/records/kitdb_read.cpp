// The kit adaptor's reads: selecting the key, moving in key order, finding
// by key and turning the .DBF record into the in-memory record.
#include "records/kitdb_internal.h"

#include "kit/kit.h"
#include "screen/msgbox.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Moves through a .DBF table in key order and turns the record it stops at into the in-memory
// record. The find, first, last, next and previous calls select the area and its index, position
// the kit, then leave the rest to kdb_read, which passes over deleted records, locks if asked and
// decodes. They share two record numbers in KitDbArea: cur_rec, set once a read succeeds, and
// saved_rec, the place kdb_reread returns to. kdb_read works on whichever area the kit has
// selected, so selecting must come first.
KitDbArea& area(int db) { return kitdb_state().areas[size_t(db)]; }

// Back onto the record that was current before a move that failed, so that
// a retry makes the same move again.
void back(int db) {
    if (long rec = area(db).cur_rec) kit_go(rec);
}

// A text of n bytes into a record zeroed beforehand: its bytes up to the
// last that is neither a blank nor a NUL (those after it stay NULs).
inline void copy_trimmed(char* dst, const char* src, int n) {
    while (n > 0 && (src[n - 1] == ' ' || src[n - 1] == '\0')) --n;
    std::memcpy(dst, src, size_t(n));
}

// A number field holding the usual text, blanks and a whole number filling
// the field to its end: its value in v. False for any other text.
bool whole_number(const char* text, int width, long long& v) {
    int i = 0;
    while (i < width && text[i] == ' ') ++i;
    const bool neg = i < width && text[i] == '-';
    if (neg) ++i;
    const int first = i;
    v = 0;
    for (; i < width && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    if (i != width || i == first || i - first > 15) return false;
    if (neg) v = -v;
    return true;
}

template <typename T>
void put_whole(char* p, long long v) {
    const T t = v <= std::numeric_limits<T>::min()   ? std::numeric_limits<T>::min()
                : v >= std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                     : T(v);
    std::memcpy(p, &t, sizeof t);
}

// A number field into the in-memory record, as put_number stores the
// kit's reading of its text; the usual whole number is read here (the same
// value) and any other text by the kit.
void put_field_number(const FieldEntry& f, char* rec, const char* text, int width) {
    long long v = 0;
    if (!whole_number(text, width, v)) return put_number(f, rec, kit_atod(text, width));
    switch (f.type) {
    case FT_SHORT: put_whole<int16_t>(rec + f.offset, v); break;
    case FT_LONG:
    case FT_LONGNUM: put_whole<int32_t>(rec + f.offset, v); break;
    default: put_number(f, rec, double(v)); break;
    }
}

// A memo field's text (as much as its room takes) into dst.
[[gnu::noinline]] void decode_memo(const DbSlot& s, const FieldEntry& f, long fref, char* dst, long recno) {
    if (!(kit_field_double(fref) > 0)) return;
    char work[1024];
    const long n = kit_memo_read(fref, recno, work, sizeof work);
    if (n < 0)
        msg_box("Memo field %s read errorin file %s", f.name, s.name);
    else
        std::memcpy(dst, work, size_t(std::min<long>(n, f.length)));
}

// The .DBF record buf into the in-memory record, zeroed beforehand, field
// by field from position 1.
void decode(int db, char* rec, const char* buf, long recno) {
    const DbSlot& s = db_slot(db);
    const KitDbArea& a = area(db);
    // Held in locals: the stores into the record could alias the tables.
    const int count = s.field_count;
    const FieldEntry* const fields = s.fields;
    const int* const widths = a.widths.size() == size_t(count) ? a.widths.data() : nullptr;
    int pos = 1;
    for (int i = 0; i < count; ++i) {
        const FieldEntry& f = fields[i];
        const int width = widths ? widths[i] : dbf_field(f).width;
        const char* src = buf + pos;
        char* dst = rec + f.offset;
        switch (f.type) {
        case FT_CHAR: copy_trimmed(dst, src, f.length); break;
        case FT_DATE: copy_trimmed(dst, src + 2, std::min<int>(f.length, 6)); break;
        case FT_LOGICAL:
            if (f.length > 0) dst[0] = src[0];
            break;
        case FT_MEMO: decode_memo(s, f, a.field_refs[size_t(i)], dst, recno); break;
        default: put_field_number(f, rec, src, width); break;
        }
        pos += width;
    }
}

}  // namespace

int kdb_select_key(int db) {
    const DbSlot& s = db_slot(db);
    const KitDbArea& a = area(db);
    const bool key_known = s.cur_key >= 0 && size_t(s.cur_key) < a.index_refs.size();
    // Selected already (the usual case between two steps of one reader):
    // nothing to select or to check.
    if (s.engine_ref >= 0 && key_known && kit_selected(s.engine_ref, a.index_refs[size_t(s.cur_key)])) return 0;
    if (s.engine_ref < 0) return kit_fail(db, "KIT SELIX1");
    if (kit_select(-1) != s.engine_ref) {
        kit_select(s.engine_ref);
        if (kit_select(-1) != s.engine_ref) return kit_fail(db, "KIT SELIX1");
    }
    if (!key_known) return kit_fail(db, "KIT SELIX2");
    const int want = a.index_refs[size_t(s.cur_key)];
    if (kit_index_select(-1) != want) {
        kit_index_select(want);
        if (kit_index_select(-1) != want) return kit_fail(db, "KIT SELIX2");
    }
    return 0;
}

// The caller has already positioned the kit; dir only says which way to go on past deleted
// records. The record buffer is not touched until the lock and the second fetch have succeeded.
int kdb_read(int db, void* rec, int dir) {
    const DbSlot& s = db_slot(db);
    const char* buf = kit_record_buffer();
    if (!buf || buf[0] == '\0') return kit_fail(db, "KIT GETREC");
    while (buf[0] == '*' && kitdb_state().skip_deleted) {
        const int r = kit_skip(dir);
        if (r != 0) {
            back(db);
            if (r == 1 || r == 3) return dir > 0 ? DB_NO_MORE : DB_NO_PRIOR;
            return kit_fail(db, dir > 0 ? "KIT NEXT" : "KIT PREV");
        }
        buf = kit_record_buffer();
        if (!buf || buf[0] == '\0') return kit_fail(db, "KIT GETREC");
    }
    const long recno = kit_recno();
    if (s.lock_retries != LOCK_NONE) {
        // The record is read under its lock: another process may have
        // changed it since the move.
        const int r = kdb_lock_record(db, recno);
        if (r != 0) {
            back(db);
            return r;
        }
        if (kit_go(recno) != 0) return kit_fail(db, "KIT GETREC");
        buf = kit_record_buffer();
        if (!buf || buf[0] == '\0') return kit_fail(db, "KIT GETREC");
    }
    // Set only now, so that back() on the failures above still finds the former record.
    area(db).cur_rec = recno;
    // Decoding leaves some bytes unwritten, such as those of an empty memo; without this they
    // would keep the previous record's data.
    std::memset(rec, 0, size_t(s.rec_size));
    decode(db, static_cast<char*>(rec), buf, recno);
    return 0;
}

int kdb_find(int db, void* rec) {
    if (int r = kdb_select_key(db)) return r;
    const DbSlot& s = db_slot(db);
    const KeyEntry& key = s.keys[s.cur_key];
    // Must precede seek_text, so that the search uses the same cut key values that a write stores.
    normalise_keys(s, rec);
    const std::string text = seek_text(s, rec);
    const int t = s.fields[key.field[0]].type;
    // An index on one numeric field is keyed by the number itself, while a key of several parts is
    // text.
    const int found = (key.parts == 1 && t != FT_CHAR && t != FT_DATE)
                          ? kit_seek_num(kit_atod(text.c_str(), int(text.size())))
                          : kit_seek(text.c_str());
    if (found < 0) return kit_fail(db, "KIT FIND");
    if (found != 0 && (s.match_mode != MATCH_NONE || found == 3)) return DB_NOT_FOUND;
    const int r = kdb_read(db, rec, 1);
    if (r == DB_NO_MORE) return DB_NOT_FOUND;
    // Passing over a deleted match can end on a record with another key, so the key is rebuilt
    // from what was read and compared.
    if (r == 0 && s.match_mode != MATCH_NONE && seek_text(s, rec) != text) return DB_NOT_FOUND;
    return r;
}

int kdb_first(int db, void* rec) {
    if (int r = kdb_select_key(db)) return r;
    KitDbArea& a = area(db);
    a.saved_rec = a.cur_rec;
    const int t = kit_top();
    if (t == 1 || t == 3) return DB_NOT_FOUND;
    if (t != 0) return kit_fail(db, "KIT FRST");
    // Only deleted records: the same as an empty table.
    const int r = kdb_read(db, rec, 1);
    return r == DB_NO_MORE ? DB_NOT_FOUND : r;
}

int kdb_last(int db, void* rec) {
    if (int r = kdb_select_key(db)) return r;
    KitDbArea& a = area(db);
    a.saved_rec = a.cur_rec;
    if (kit_reccount() == 0) return DB_NO_MORE;
    const int b = kit_bottom();
    if (b == 1 || b == 3) return DB_NOT_FOUND;
    if (b != 0) return kit_fail(db, "KIT LAST");
    const int r = kdb_read(db, rec, -1);
    // A table with only deleted records gives the same result as the empty table above.
    return r == DB_NO_PRIOR ? DB_NO_MORE : r;
}

namespace {

// next and previous: one step in key order from the current record. At
// either end the current record is read again, so that the position and
// the buffer stay on it.
int step(int db, void* rec, int dir) {
    if (int r = kdb_select_key(db)) return r;
    KitDbArea& a = area(db);
    a.saved_rec = a.cur_rec;
    // The kit may stand elsewhere by now, and the skip must start from the current record.
    if (a.cur_rec && kit_recno() != a.cur_rec) kit_go(a.cur_rec);
    const int r = kit_skip(dir);
    if (r == 0) return kdb_read(db, rec, dir);
    if (dir > 0 && r == 3) {
        // saved_rec was just set to the current record, so this returns to it. The end code is
        // returned whatever the reread gives.
        kdb_reread(db, rec);
        return DB_NO_MORE;
    }
    if (dir < 0 && r == 1) {
        kdb_reread(db, rec);
        return DB_NO_PRIOR;
    }
    return kit_fail(db, dir > 0 ? "KIT NEXT" : "KIT PREV");
}

}  // namespace

int kdb_next(int db, void* rec) { return step(db, rec, 1); }
int kdb_prev(int db, void* rec) { return step(db, rec, -1); }

// Goes by record number, so it selects the area but not the index.
int kdb_reread(int db, void* rec) {
    KitDbArea& a = area(db);
    kit_select(db_slot(db).engine_ref);
    a.cur_rec = a.saved_rec;
    if (kit_go(a.cur_rec) != 0) return kit_fail(db, "KIT REREAD");
    return kdb_read(db, rec, 1);
}
