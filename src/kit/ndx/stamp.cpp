// The kit's stamp in an index header: how many of the table's records the
// index is known to hold, and how many changes to it were begun and not
// finished, so that an index left behind by a process killed half way
// through a change is told apart from a current one by reading its header
// alone.
//
// It lives in header bytes 500-511, inside the key-expression area: an
// expression holds at most 100 characters and ends with a NUL at byte 124
// at the latest, and readers stop there, so the bytes past it are free.
//   500-503  "KST" and a version byte 1
//   504-507  records: records 1 to this are all in the index
//   508-511  busy: changes begun and not finished
// A file without the mark (written by another tool, or by an older kit)
// has no stamp; an index is certified current only by a stamp that says
// records = the table's count and busy = 0.
#include "kit/ndx/tree.h"

namespace ndx {

using namespace detail;

namespace {

constexpr int kStampAt = 500;
constexpr unsigned char kMark[4] = {'K', 'S', 'T', 1};

// Writes records and busy (and the mark) under the lock the caller holds.
int put_stamp(File& f) {
    unsigned char b[kBlock];
    stamp_into(f.stamp, b);
    return write_all(f.fd, kStampAt, reinterpret_cast<const char*>(b + kStampAt), 12);
}

// Reads the stamp from the file itself.
int load_stamp(File& f) {
    unsigned char b[kBlock];
    int r = read_into(f.fd, 0, b);
    if (r == 0) parse_stamp(b, f.stamp);
    return r;
}

}  // namespace

namespace detail {

void parse_stamp(const unsigned char* block, File::Stamp& out) {
    const unsigned char* p = block + kStampAt;
    out.present = std::memcmp(p, kMark, 4) == 0;
    out.records = out.present ? get32(p + 4) : 0;
    out.busy = out.present ? get32(p + 8) : 0;
}

void stamp_into(const File::Stamp& st, unsigned char* block) {
    unsigned char* p = block + kStampAt;
    std::memcpy(p, kMark, 4);
    put32(p + 4, st.records);
    put32(p + 8, st.busy);
}

void advance_stamp(Session& s, uint32_t rec) {
    File& f = s.f;
    if (!f.stamp.present || rec != f.stamp.records + 1) return;
    f.stamp.records = rec;
    if (f.held.on)
        f.stamp_dirty = true;
    else
        s.stamp_moved = true;
}

int write_back_stamp(File& f) {
    if (!f.stamp.present || (!f.stamp_dirty && !f.marked)) return 0;
    if (f.marked && f.stamp.busy > 0) --f.stamp.busy;
    f.marked = false;
    f.stamp_dirty = false;
    return put_stamp(f);
}

}  // namespace detail

int stamp_read(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.held.on) return 0;   // ours alone: the stamp in memory is the file's
    Lock lock;
    int r = take_lock(lock, f.fd, false);
    return r != 0 ? r : load_stamp(f);
}

int stamp_certify(File& f, uint32_t records) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.read_only) return NDX_E_READ_ONLY;
    Lock lock;
    int r = f.held.on ? 0 : take_lock(lock, f.fd, true);
    if (r != 0) return r;
    f.stamp.present = true;
    f.stamp.records = records;
    f.stamp.busy = 0;
    f.marked = false;
    f.stamp_dirty = false;
    return put_stamp(f);
}

int change_begin(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.read_only) return NDX_E_READ_ONLY;
    if (f.held.on && (f.marked || !f.stamp.present)) return 0;
    Lock lock;
    int r = f.held.on ? 0 : take_lock(lock, f.fd, true);
    if (r == 0 && !f.held.on) r = load_stamp(f);
    if (r != 0 || !f.stamp.present) return r;
    ++f.stamp.busy;
    if (f.held.on) f.marked = true;
    return put_stamp(f);
}

int change_end(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.held.on) return 0;   // taken back when the changes are written back
    Lock lock;
    int r = take_lock(lock, f.fd, true);
    if (r == 0) r = load_stamp(f);
    if (r != 0 || !f.stamp.present || f.stamp.busy == 0) return r;
    --f.stamp.busy;
    return put_stamp(f);
}

long covered(const File& f) {
    if (!f.stamp.present) return -1;
    const uint32_t others = f.stamp.busy - (f.marked && f.stamp.busy > 0 ? 1 : 0);
    return others == 0 ? long(f.stamp.records) : -1;
}

}  // namespace ndx
