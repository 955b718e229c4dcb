// Changing records: append (data first, count last, under the header lock),
// write in place, delete and recall marks, pack into a fresh file renamed
// over the old one, record locks, and flushing. The open indexes of the
// table are kept up to date by the index side (kit_index.cpp).
#include "kit/kit_header_lock.h"
#include "kit/kit_state.h"

#include "platform/files.h"
#include "platform/newfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

Table* writable_table(const char* op) {
    Table* t = current_table(op);
    if (t && t->read_only) {
        fail(KIT_E_READ_ONLY, std::string(op) + " " + t->path);
        return nullptr;
    }
    return t;
}

// No NUL byte goes into a record; the deletion byte is a blank or '*'.
void clean_record(Table& t) {
    for (uint32_t i = 0; i < t.rl; ++i)
        if (t.buf[i] == 0) t.buf[i] = ' ';
    if (t.buf[0] != '*') t.buf[0] = ' ';
}

bool in_range(Table& t, long rec) {
    if (rec >= 1 && rec <= long(t.count)) return true;
    refresh_count(t);
    return rec >= 1 && rec <= long(t.count);
}

LockKind record_lock_kind(const Table& t) { return t.read_only ? LK_READ : LK_WRITE; }

// Holds the record lock for the length of one change: ours already, or
// taken here (then `taken` is set). 0, 1 locked by another, -1 error.
int hold_record(Table& t, long rec, bool& taken) {
    taken = false;
    if (t.locks.count(rec) || t.held) return 0;
    int r = lock_wait(t.fd, LK_WRITE, kLockBase + rec, 1, kRecordLockMs);
    if (r == 0) taken = true;
    return r;
}

// Writes one deletion byte.
int mark(long rec, char flag, const char* op) {
    Table* t = writable_table(op);
    if (!t) return -1;
    if (!in_range(*t, rec)) {
        note(KIT_E_RECNO);
        return 1;
    }
    bool taken;
    int r = hold_record(*t, rec, taken);
    if (r != 0) {
        fail(r == 1 ? KIT_E_LOCKED : KIT_E_WRITE, std::string(op) + " record " + std::to_string(rec));
        return r == 1 ? -2 : -1;
    }
    off_t off = static_cast<off_t>(t->hl) + static_cast<off_t>(rec - 1) * t->rl;
    int result = 0;
    snap_note_write();
    if (!write_full(t->fd, &flag, 1, off))
        result = fail(KIT_E_WRITE, std::string(op) + " record " + std::to_string(rec));
    else
        result = touch_date(*t);
    if (t->held) cache_patch(*t, uint64_t(rec - 1) * t->rl, &flag, 1);
    if (taken) lock_release(t->fd, kLockBase + rec, 1);
    if (result == 0 && t->where == ON_RECORD && t->recno == rec) {
        t->buf[0] = flag;
        t->disk[0] = flag;
    }
    return result;
}

uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Reads the t.count records of t from the file about 64 KB at a time and
// hands each run to fn(bytes, records in it), which returns false to stop.
// False when a read fails or fn stopped.
template <class Fn>
bool each_run(Table& t, Fn fn) {
    const size_t batch = 65536 / t.rl + 1;
    std::vector<char> in(batch * t.rl);
    for (uint32_t first = 1; first <= t.count; first += static_cast<uint32_t>(batch)) {
        uint32_t n = t.count - first + 1 < batch ? t.count - first + 1 : static_cast<uint32_t>(batch);
        if (!read_full(t.fd, in.data(), size_t(n) * t.rl, off_t(t.hl) + off_t(first - 1) * t.rl)) return false;
        if (!fn(static_cast<const char*>(in.data()), n)) return false;
    }
    return true;
}

// Writes the active records of t into the new file fd, less those whose
// numbers drop holds (sorted); the new count.
bool copy_active(Table& t, int fd, uint32_t& kept, const std::vector<long>& drop) {
    std::vector<uint8_t> head(t.hl);
    if (!read_full(t.fd, head.data(), t.hl, 0)) return false;
    std::vector<char> out;
    kept = 0;
    off_t at = t.hl;
    long rec = 0;
    auto next_drop = drop.begin();
    const bool copied = each_run(t, [&](const char* in, uint32_t n) {
        out.clear();
        for (uint32_t i = 0; i < n; ++i) {
            const char* r = in + size_t(i) * t.rl;
            ++rec;
            while (next_drop != drop.end() && *next_drop < rec) ++next_drop;
            if (r[0] == '*' || (next_drop != drop.end() && *next_drop == rec)) continue;
            out.insert(out.end(), r, r + t.rl);
            ++kept;
        }
        if (!write_full(fd, out.data(), out.size(), at)) return false;
        at += static_cast<off_t>(out.size());
        return true;
    });
    if (!copied) return false;
    const char end = 0x1A;
    if (!write_full(fd, &end, 1, at)) return false;
    head[0] = t.has_memo_field && t.memo_fd >= 0 ? 0x83 : 0x03;
    today_bytes(&head[1]);
    put32(&head[4], kept);
    return write_full(fd, head.data(), head.size(), 0);
}


}  // namespace

}  // namespace kit

using namespace kit;

char* kit_record_buffer() {
    Table* t = current_table("record buffer");
    return t ? t->buf.data() : nullptr;
}

int kit_blank() {
    Table* t = current_table("blank");
    if (!t) return -1;
    blank_record(*t, t->buf);
    return 0;
}

namespace kit {

namespace {

// The highest value of field f in the table, from the last key of an open
// index on that field alone, else from every record. false after reporting
// a read failure.
bool highest_value(Table& t, const Field& f, long& out) {
    out = 0;
    long rec = index_last_of_field(t, f.name);
    if (rec < 0) return false;
    std::vector<char> r;
    if (rec > 0) {
        if (read_record(t, rec, r) != 0) return false;
        out = kit_atol(r.data() + f.offset, f.width);
    }
    // The index answers for the records it is known to hold; those past
    // them (appended by a process killed before its index upkeep) and all
    // of them when that cannot be told are read, so that no number a
    // record holds is given again.
    uint32_t from = 1;
    if (index_on_field(t, f.name)) {
        const long covered = index_covered(t, f.name);
        if (covered >= long(t.count)) return true;
        if (covered > 0) from = uint32_t(covered) + 1;
    }
    if (from > 1) {
        for (uint32_t i = from; i <= t.count; ++i) {
            if (read_record(t, long(i), r) != 0) return false;
            out = std::max(out, kit_atol(r.data() + f.offset, f.width));
        }
        return true;
    }
    const bool read = each_run(t, [&](const char* in, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) out = std::max(out, kit_atol(in + size_t(i) * t.rl + size_t(f.offset), f.width));
        return true;
    });
    if (!read) fail(KIT_E_READ, "read records of " + t.path);
    return read;
}

// Puts the bytes of a failed append back: the file's old length and the
// bytes the record was written over (the end marker). errno stays the
// failure's, for its report.
void undo_append(Table& t, uint64_t end, uint64_t old_size, const std::vector<char>& old_tail) {
    const int failure = errno;
    if (ftruncate(t.fd, static_cast<off_t>(old_size)) == 0 && !old_tail.empty())
        write_full(t.fd, old_tail.data(), old_tail.size(), static_cast<off_t>(end));
    errno = failure;
}

// Where an append puts its record: after the n records the count gives,
// at end; size is the file's length, read only when not exact (see below).
struct AppendPlace {
    uint32_t n = 0;
    uint64_t end = 0;
    bool exact = false;
    uint64_t size = 0;
};

// The count (ours under held mode, else read under the header lock) and
// the checks that the file holds what it promises.
int append_place(Table& t, AppendPlace& p) {
    p.n = t.count;
    if (!t.held) {
        uint8_t h[4];
        if (!read_full(t.fd, h, 4, 4)) return fail(KIT_E_READ, "append to " + t.path);
        p.n = u32(h);
    }
    p.end = uint64_t(t.hl) + uint64_t(p.n) * t.rl;
    // After an append of this handle the file ends with the end mark right
    // after the records. While the count is still the one that append left,
    // it still does: every append by the rules writes the same bytes at the
    // same place, and shrinking a table needs the exclusive open. Only
    // otherwise are the length and the bytes to be written over read.
    p.exact = long(p.n) == t.exact_n;
    struct stat st;
    st.st_size = 0;
    if (!p.exact && fstat(t.fd, &st) != 0) return fail(KIT_E_READ, "append to " + t.path);
    p.size = uint64_t(st.st_size);
    if ((!p.exact && p.end > p.size) || p.n == 0xFFFFFFFFu)
        return fail(KIT_E_CORRUPT, "append: the count of " + t.path + " is beyond its records");
    return 0;
}

// Puts the number after the highest one of serial into the record.
int number_serial(Table& t, const Field& serial) {
    long top = 0;
    if (!highest_value(t, serial, top)) return -1;
    std::string text;
    if (top >= 0x7FFFFFFFL || !format_number(double(top + 1), serial.width, 0, text))
        return fail(KIT_E_NO_NUMBER, "append to " + t.path + ": no number left for " + serial.name);
    std::copy(text.begin(), text.end(), t.buf.begin() + serial.offset);
    return 0;
}

// The record and the end marker first, the count last: a reader trusts
// only the count, so it never sees a half-written record. What the record
// is written over is kept, so that a failure puts it back.
int write_appended(Table& t, const AppendPlace& p, uint32_t rec) {
    std::vector<char>& data = t.scratch;
    data.assign(t.buf.begin(), t.buf.begin() + t.rl);
    data.push_back(0x1A);
    uint64_t old_size = p.exact ? p.end + 1 : p.size;
    std::vector<char>& old_tail = t.old_tail;
    old_tail.assign(size_t(std::min<uint64_t>(old_size - p.end, data.size())), 0x1A);
    if (!p.exact && !old_tail.empty() &&
        !read_full(t.fd, old_tail.data(), old_tail.size(), static_cast<off_t>(p.end)))
        return fail(KIT_E_READ, "append to " + t.path);
    t.exact_n = -1;   // known again only once this append is through
    snap_note_write();
    if (!write_full(t.fd, data.data(), data.size(), static_cast<off_t>(p.end))) {
        undo_append(t, p.end, old_size, old_tail);
        return fail(KIT_E_WRITE, "append to " + t.path);
    }
    if (write_count(t, rec) != 0) {
        undo_append(t, p.end, old_size, old_tail);
        return -1;
    }
    uint64_t exact_size = p.end + t.rl + 1;
    if (old_size > exact_size && ftruncate(t.fd, static_cast<off_t>(exact_size)) != 0)
        return fail(KIT_E_WRITE, "append: length of " + t.path);
    return 0;
}

// kit_append and kit_append_serial: serial is the field numbered under the
// append lock, or nullptr.
int append(const Field* serial) {
    Table* t = writable_table("append");
    if (!t) return -1;
    clean_record(*t);
    // Under the whole-table lock the header lock is part of ours already and
    // the count cannot change behind our back.
    HeaderLock header;
    if (!t->held) {
        int r = lock_wait(t->fd, LK_WRITE, kLockBase, 1, kHeaderLockMs);
        if (r != 0) return fail(r == 1 ? KIT_E_LOCKED : KIT_E_WRITE, "append: header lock of " + t->path);
        header.adopt(t->fd);
    }
    AppendPlace place;
    if (append_place(*t, place) != 0) return -1;
    t->count = place.n;
    const uint32_t rec = place.n + 1;
    if (index_all_writable(*t, "append to " + t->path) != 0) return -1;
    if (serial && number_serial(*t, *serial) != 0) return -1;
    int r = index_unique_taken(*t, t->buf.data(), nullptr, rec);
    if (r != 0) {
        if (r < 0) return -1;
        fail(KIT_E_UNIQUE, "append to " + t->path);
        return -3;
    }
    if (write_appended(*t, place, rec) != 0) return -1;
    t->exact_n = long(rec);
    t->count = rec;
    if (t->held) cache_patch(*t, uint64_t(place.n) * t->rl, t->scratch.data(), t->rl);
    t->disk = t->buf;
    t->recno = rec;
    t->where = ON_RECORD;
    return index_after_append(*t, t->buf.data(), rec) < 0 ? -1 : 0;
}

}  // namespace

}  // namespace kit

int kit_append() { return append(nullptr); }

int kit_append_serial(long fref) {
    Table* t = table_at(static_cast<int>(fref / kMaxFieldsRef));
    size_t i = fref < 0 ? 0 : static_cast<size_t>(fref % kMaxFieldsRef);
    if (fref < 0 || !t || t != table_at(state().current) || i >= t->fields.size() ||
        (t->fields[i].type != 'N' && t->fields[i].type != 'F'))
        return fail(KIT_E_FIELD, "append: no numeric field of the current table");
    Field f = t->fields[i];
    return append(&f);
}

int kit_write(long rec) {
    Table* t = writable_table("write");
    if (!t) return -1;
    if (!in_range(*t, rec)) return fail(KIT_E_RECNO, "write record " + std::to_string(rec) + " of " + t->path);
    clean_record(*t);
    bool taken;
    int r = hold_record(*t, rec, taken);
    if (r != 0) {
        fail(r == 1 ? KIT_E_LOCKED : KIT_E_WRITE, "write record " + std::to_string(rec) + " of " + t->path);
        return r == 1 ? -2 : -1;
    }
    auto done = [&](int result) {
        if (taken) lock_release(t->fd, kLockBase + rec, 1);
        return result;
    };
    std::vector<char> old;
    if (read_record(*t, rec, old) != 0) return done(-1);
    if (index_all_writable(*t, "write record " + std::to_string(rec) + " of " + t->path) != 0) return done(-1);
    r = index_unique_taken(*t, t->buf.data(), old.data(), rec);
    if (r != 0) {
        if (r < 0) return done(-1);
        fail(KIT_E_UNIQUE, "write record " + std::to_string(rec) + " of " + t->path);
        return done(-3);
    }
    if (index_before_write(*t, old.data(), t->buf.data()) != 0) return done(-1);
    if (write_record(*t, rec, t->buf.data()) != 0 || touch_date(*t) != 0) return done(-1);
    t->disk = t->buf;
    t->recno = rec;
    t->where = ON_RECORD;
    return done(index_after_write(*t, old.data(), t->buf.data(), rec) < 0 ? -1 : 0);
}

int kit_delete(long rec) { return mark(rec, '*', "delete"); }

int kit_recall(long rec) { return mark(rec, ' ', "recall"); }

int kit_pack() { return kit_pack_except({}); }

int kit_pack_except(std::vector<long> drop) {
    std::sort(drop.begin(), drop.end());
    Table* t = writable_table("pack");
    if (!t) return -1;
    if (index_all_writable(*t, "pack " + t->path) != 0) return -1;
    // Pack needs the table to itself: record numbers change under every
    // other handle.
    int r = lock_try(t->fd, LK_WRITE, kOpenLockByte, 1);
    if (r != 0) return fail(r == 1 ? KIT_E_IN_USE : KIT_E_WRITE, "pack " + t->path);
    auto shared_again = [&]() {
        if (!t->exclusive) lock_try(t->fd, LK_READ, kOpenLockByte, 1);
    };
    refresh_count(*t);
    std::string target = t->real.empty() ? t->path : t->real;
    plat::NewFile out;
    if (plat::new_file_open(out, target) != 0) {
        shared_again();
        return fail(KIT_E_WRITE, "pack " + t->path);
    }
    uint32_t kept = 0;
    bool ok = copy_active(*t, out.fd, kept, drop);
    // The new file holds its open lock (shared, or exclusive when the table
    // is used so), and the table lock when this handle held it, before it
    // takes the name.
    ok = ok && lock_try(out.fd, t->exclusive ? LK_WRITE : LK_READ, kOpenLockByte, 1) == 0;
    ok = ok && (!t->table_lock || lock_try(out.fd, LK_WRITE, kLockBase, kTableLockLength) == 0);
    if (!ok || plat::new_file_publish(out, target, true) != 0) {
        plat::new_file_discard(out);
        shared_again();
        return fail(KIT_E_WRITE, "pack " + t->path);
    }
    int fd = out.fd;
    out.fd = -1;   // the table's descriptor from now on
    cache_drop(*t);
    snap_note_write();
    ::close(t->fd);   // the old file and every lock on it go
    t->fd = fd;
    t->locks.clear();
    t->count = kept;
    t->exact_n = kept;
    if (index_rebuild_all(*t) != 0) return -1;
    int ref = ref_of(t);
    int previous = state().current;
    state().current = ref;
    r = kit_top();
    state().current = previous;
    return r < 0 ? -1 : 0;
}

int kit_zap() {
    Table* t = writable_table("zap");
    if (!t) return -1;
    if (index_all_writable(*t, "zap " + t->path) != 0) return -1;
    int r = lock_try(t->fd, LK_WRITE, kOpenLockByte, 1);
    if (r != 0) return fail(r == 1 ? KIT_E_IN_USE : KIT_E_WRITE, "zap " + t->path);
    auto done = [&](int result) {
        if (!t->exclusive) lock_try(t->fd, LK_READ, kOpenLockByte, 1);
        return result;
    };
    // The count first: a crash after it leaves an empty table with a tail
    // that readers ignore.
    const char end = 0x1A;
    if (write_count(*t, 0) != 0) return done(-1);
    if (!write_full(t->fd, &end, 1, static_cast<off_t>(t->hl)) || ftruncate(t->fd, static_cast<off_t>(t->hl) + 1) != 0)
        return done(fail(KIT_E_WRITE, "zap " + t->path));
    cache_drop(*t);
    snap_note_write();
    t->count = 0;
    t->exact_n = 0;
    t->locks.clear();
    set_where(*t, PAST_LAST);
    return done(index_rebuild_all(*t) != 0 ? -1 : 0);
}

int kit_exclusive(int on) {
    Table* t = current_table("exclusive");
    if (!t) return -1;
    if (!on) {
        if (!t->exclusive) return 0;
        // Every change on disk before anyone else may open the table; under
        // the table lock, held mode goes on (others may read from now on).
        int result = t->table_lock ? index_write_back(*t) : leave_held(*t);
        lock_try(t->fd, LK_READ, kOpenLockByte, 1);
        t->exclusive = false;
        return result;
    }
    if (t->exclusive) return 0;
    // A table the kit only reads may lack the write access the lock needs.
    if (t->read_only) return fail(KIT_E_READ_ONLY, "exclusive use of " + t->path);
    int r = lock_try(t->fd, LK_WRITE, kOpenLockByte, 1);
    if (r == 1) {
        note(KIT_E_IN_USE);
        return -2;
    }
    if (r != 0) return fail(KIT_E_WRITE, "exclusive use of " + t->path);
    t->exclusive = true;
    if (enter_held(*t) != 0) {
        kit_exclusive(0);
        return -1;
    }
    return 0;
}

int kit_flush(int ref) {
    State& s = state();
    if (ref != -1 && !table_at(ref)) return fail(KIT_E_NO_TABLE, "flush " + std::to_string(ref));
    int result = 0;
    for (int i = 0; i < kMaxTables; ++i) {
        Table* t = table_at(i);
        if (!t || (ref != -1 && i != ref) || t->read_only) continue;
        if (t->held && index_write_back(*t) != 0) result = -1;
        if (fdatasync(t->fd) != 0 || (t->memo_fd >= 0 && fdatasync(t->memo_fd) != 0))
            result = fail(KIT_E_WRITE, "flush " + t->path);
    }
    (void)s;
    return result;
}

int kit_lock(long rec, int wait) {
    Table* t = current_table("lock");
    if (!t) return -1;
    if (!in_range(*t, rec)) return fail(KIT_E_RECNO, "lock record " + std::to_string(rec) + " of " + t->path);
    if (t->locks.count(rec)) return 0;
    if (t->table_lock) {   // inside the table lock, which stays whole
        t->locks.insert(rec);
        return 0;
    }
    long ms = wait == 0 ? 0 : wait > 0 ? long(wait) * 1000 : -1;
    int r = lock_wait(t->fd, record_lock_kind(*t), kLockBase + rec, 1, ms);
    if (r == 1) {
        note(KIT_E_LOCKED);   // a result the caller acts on (retry), not a failure shown
        return -2;
    }
    if (r != 0) return fail(KIT_E_LOCKED, "lock record " + std::to_string(rec) + " of " + t->path);
    t->locks.insert(rec);
    refresh_count(*t);
    index_refresh(*t);
    return 0;
}

int kit_unlock(long rec) {
    Table* t = current_table("unlock");
    if (!t) return -1;
    if (rec == -1) {
        if (!t->table_lock)
            for (long r : t->locks) lock_release(t->fd, kLockBase + r, 1);
        t->locks.clear();
        return 0;
    }
    if (!t->locks.count(rec)) return fail(KIT_E_NOT_LOCKED, "unlock record " + std::to_string(rec) + " of " + t->path);
    if (!t->table_lock) lock_release(t->fd, kLockBase + rec, 1);
    t->locks.erase(rec);
    return 0;
}
