// Record pages of a table in shared mode: pages of the record area read in
// the last few milliseconds, kept as one version of the file. They are
// validated against the header's record count and the file as fstat shows
// it (size, modification and change times), then trusted for the snapshot
// time of the index part (ndx::settings().snapshot_ns); any write of this
// process to a table drops them, and so does any change the validation
// sees. Nothing kept is ever written back. Tables whose record area is
// larger than the bound are read record by record, as before.
#include "kit/kit_state.h"
#include "kit/ndx/ndx.h"

#include <cstring>
#include <sys/stat.h>

namespace kit {

namespace {

// Writes of this process to any table's records or header.
uint64_t local_writes = 1;

void forget(RecordSnap& s) {
    s.valid = false;
    s.where.clear();
    s.used = 0;
}

// The version kept is still the file's (the count and the file times):
// true, and good for another snapshot time; false when nothing may be used.
bool validate(Table& t) {
    RecordSnap& s = t.snap;
    const int64_t now = ndx::now_ns();
    if (s.valid && s.local == local_writes && now - s.checked_ns >= 0 &&
        now - s.checked_ns < ndx::settings().snapshot_ns)
        return true;
    uint8_t b[4];
    struct stat st {};
    if (!read_full(t.fd, b, 4, 4) || ::fstat(t.fd, &st) != 0) {
        forget(s);
        return false;
    }
    const uint32_t n = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    const bool same = s.valid && s.local == local_writes && s.count == n && s.size == st.st_size &&
                      s.mtime_s == st.st_mtim.tv_sec && s.mtime_ns == st.st_mtim.tv_nsec &&
                      s.ctime_s == st.st_ctim.tv_sec && s.ctime_ns == st.st_ctim.tv_nsec;
    if (!same) forget(s);
    s.count = n;
    s.size = st.st_size;
    s.mtime_s = st.st_mtim.tv_sec;
    s.mtime_ns = st.st_mtim.tv_nsec;
    s.ctime_s = st.st_ctim.tv_sec;
    s.ctime_ns = st.st_ctim.tv_nsec;
    s.local = local_writes;
    s.checked_ns = now;
    s.valid = true;
    return true;
}

}  // namespace

void snap_note_write() { ++local_writes; }

void snap_drop(Table& t) { forget(t.snap); }

bool snap_read(Table& t, uint64_t rel, char* out, size_t n) {
    const uint64_t area = uint64_t(t.count) * t.rl;
    if (area > kSnapBytes || rel + n > area || n > kSnapPage) return false;
    if (!validate(t)) return false;
    RecordSnap& s = t.snap;
    // Only records the validated count holds.
    if (rel + n > uint64_t(s.count) * t.rl) return false;
    while (n > 0) {
        const uint32_t page = uint32_t(rel / kSnapPage);
        const uint32_t at = uint32_t(rel % kSnapPage);
        const size_t part = std::min<size_t>(n, kSnapPage - at);
        if (page >= s.where.size()) s.where.resize(size_t(page) + 1, 0);
        if (s.where[page] == 0) {
            if ((s.used + 1) * kSnapPage > s.bytes.size()) s.bytes.resize((s.used + 1) * kSnapPage);
            const uint64_t start = uint64_t(page) * kSnapPage;
            const uint64_t len = std::min<uint64_t>(kSnapPage, uint64_t(s.count) * t.rl - start);
            if (!read_full(t.fd, s.bytes.data() + s.used * kSnapPage, size_t(len), static_cast<off_t>(t.hl + start)))
                return false;
            s.where[page] = uint32_t(++s.used);
        }
        std::memcpy(out, s.bytes.data() + size_t(s.where[page] - 1) * kSnapPage + at, part);
        out += part;
        rel += part;
        n -= part;
    }
    return true;
}

}  // namespace kit
