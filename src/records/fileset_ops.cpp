// The file set's record operations: reads retried while the record is
// locked, next/previous under a match mode, writes followed by an unlock,
// locks and transactions.
#include "records/fileset.h"
#include "records/fileset_internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using RecOp = int (*DbOps::*)(int, void*);

const char* fatal_program() { return fileset_state().fatal_program.c_str(); }

// Calls the operation, and again while it reports a locked record: as often
// as the lock retries say (at least once), or until the record is free when
// they are -1. The attempts are spaced by a short, growing pause so that a
// wait for another process does not spin.
int retried(int db, RecOp op, void* rec) {
    const DbSlot& s = db_slot(db);
    const DbOps& ops = slot_ops(s);
    auto pause = std::chrono::milliseconds(1);
    for (int attempts = 1;; ++attempts) {
        const int r = (ops.*op)(db, rec);
        if (r != DB_LOCKED) return r;
        if (s.lock_retries != LOCK_WAIT && attempts >= s.lock_retries) return r;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(32));
    }
}

int read_op(int db, void* rec, RecOp op, const char* tag) {
    if (!live_slot(db)) return file_error(db, DB_NOT_OPEN, tag, fatal_program());
    const int r = retried(db, op, rec);
    return r ? file_error(db, r, tag, fatal_program()) : 0;
}

// The parts of the current key taken from the record, in order; in match
// mode 99 without the last part.
std::string match_key(const DbSlot& s, const void* rec) {
    const KeyEntry& k = s.keys[s.cur_key];
    const int parts = s.match_mode == MATCH_PREFIX ? k.parts - 1 : k.parts;
    const char* r = static_cast<const char*>(rec);
    std::string key;
    for (int p = 0; p < parts; ++p) key.append(r + k.offset[p], size_t(k.length[p]));
    return key;
}

// next_rec and prev_rec. In a match mode a move onto a record whose match
// key differs is undone: the record buffer and the position go back to the
// record before the move, and the result is -11.
int step(int db, void* rec, RecOp op, const char* tag) {
    DbSlot* s = live_slot(db);
    if (!s) return file_error(db, DB_NOT_OPEN, tag, fatal_program());
    if (s->match_mode != MATCH_KEY && s->match_mode != MATCH_PREFIX) return read_op(db, rec, op, tag);

    const auto* bytes = static_cast<const char*>(rec);
    const std::vector<char> kept(bytes, bytes + s->rec_size);
    const std::string before = match_key(*s, rec);
    const int r = retried(db, op, rec);
    if (r) return file_error(db, r, tag, fatal_program());
    if (match_key(*s, rec) == before) return 0;

    file_error(db, DB_NO_MATCH, tag, fatal_program());
    const DbOps& ops = slot_ops(*s);
    ops.unlock(db);
    std::memcpy(rec, kept.data(), kept.size());
    const int rr = ops.reread(db, rec);
    return rr ? file_error(db, rr, "REREAD", fatal_program()) : DB_NO_MATCH;
}

// add_rec, upd_rec and del_rec: the write, then the unlock whatever its
// result, then the report of a failure.
template <typename Write>
int write_op(int db, const char* tag, Write write) {
    DbSlot* s = live_slot(db);
    if (!s) return file_error(db, DB_NOT_OPEN, tag, fatal_program());
    const int r = write(slot_ops(*s));
    slot_ops(*s).unlock(db);
    return r ? file_error(db, r, tag, fatal_program()) : 0;
}

template <typename Call>
int trans_op(int db, Call call) {
    DbSlot* s = live_slot(db);
    if (!s) return file_error(db, DB_NOT_OPEN, "TRANS", fatal_program());
    return call(slot_ops(*s));
}

}  // namespace

int find_rec(int db, void* rec) { return read_op(db, rec, &DbOps::find, "FIND"); }
int first_rec(int db, void* rec) { return read_op(db, rec, &DbOps::first, "FRST"); }
int last_rec(int db, void* rec) { return read_op(db, rec, &DbOps::last, "LAST"); }
int lock_rec(int db, void* rec) { return read_op(db, rec, &DbOps::lock, "LOCK"); }
int next_rec(int db, void* rec) { return step(db, rec, &DbOps::next, "NEXT"); }
int prev_rec(int db, void* rec) { return step(db, rec, &DbOps::prev, "PREV"); }

int add_rec(int db, void* rec) {
    return write_op(db, "ADD", [&](const DbOps& ops) { return ops.add(db, rec); });
}

int upd_rec(int db, void* rec) {
    return write_op(db, "UPD", [&](const DbOps& ops) { return ops.update(db, rec); });
}

int del_rec(int db, void*) {
    return write_op(db, "DEL", [&](const DbOps& ops) { return ops.del(db); });
}

int unlock_rec(int db, void*) {
    DbSlot* s = live_slot(db);
    if (!s || s->lock_retries == LOCK_NONE) return 0;
    return slot_ops(*s).unlock(db);
}

int begin_trans(int db) {
    return trans_op(db, [&](const DbOps& ops) { return ops.begin(db); });
}

int commit_trans(int db) {
    return trans_op(db, [&](const DbOps& ops) { return ops.commit(db); });
}

int rollback_trans(int db) {
    return trans_op(db, [&](const DbOps& ops) { return ops.rollback(db); });
}
