// The indexes of a table: creating, opening and selecting .NDX files, the
// walks of the controlling index, seeks, and the upkeep of every open index
// on append, write and pack. The B-tree itself is the ndx library's; this
// side hands it keys of records and record numbers. Deleted records keep
// their keys.
#include "kit/kit_header_lock.h"
#include "kit/kit_state.h"

#include "platform/files.h"
#include "kit/ndx/build.h"
#include "kit/ndx/ndx.h"

#include <algorithm>
#include <memory>

namespace kit {

std::string canonical(const std::string& path);

namespace {

constexpr int kMaxIndexes = 128;

struct IndexSlot {
    int table = -1;
    std::string path;
    std::string real;
    ndx::File file;
    ndx::Expr expr;
    // The key of each append, built in buffers kept from one to the next.
    ndx::EvalStack stack;
    std::string key;
};

struct IndexState {
    std::vector<std::unique_ptr<IndexSlot>> slots = std::vector<std::unique_ptr<IndexSlot>>(kMaxIndexes);
};

IndexState& ix() {
    static IndexState s;
    return s;
}

IndexSlot* slot(int ref) {
    if (ref < 0 || ref >= kMaxIndexes) return nullptr;
    return ix().slots[static_cast<size_t>(ref)].get();
}

int ndx_fail(int code, const std::string& what) {
    int number = code == ndx::NDX_E_CORRUPT ? KIT_E_CORRUPT
                 : code == ndx::NDX_E_LOCKED ? KIT_E_LOCKED
                                             : KIT_E_READ;
    return fail(number, what);
}

std::vector<ndx::FieldInfo> field_infos(const Table& t) {
    std::vector<ndx::FieldInfo> out;
    for (const Field& f : t.fields) {
        std::string n = f.name;
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.push_back(ndx::FieldInfo{n, f.type, f.offset, f.width, f.decimals});
    }
    return out;
}

bool compile_for(const Table& t, const std::string& text, ndx::Expr& out) {
    std::string err;
    if (ndx::compile(text, field_infos(t), out, err)) return true;
    fail(KIT_E_EXPR, "index expression " + text + (err.empty() ? "" : ": " + err));
    return false;
}

// Every (key, record) pair of the table for the expression, evaluated
// straight into the build's entries (runs beyond the bound spilled beside
// path). The count is read once; the records are read many at a time
// (about 1 MB a read) and their keys taken where they lie, unless a field reaches past RL (a damaged header), when each
// record is first copied into a buffer of the table's shape, blank padded
// past RL as read_record gives it.
int all_keys(Table& t, const ndx::Expr& e, const std::string& path, ndx::BuildKeys& out) {
    refresh_count(t);
    ndx::build_start(out, e, t.count, path);
    const size_t rl = t.rl;
    const bool in_place = t.buf.size() <= rl + 1;
    const uint32_t batch = static_cast<uint32_t>(std::max<size_t>(1, (1024 * 1024) / rl));
    std::vector<char> chunk(size_t(std::min<uint32_t>(batch, std::max<uint32_t>(t.count, 1))) * rl);
    std::vector<char> rec(t.buf.size(), ' ');
    rec.back() = 0;
    for (uint32_t first = 1; first <= t.count; first += batch) {
        uint32_t n = std::min<uint32_t>(batch, t.count - first + 1);
        off_t off = static_cast<off_t>(t.hl) + static_cast<off_t>(first - 1) * static_cast<off_t>(rl);
        if (!read_full(t.fd, chunk.data(), size_t(n) * rl, off))
            return fail(KIT_E_READ, "read records " + std::to_string(first) + " to " +
                                        std::to_string(first + n - 1) + " of " + t.path);
        for (uint32_t i = 0; i < n; ++i) {
            const char* r = chunk.data() + size_t(i) * rl;
            if (!in_place) {
                std::copy_n(r, rl, rec.data());
                r = rec.data();
            }
            ndx::build_add(out, e, r, first + i);
        }
    }
    return 0;
}

int open_slot(Table& t, const std::string& path, ndx::Expr* compiled) {
    int ref = 0;
    while (ref < kMaxIndexes && ix().slots[static_cast<size_t>(ref)]) ++ref;
    if (ref == kMaxIndexes) return fail(KIT_E_TOO_MANY, "index " + path);
    auto s = std::make_unique<IndexSlot>();
    int r = ndx::open(s->file, path);
    if (r != 0) return r == ndx::NDX_E_CORRUPT ? fail(KIT_E_CORRUPT, "index " + path)
                                               : fail(KIT_E_OPEN, "index " + path);
    if (compiled) {
        s->expr = std::move(*compiled);
    } else if (!compile_for(t, s->file.expr_text, s->expr)) {
        return -1;
    }
    std::string err;
    if (!ndx::fit(s->expr, s->file, err)) return fail(KIT_E_CORRUPT, "index " + path + ": " + err);
    // An existing file is checked against the table first (a new one was
    // just built from it).
    if (!compiled && verify_open_index(t, s->file, s->expr, path) < 0) return -1;
    if (t.held && (r = ndx::hold(s->file)) != 0) return ndx_fail(r, "index " + path);
    s->table = ref_of(&t);
    s->path = path;
    s->real = canonical(path);
    ix().slots[static_cast<size_t>(ref)] = std::move(s);
    t.indexes.push_back(ref);
    t.controlling = ref;
    return ref;
}

void close_slot(int ref) {
    IndexSlot* s = slot(ref);
    if (!s) return;
    Table* t = table_at(s->table);
    if (t) {
        for (size_t i = 0; i < t->indexes.size(); ++i)
            if (t->indexes[i] == ref) t->indexes.erase(t->indexes.begin() + long(i));
        if (t->controlling == ref) t->controlling = -1;
    }
    ndx::close(s->file);
    ix().slots[static_cast<size_t>(ref)].reset();
}

int find_slot(const std::string& path) {
    std::string real = canonical(path);
    for (int i = 0; i < kMaxIndexes; ++i)
        if (slot(i) && slot(i)->real == real) return i;
    return -1;
}

std::string index_path(const char* name) { return plat::resolve(kit_name_ext(name ? name : "", ".NDX")); }

// Tells whether path is the .DBF or the .DBT of an open table.
bool names_open_table_file(const std::string& path) {
    std::string real = canonical(path);
    for (int i = 0; i < kMaxTables; ++i) {
        const Table* t = table_at(i);
        if (t && (t->real == real || (!t->memo_path.empty() && canonical(t->memo_path) == real))) return true;
    }
    return false;
}

// A record number from a walk, checked against the table.
long walked(Table& t, long rec, const IndexSlot& s) {
    if (rec < 0) return ndx_fail(int(rec), "index " + s.path);
    if (rec > long(t.count)) refresh_count(t);
    if (rec > long(t.count))
        return fail(KIT_E_CORRUPT, "index " + s.path + " names record " + std::to_string(rec));
    return rec;
}

IndexSlot* controlling(Table& t) { return slot(t.controlling); }

// Notes where the controlling index's walk now stands.
long walk_at(Table& t, long rec) {
    t.walk_ix = rec > 0 ? t.controlling : -1;
    t.walk_rec = rec;
    return rec;
}

}  // namespace

int build_index_file(Table& t, const std::string& path, const ndx::Expr& e, bool unique, bool replace) {
    // The table's append lock (shared) for the length of the rebuild, so
    // that no other process appends a record between the reading of the
    // keys and the new file taking the old one's place.
    HeaderLock appends;
    if (lock_wait(t.fd, LK_READ, kLockBase, 1, kHeaderLockMs) != 0)
        return fail(KIT_E_LOCKED, "index " + path + ": appends of " + t.path + " go on");
    appends.adopt(t.fd);
    ndx::BuildKeys keys;
    if (all_keys(t, e, path, keys) != 0) return -1;
    int r = ndx::create_from_keys(path, e, unique, keys, replace);
    if (r == ndx::NDX_E_EXISTS) {
        note(KIT_E_EXISTS);
        return -1;
    }
    if (r != 0) return r == ndx::NDX_E_IO ? fail(KIT_E_WRITE, "index " + path) : ndx_fail(r, "index " + path);
    // Stamped while appends still wait: it holds every record there is. A
    // crash before leaves it without a stamp, to be walked at its next open.
    ndx::File made;
    if (ndx::open(made, path) == 0) ndx::stamp_certify(made, t.count);
    return 0;
}

namespace {

int build_index(Table& t, const std::string& path, const ndx::Expr& e, bool unique, bool replace) {
    return build_index_file(t, path, e, unique, replace);
}

IndexSlot* slot_on_field(Table& t, const std::string& field) {
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s || s->expr.key_type != 1 || s->expr.result != 'N') continue;
        std::string text = s->expr.text;
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (text == field) return s;
    }
    return nullptr;
}

}  // namespace

bool index_on_field(Table& t, const std::string& field) { return slot_on_field(t, field) != nullptr; }

long index_last_of_field(Table& t, const std::string& field) {
    IndexSlot* s = slot_on_field(t, field);
    if (!s) return 0;
    t.walk_ix = -1;   // the walk of this index moves
    long rec = ndx::last(s->file);
    if (rec < 0) return ndx_fail(int(rec), "index " + s->path);
    if (rec > long(t.count))
        return fail(KIT_E_CORRUPT, "index " + s->path + " names record " + std::to_string(rec));
    return rec;
}

int index_unique_taken(Table& t, const char* rec, const char* old, long recno) {
    (void)recno;
    if (!state().unique_errors) return 0;
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s || !s->file.unique) continue;
        std::string key = ndx::eval(s->expr, rec);
        if (old && ndx::eval(s->expr, old) == key) continue;
        int r = ndx::has_key(s->file, key);
        if (r < 0) return ndx_fail(r, "index " + s->path);
        if (r > 0) return 1;
    }
    return 0;
}

int index_all_writable(Table& t, const std::string& what) {
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (s && s->file.read_only) return fail(KIT_E_READ_ONLY, what + ": index " + s->path + " is read-only");
    }
    return 0;
}

int index_after_append(Table& t, const char* rec, long recno) {
    int result = 0;
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s) continue;
        // A unique index that holds the key already leaves the record out.
        ndx::eval_into(s->expr, rec, s->stack, s->key);
        int r = ndx::insert(s->file, s->key, uint32_t(recno));
        if (r < 0) result = ndx_fail(r, "index " + s->path);
    }
    return result;
}

int index_before_write(Table& t, const char* old, const char* rec) {
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s || ndx::eval(s->expr, old) == ndx::eval(s->expr, rec)) continue;
        int r = ndx::change_begin(s->file);
        if (r < 0) return ndx_fail(r, "index " + s->path);
    }
    return 0;
}

int index_after_write(Table& t, const char* old, const char* rec, long recno) {
    int result = 0;
    t.walk_ix = -1;   // the walk may stand on the old key
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s) continue;
        std::string was = ndx::eval(s->expr, old), now = ndx::eval(s->expr, rec);
        if (was == now) continue;
        // Only a change carried through is taken back from the stamp.
        int r = ndx::change_key(s->file, was, now, uint32_t(recno));
        if (r < 0) result = ndx_fail(r, "index " + s->path);
    }
    return result;
}

long index_covered(Table& t, const std::string& field) {
    IndexSlot* s = slot_on_field(t, field);
    return s ? ndx::covered(s->file) : -1;
}

int index_rebuild_all(Table& t) {
    t.walk_ix = -1;
    std::vector<int> refs = t.indexes;
    int keep = t.controlling;
    int result = 0;
    for (int ref : refs) {
        IndexSlot* s = slot(ref);
        if (!s) continue;
        // Changes kept in memory belong to the tree being replaced.
        ndx::let_go(s->file);
        if (build_index(t, s->path, s->expr, s->file.unique, true) != 0) {
            result = -1;
            continue;
        }
        ndx::close(s->file);
        int r = ndx::open(s->file, s->path);
        std::string err;
        if (r != 0) result = ndx_fail(r, "reopen index " + s->path);
        else if (!ndx::fit(s->expr, s->file, err)) result = fail(KIT_E_CORRUPT, "index " + s->path + ": " + err);
        else if (t.held && (r = ndx::hold(s->file)) != 0) result = ndx_fail(r, "index " + s->path);
    }
    t.controlling = keep;
    return result;
}

int index_hold(Table& t, bool on) {
    int result = 0;
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s) continue;
        int r = on ? ndx::hold(s->file) : ndx::let_go(s->file);
        if (r != 0) result = ndx_fail(r, (on ? "hold index " : "write back index ") + s->path);
    }
    return result;
}

void index_refresh(Table& t) {
    for (int ref : t.indexes)
        if (IndexSlot* s = slot(ref)) ndx::refresh(s->file);
}

int index_write_back(Table& t) {
    int result = 0;
    for (int ref : t.indexes) {
        IndexSlot* s = slot(ref);
        if (!s) continue;
        int r = ndx::write_back(s->file);
        if (r != 0) result = ndx_fail(r, "write back index " + s->path);
    }
    return result;
}

void index_close_table(Table& t) {
    std::vector<int> refs = t.indexes;
    for (int ref : refs) close_slot(ref);
    t.indexes.clear();
    t.controlling = -1;
}

long index_first(Table& t) {
    IndexSlot* s = controlling(t);
    return s ? walk_at(t, walked(t, ndx::first(s->file), *s)) : 0;
}

long index_last(Table& t) {
    IndexSlot* s = controlling(t);
    return s ? walk_at(t, walked(t, ndx::last(s->file), *s)) : 0;
}

long index_step(Table& t, int dir) {
    IndexSlot* s = controlling(t);
    if (!s) return 0;
    if (t.where == BEFORE_FIRST) return dir > 0 ? walk_at(t, walked(t, ndx::first(s->file), *s)) : 0;
    if (t.where == PAST_LAST) return dir < 0 ? walk_at(t, walked(t, ndx::last(s->file), *s)) : 0;
    // From the current record's entry (the walk keeps its place while other
    // processes change the tree); after a move by record number, the entry
    // is looked up first, and when it is gone the walk goes on from where
    // it would be.
    if (t.walk_ix != t.controlling || t.walk_rec != t.recno) {
        long r = ndx::locate(s->file, ndx::eval(s->expr, t.disk.data()), uint32_t(t.recno));
        if (r < 0) return ndx_fail(int(r), "index " + s->path);
    }
    return walk_at(t, walked(t, dir > 0 ? ndx::next(s->file) : ndx::prev(s->file), *s));
}

void index_reset() {
    for (int i = 0; i < kMaxIndexes; ++i) close_slot(i);
}

}  // namespace kit

using namespace kit;

int kit_index_create(const char* name, const char* expression, int unique, int safety) {
    Table* t = current_table("index");
    if (!t) return -1;
    if (!name || !*name) return fail(KIT_E_NO_FILE, "index (no name)");
    std::string path = index_path(name);
    if (safety && plat::exists(path)) return fail(KIT_E_EXISTS, "index " + path);
    // Even with safety off, the files of an open table and the index of
    // another table are never written over: that would destroy the table's
    // data or leave the other table maintaining a tree of foreign keys.
    if (names_open_table_file(path)) return fail(KIT_E_IS_OPEN, "index " + path + " is a file of an open table");
    int open = find_slot(path);
    if (open >= 0 && slot(open)->table != ref_of(t))
        return fail(KIT_E_IS_OPEN, "index " + path + " is open for another table");
    ndx::Expr e;
    if (!compile_for(*t, expression ? expression : "", e)) return -1;
    if (build_index(*t, path, e, unique != 0, safety == 0) != 0) {
        if (kit_error() == KIT_E_EXISTS) return fail(KIT_E_EXISTS, "index " + path);
        return -1;
    }
    // Our own handle of the old file follows the new one.
    if (open >= 0) close_slot(open);
    return open_slot(*t, path, &e);
}

int kit_index_open_or_create(const char* name, const char* expression, int unique) {
    Table* t = current_table("index");
    if (!t) return -1;
    if (!name || !*name) return fail(KIT_E_NO_FILE, "index (no name)");
    std::string path = index_path(name);
    if (find_slot(path) >= 0 || plat::exists(path)) return kit_index_open(name);
    if (names_open_table_file(path)) return fail(KIT_E_IS_OPEN, "index " + path + " is a file of an open table");
    ndx::Expr e;
    if (!compile_for(*t, expression ? expression : "", e)) return -1;
    if (build_index(*t, path, e, unique != 0, false) == 0) return open_slot(*t, path, &e);
    if (kit_error() != KIT_E_EXISTS) return -1;
    return kit_index_open(name);   // another process made it meanwhile
}

int kit_index_open(const char* name) {
    Table* t = current_table("index open");
    if (!t) return -1;
    if (!name || !*name) return fail(KIT_E_NO_FILE, "index (no name)");
    std::string path = index_path(name);
    int ref = find_slot(path);
    if (ref >= 0) {
        if (slot(ref)->table != ref_of(t)) return fail(KIT_E_IS_OPEN, "index " + path + " is open for another table");
        t->controlling = ref;
        return ref;
    }
    if (!plat::exists(path)) return fail(KIT_E_NO_FILE, "index " + path);
    return open_slot(*t, path, nullptr);
}

int kit_index_ref(const char* name) {
    if (!name || !*name) return -1;
    return find_slot(index_path(name));
}

int kit_index_select(int ref) {
    Table* t = current_table("index select");
    if (!t) return -1;
    int previous = t->controlling;
    if (ref == -1) return previous;
    if (ref == -2) {   // record-number order
        t->controlling = -1;
        return previous >= 0 ? previous : -2;
    }
    IndexSlot* s = slot(ref);
    if (!s || s->table != ref_of(t))
        return fail(KIT_E_NO_INDEX, "select index " + std::to_string(ref) + " of " + t->path);
    t->controlling = ref;
    return previous >= 0 ? previous : ref;
}

bool kit_selected(int ref, int index) {
    const Table* t = table_at(state().current);
    return t && state().current == ref && t->controlling == index;
}

int kit_index_unlock(int ref) {
    // The index functions hold their lock only for the length of one call,
    // so there is never an index lock left to release.
    if (ref != -1 && !slot(ref)) return fail(KIT_E_NO_INDEX, "unlock index " + std::to_string(ref));
    return 0;
}

namespace {

int seek_key(Table& t, IndexSlot& s, const std::string& key) {
    bool found = false;
    long rec = walk_at(t, walked(t, ndx::seek(s.file, key, found), s));
    if (rec < 0) return -1;
    if (rec == 0) {
        set_where(t, PAST_LAST);
        return 3;
    }
    if (load_record(t, rec) != 0) return -1;
    return found ? 0 : 2;
}

}  // namespace

int kit_seek(const char* text) {
    Table* t = current_table("seek");
    if (!t) return -1;
    IndexSlot* s = controlling(*t);
    if (!s) return fail(KIT_E_NO_INDEX, "seek in " + t->path + " without an index");
    return seek_key(*t, *s, ndx::key_of_text(s->expr, text ? text : ""));
}

int kit_seek_num(double value) {
    Table* t = current_table("seek");
    if (!t) return -1;
    IndexSlot* s = controlling(*t);
    if (!s) return fail(KIT_E_NO_INDEX, "seek in " + t->path + " without an index");
    if (s->file.key_type != 1) return fail(KIT_E_EXPR, "numeric seek in the character index " + s->path);
    return seek_key(*t, *s, ndx::key_of_number(value));
}
