// The kit adaptor's writes: the in-memory record turned into a .DBF record,
// appended or written over the current record, the duplicate-key recovery
// by packing once, and deletion.
#include "records/kitdb_internal.h"

#include "kit/kit.h"
#include "screen/msgbox.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

KitDbArea& area(int db) { return kitdb_state().areas[size_t(db)]; }

// The text of a character or memo field: its bytes up to a zero byte.
std::string text_of(const FieldEntry& f, const char* rec) {
    const char* p = rec + f.offset;
    return std::string(p, size_t(std::find(p, p + f.length, '\0') - p));
}

// A number right-aligned in exactly width characters; a value too wide for
// the field is written as dBASE's overflow mark, never cut.
std::string number_text(const FieldEntry& f, const char* rec, int width, int decimals) {
    const double v = get_number(f, rec);
    std::string t = is_integer_type(f.type) ? kit_ltoa(long(v), width) : kit_dtoa(v, width, decimals);
    if (int(t.size()) > width) return std::string(size_t(width), '*');
    return std::string(size_t(width) - t.size(), ' ') + t;
}

// "CCYYMMDD" for the record's "YYMMDD". The century of the stored record
// is kept while its year, month and day are unchanged, so that rewriting a
// record leaves its dates as they were; other dates get "19".
std::string date_text(const char* date6, const char* stored8) {
    std::string d(date6, 6);
    if (d.find_first_not_of(std::string(" \0", 2)) == std::string::npos) return std::string(8, ' ');
    std::replace(d.begin(), d.end(), '\0', ' ');
    if (stored8 && std::isdigit(static_cast<unsigned char>(stored8[0])) &&
        std::isdigit(static_cast<unsigned char>(stored8[1])) && std::memcmp(stored8 + 2, d.data(), 6) == 0)
        return std::string(stored8, 2) + d;
    return "19" + d;
}

int write_memo(int db, int field, const std::string& text) {
    const DbSlot& s = db_slot(db);
    const KitDbArea& a = area(db);
    if (kit_memo_write(a.field_refs[size_t(field)], a.cur_rec, text.data(), long(text.size())) < 0) {
        msg_box("Memo field %s write errorin file %s", s.fields[field].name, s.name);
        return DB_FAIL;
    }
    return 0;
}

// Fills the kit's blank record buffer from the in-memory record. Memo texts
// are stored at once for a record that exists; for a new one memo_pending
// tells the caller to store them after the append.
int encode(int db, const char* rec, const std::string& stored, bool& memo_pending) {
    const DbSlot& s = db_slot(db);
    int pos = 1;
    for (int i = 0; i < s.field_count; ++i) {
        const FieldEntry& f = s.fields[i];
        const DbfField d = dbf_field(f);
        char* buf = kit_record_buffer();
        char* dst = buf + pos;
        const char* src = rec + f.offset;
        switch (f.type) {
        case FT_CHAR: {
            const std::string t = text_of(f, rec);
            std::memset(dst, ' ', size_t(d.width));
            std::memcpy(dst, t.data(), std::min(t.size(), size_t(d.width)));
            break;
        }
        case FT_DATE: {
            char date6[6] = {};
            std::memcpy(date6, src, size_t(std::min<int>(f.length, 6)));
            const char* old = stored.size() >= size_t(pos + 8) ? stored.data() + pos : nullptr;
            std::memcpy(dst, date_text(date6, old).data(), 8);
            break;
        }
        case FT_LOGICAL:
            dst[0] = (f.length > 0 && src[0] && std::strchr("TtFfYyNn?", src[0])) ? src[0] : ' ';
            break;
        case FT_MEMO: {
            const std::string t = text_of(f, rec);
            if (t.empty()) break;
            if (area(db).cur_rec == 0)
                memo_pending = true;
            else if (write_memo(db, i, t) != 0)
                return DB_FAIL;
            break;
        }
        default: {
            const std::string t = number_text(f, rec, d.width, d.decimals);
            std::memcpy(dst, t.data(), size_t(d.width));
            break;
        }
        }
        pos += d.width;
    }
    return 0;
}

// Packs the table, keeping the current and saved record numbers on the same
// records: each moves down by the deleted records before it. A current
// record that is deleted itself would vanish, so it is not packed. Returns
// 0, DB_DUPLICATE for that case, or the kit's failure.
int pack_quietly(int db) {
    KitDbArea& a = area(db);
    const long cur = a.cur_rec, saved = a.saved_rec;
    long gone_cur = 0, gone_saved = 0;
    bool cur_deleted = false, saved_deleted = false;
    for (long n = 1; n <= std::max(cur, saved); ++n) {
        if (kit_go(n) != 0) break;
        if (kit_record_buffer()[0] != '*') continue;
        if (n < cur) ++gone_cur;
        if (n < saved) ++gone_saved;
        cur_deleted = cur_deleted || n == cur;
        saved_deleted = saved_deleted || n == saved;
    }
    if (cur_deleted) return DB_DUPLICATE;
    if (const int k = kit_pack(); k < 0) {
        // The table is where it was: its records and numbers are unchanged.
        if (cur) kit_go(cur);
        return k;
    }
    a.cur_rec = cur ? cur - gone_cur : 0;
    a.saved_rec = (saved && !saved_deleted) ? saved - gone_saved : 0;
    return 0;
}

int pack(int db) {
    const int r = pack_quietly(db);
    if (r == DB_DUPLICATE) return r;
    if (r < 0) {
        msg_box("Database PACK failure in file %s", db_slot(db).name);
        return DB_DUPLICATE;
    }
    return 0;
}

int write(int db, void* rec, const char* tag) {
    if (int r = kdb_select_key(db)) return r;
    const DbSlot& s = db_slot(db);
    KitDbArea& a = area(db);
    normalise_keys(s, rec);
    std::string stored;
    if (a.cur_rec) {
        if (kit_go(a.cur_rec) != 0) return kit_fail(db, tag);
        stored.assign(kit_record_buffer(), size_t(a.expected_len));
    }
    kit_blank();
    bool memo_pending = false;
    if (encode(db, static_cast<const char*>(rec), stored, memo_pending) != 0) return DB_FAIL;

    int k;
    if (a.cur_rec) {
        k = kit_write(a.cur_rec);
    } else {
        k = kit_append();
        if (k >= 0) {
            a.cur_rec = kit_recno();
            if (memo_pending) {
                for (int i = 0; i < s.field_count; ++i)
                    if (s.fields[i].type == FT_MEMO) {
                        const std::string t = text_of(s.fields[i], static_cast<const char*>(rec));
                        if (!t.empty() && write_memo(db, i, t) != 0) return DB_FAIL;
                    }
                k = kit_write(a.cur_rec);
            }
        }
    }
    if (k >= 0) return 0;
    if (k != -3) return kit_fail(db, tag);

    // The key may be held only by a deleted record: pack once and try again.
    KitDbState& st = kitdb_state();
    if (st.retried) return DB_DUPLICATE;
    st.retried = true;
    if (int r = pack(db)) return r;
    return write(db, rec, tag);
}

}  // namespace

int kdb_add(int db, void* rec) {
    KitDbArea& a = area(db);
    a.saved_rec = a.cur_rec;
    a.cur_rec = 0;
    kitdb_state().retried = false;
    const int r = write(db, rec, "KIT ADD");
    if (r != 0 && a.cur_rec == 0) a.cur_rec = a.saved_rec;
    return r;
}

int kdb_update(int db, void* rec) {
    kitdb_state().retried = false;
    return write(db, rec, "KIT UPD");
}

int kitdb_pack(int db) {
    if (db < 0 || db >= DB_MAX || !db_slot(db).in_use) return DB_NOT_OPEN;
    kit_select(db_slot(db).engine_ref);
    return pack_quietly(db);
}

int kdb_delete(int db) {
    if (int r = kdb_select_key(db)) return r;
    const int r = kit_delete(area(db).cur_rec);
    if (r == 0) return 0;
    if (r == 1) return DB_NOT_FOUND;
    return kit_fail(db, "KIT DEL");
}
