// The start and end of a session on an index file: the lock, the header,
// following a rebuilt file, and the blocks kept between sessions in shared
// mode, which stay one version of the file: validated under the read lock
// against the header (root, block count, change count) and the file times,
// and then trusted for the snapshot time without locking again.
#include "kit/ndx/tree.h"

#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ndx::FileSeen ndx::file_seen(const struct stat& st) {
    FileSeen f;
    f.dev = static_cast<uint64_t>(st.st_dev);
    f.ino = static_cast<uint64_t>(st.st_ino);
    f.size = static_cast<int64_t>(st.st_size);
    f.mtime_s = st.st_mtim.tv_sec;
    f.mtime_ns = st.st_mtim.tv_nsec;
    f.ctime_s = st.st_ctim.tv_sec;
    f.ctime_ns = st.st_ctim.tv_nsec;
    return f;
}

namespace ndx::detail {

namespace {

// Changes made by this process to any index file.
std::atomic<uint64_t> local_changes{0};

// The file as fstat shows it, against the one the kept blocks were read
// from (the times only when they are known).
bool same_file(const File::Interior& ic, const struct stat& st) {
    const FileSeen now = file_seen(st);
    if (ic.file.dev != now.dev || ic.file.ino != now.ino) return false;
    return !ic.times_known || ic.file == now;
}

void note_file(File::Interior& ic, const struct stat& st) {
    ic.file = file_seen(st);
    ic.times_known = true;
}

// A rebuild writes a new file and renames it over the old one while it
// holds the old one's write lock. Once the lock is ours, an open file that
// lost its name has been replaced: the session goes on in the file that
// now has the name (the walk keeps its (key, record) pair and finds its
// place there). A name that is gone altogether leaves the old file in use.
// st is the session's fstat of the file, taken again after a move.
int follow_replacement(Session& s, bool write, struct stat& st) {
    File& f = s.f;
    if (st.st_nlink > 0) return 0;
    int fd = open_fd(f.path, f.read_only ? O_RDONLY : O_RDWR);
    if (fd < 0) return 0;
    release(s.lock);
    ::close(f.fd);
    f.fd = fd;
    f.path_stack.clear();
    forget_interior(f);
    int r = take_lock(s.lock, f.fd, write);
    if (r != 0) return r;
    return ::fstat(f.fd, &st) == 0 ? 0 : NDX_E_IO;
}

// Under the session's lock: the header into s.head, checked against the
// shape of the open file; the root, block count and stamp taken from it.
int read_head(Session& s, Header& h) {
    File& f = s.f;
    int r = read_into(f.fd, 0, s.head);
    if (r != 0) return r;
    if ((r = parse_header(s.head, h, false)) != 0) return r;
    // The shape of the keys cannot change under an open file; when it did,
    // the file was rebuilt for another expression.
    if (h.key_len != f.key_len || h.key_type != f.key_type || h.group_len != f.group_len) return NDX_E_CORRUPT;
    f.max_keys = h.max_keys;
    f.unique = h.unique;
    parse_stamp(s.head, f.stamp);
    s.root = h.root;
    s.count = h.count;
    return 0;
}

// The kept blocks checked against the header and, when st is given, the
// file's fstat (kept when they are still the file's version, forgotten
// otherwise). The version is then validated as of now.
void validate(File& f, const Header& h, const struct stat* st) {
    File::Interior& ic = f.interior;
    if (!ic.valid || (st && !same_file(ic, *st)) || ic.root != h.root || ic.count != h.count ||
        ic.change != h.change) {
        forget_interior(f);
        ic.root = h.root;
        ic.count = h.count;
        ic.change = h.change;
        ic.valid = true;
    }
    if (st) note_file(ic, *st);
    ic.checked_ns = now_ns();
    ic.local = local_changes.load(std::memory_order_relaxed);
}

int read_and_validate(Session& s, const struct stat& st) {
    Header h;
    int r = read_head(s, h);
    if (r == 0) validate(s.f, h, &st);
    return r;
}

// A change right after one of this handle's own, to a header that is still
// the one that change left (root, block count and change count): no other
// writer of the kit has finished a change since, nor has a rebuild
// replaced the file (it adds 1 to the old file's change count first). The
// fstat is then spared: the file times are not known since the own change
// anyway; a tail of blocks that a writer killed since left past the count
// is where the next new block goes, and a later fstat trims what is left
// of it; and that writer left its stamp behind the table, so that the next
// open repairs the index.
bool own_version(const File::Interior& ic, const Header& h) {
    return ic.valid && !ic.times_known && h.root == ic.root && h.count == ic.count && h.change == ic.change;
}

int lock_and_validate(Session& s, bool write) {
    File& f = s.f;
    int r = take_lock(s.lock, f.fd, write);
    if (r != 0) return r;
    Header h;
    bool have_head = false;
    if (write && f.interior.valid && !f.interior.times_known) {
        if ((r = read_head(s, h)) != 0) return r;
        if (own_version(f.interior, h)) {
            validate(f, h, nullptr);
            s.keep_interior = true;
            return 0;
        }
        have_head = true;
    }
    // One fstat serves the replacement check, the size check of a change
    // and the check that the kept blocks still hold.
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return NDX_E_IO;
    const int fd = f.fd;
    if ((r = follow_replacement(s, write, st)) != 0) return r;
    if (have_head && f.fd == fd)
        validate(f, h, &st);
    else if ((r = read_and_validate(s, st)) != 0)
        return r;
    if (write) {
        const off_t want = static_cast<off_t>(s.count) * kBlock;
        if (st.st_size < want) {
            forget_interior(f);
            return NDX_E_CORRUPT;
        }
        // A tail past the block count is what a change cut short left
        // behind; the file must be exactly that many blocks long.
        if (st.st_size > want) {
            forget_interior(f);
            if (::ftruncate(f.fd, want) != 0) return NDX_E_IO;
            f.interior.times_known = false;
        }
    }
    s.keep_interior = f.interior.valid;
    return 0;
}

}  // namespace

void note_local_change() { local_changes.fetch_add(1, std::memory_order_relaxed); }

int begin(Session& s, bool write) {
    File& f = s.f;
    if (f.fd < 0) return NDX_E_ARG;
    if (write && f.read_only) return NDX_E_READ_ONLY;
    if (f.held.on) {
        // Nobody else writes: the header is the one kept in memory.
        s.root = f.held.root;
        s.count = f.held.count;
        return held_session(f);
    }
    return lock_and_validate(s, write);
}

int begin_read(Session& s) {
    File& f = s.f;
    File::Interior& ic = f.interior;
    if (f.fd < 0 || f.held.on || !ic.valid || ic.local != local_changes.load(std::memory_order_relaxed))
        return begin(s, false);
    const int64_t age = now_ns() - ic.checked_ns;
    if (age < 0 || age >= settings().snapshot_ns) return begin(s, false);
    // A full set of kept blocks makes room between sessions, when no
    // cursor points into them.
    if (ic.used >= settings().interior_blocks) drop_kept(f);
    if (ic.leaf_used >= settings().interior_blocks) drop_leaves(f);
    s.root = ic.root;
    s.count = ic.count;
    s.keep_interior = true;
    s.unlocked = true;
    return 0;
}

int relock(Session& s) {
    File& f = s.f;
    const uint32_t generation = f.interior.generation;
    s.unlocked = false;
    int r = take_lock(s.lock, f.fd, false);
    if (r != 0) return r;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return NDX_E_IO;
    if (st.st_nlink == 0) {
        // Replaced: the call starts again and follows the new file.
        forget_interior(f);
        s.stale = true;
        return NDX_E_STALE;
    }
    const uint32_t root = s.root, count = s.count;
    if ((r = read_and_validate(s, st)) != 0) return r;
    // The blocks this session used belong to the version kept before; when
    // the file moved on since, they may not be combined with new ones.
    if (s.root != root || s.count != count || f.interior.generation != generation) {
        s.stale = true;
        return NDX_E_STALE;
    }
    return 0;
}

int end_change(Session& s, bool head_written) {
    File& f = s.f;
    note_local_change();
    if (f.held.on) {
        ++f.held.changes;
        return 0;
    }
    File::Interior& ic = f.interior;
    const uint32_t change = ic.change + 1;
    if (!head_written || s.stamp_moved) {
        int r = write_session_head(s, change);
        if (r != 0) {
            forget_interior(f);
            return r;
        }
    }
    // The kept blocks follow the change (put_block updated them); the file
    // times moved with it and are taken at the next validation.
    ic.root = s.root;
    ic.count = s.count;
    ic.change = change;
    ic.times_known = false;
    ic.checked_ns = 0;
    ic.local = local_changes.load(std::memory_order_relaxed);
    return 0;
}

int write_session_head(Session& s, uint32_t change) {
    File& f = s.f;
    put32(s.head, s.root);
    put32(s.head + 4, s.count);
    put32(s.head + 8, change);
    if (f.stamp.present) stamp_into(f.stamp, s.head);
    return write_all(f.fd, 0, reinterpret_cast<const char*>(s.head), kBlock);
}

}  // namespace ndx::detail

namespace ndx {

int64_t now_ns() {
    if (settings().clock_ns) return settings().clock_ns();
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace ndx
