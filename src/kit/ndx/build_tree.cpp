// The tree of a bulk build written from the sorted entries: full leaves
// from left to right, then each level of interior nodes with the children
// shared out evenly, the header last; the entries come sorted from memory
// or merged from the runs of a large build. The blocks go out in large writes to
// a new file beside the old one, which then takes its name in one step.
#include "kit/ndx/build.h"
#include "kit/ndx/tree.h"
#include "platform/newfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ndx {

using namespace detail;

namespace {

constexpr size_t kWriteBlocks = 2048;   // 1 MB of leaves a write

// Blocks collected in memory and written to the file whenever kWriteBlocks
// of them are there; block numbers follow one another from `next`.
struct BlockWriter {
    int fd;
    uint32_t next = 1;   // the number of the next block
    std::vector<unsigned char> buf;
    size_t used = 0;     // blocks in buf
    int status = 0;

    explicit BlockWriter(int file) : fd(file), buf(kWriteBlocks * kBlock) {}
    // A zeroed block to fill; its number is next - 1 afterwards.
    unsigned char* block() {
        if (used == kWriteBlocks) flush();
        unsigned char* b = buf.data() + used++ * kBlock;
        std::memset(b, 0, kBlock);
        ++next;
        return b;
    }
    void flush() {
        if (used == 0) return;
        const uint32_t first = next - static_cast<uint32_t>(used);
        if (status == 0)
            status = write_all(fd, static_cast<off_t>(first) * kBlock, reinterpret_cast<const char*>(buf.data()),
                               used * kBlock);
        used = 0;
    }
};

// One level of the tree as it is made: the block numbers of its nodes and
// the largest key (index form) under each.
struct Made {
    std::vector<uint32_t> blocks;
    std::vector<unsigned char> max_keys;   // K bytes a node
};

// The leaves, full from left to right, of the entries as they come.
Made write_leaves(BlockWriter& w, EntryStream& s, int M) {
    const BuildKeys& k = *s.k;
    const size_t K = static_cast<size_t>(k.key_len), G = static_cast<size_t>(group_length(k.key_len));
    Made level;
    const size_t most = static_cast<size_t>((k.count + k.spilled) / static_cast<uint64_t>(M)) + 1;
    level.blocks.reserve(most);
    level.max_keys.reserve(most * K);
    const unsigned char* entry = stream_next(s);
    do {
        unsigned char* b = w.block();
        level.blocks.push_back(w.next - 1);
        size_t n = 0;
        for (; n < static_cast<size_t>(M) && entry; ++n, entry = stream_next(s)) {
            unsigned char* e = b + 4 + n * G;
            const unsigned char* r = entry + K;
            put32(e + 4, uint32_t(r[0]) << 24 | uint32_t(r[1]) << 16 | uint32_t(r[2]) << 8 | r[3]);
            index_key_of(k, entry, e + 8);
        }
        put32(b, static_cast<uint32_t>(n));
        const size_t at = level.max_keys.size();
        level.max_keys.resize(at + K);
        if (n > 0) std::memcpy(&level.max_keys[at], b + 4 + (n - 1) * G + 8, K);
    } while (entry);
    return level;
}

Made write_interior(BlockWriter& w, const Made& below, int key_len, int M) {
    const size_t K = static_cast<size_t>(key_len), G = static_cast<size_t>(group_length(key_len));
    const size_t children = below.blocks.size();
    const size_t groups = (children + M) / (M + 1);
    const size_t base = children / groups, extra = children % groups;
    Made up;
    up.max_keys.resize(groups * K);
    size_t at = 0;
    for (size_t g = 0; g < groups; ++g) {
        const size_t take = base + (g < extra ? 1 : 0);
        unsigned char* b = w.block();
        up.blocks.push_back(w.next - 1);
        put32(b, static_cast<uint32_t>(take - 1));
        for (size_t c = 0; c + 1 < take; ++c) {
            unsigned char* e = b + 4 + c * G;
            put32(e, below.blocks[at + c]);
            std::memcpy(e + 8, &below.max_keys[(at + c) * K], K);
        }
        put32(b + 4 + (take - 1) * G, below.blocks[at + take - 1]);
        std::memcpy(&up.max_keys[g * K], &below.max_keys[(at + take - 1) * K], K);
        at += take;
    }
    return up;
}

// One more change in the change count of the file about to be replaced: a
// writer that finds the header its own last change left goes on without
// looking at the file's name (see session.cpp), and this is what makes it
// look. A file that is no index header is left alone.
int mark_replaced(int fd) {
    unsigned char head[kBlock];
    Header h;
    if (read_into(fd, 0, head) != 0 || parse_header(head, h, false) != 0) return 0;
    unsigned char change[4];
    put32(change, h.change + 1);
    return write_all(fd, 8, reinterpret_cast<const char*>(change), sizeof change);
}

}  // namespace

int create_from_keys(const std::string& path, const Expr& e, bool unique, BuildKeys& keys, bool replace) {
    if (e.text.empty() || e.text.size() > 100 || e.text.find('\0') != std::string::npos) return NDX_E_ARG;
    if (e.key_type == 1 ? e.key_len != 8 : (e.key_type != 0 || e.key_len < 1 || e.key_len > 100)) return NDX_E_ARG;
    if (keys.key_type != e.key_type || keys.key_len != e.key_len) return NDX_E_ARG;
    if (keys.spill_status != 0) return keys.spill_status;
    EntryStream entries;
    stream_start(entries, keys, unique);

    Header h;
    h.key_len = e.key_len;
    h.key_type = e.key_type;
    h.group_len = group_length(e.key_len);
    h.max_keys = max_keys_of(h.group_len);
    h.unique = unique;
    h.expr = e.text;

    // The new file is written in full beside the old one and then takes its
    // name in one step, so that a failed write (a full disk) leaves the old
    // index as it was.
    plat::NewFile out;
    if (plat::new_file_open(out, path) != 0) return NDX_E_IO;
    BlockWriter w(out.fd);
    Made level = write_leaves(w, entries, h.max_keys);
    if (entries.status != 0) return entries.status;
    // The runs are read: their space goes back before the file is synced.
    plat::new_file_discard(keys.spill);
    while (level.blocks.size() > 1) level = write_interior(w, level, h.key_len, h.max_keys);
    w.flush();
    if (w.status != 0) return w.status;
    h.root = level.blocks[0];
    h.count = w.next;
    const std::string head = build_header(h);
    int r = write_all(out.fd, 0, head.data(), head.size());
    if (r != 0) return r;

    if (!replace) {
        if (plat::new_file_publish(out, path, false) == 0) {
            note_local_change();
            return 0;
        }
        return errno == EEXIST ? NDX_E_EXISTS : NDX_E_IO;
    }
    // The old file's lock is held across the rename: a process that has the
    // old file open and takes its lock afterwards finds it replaced and
    // moves to the new one.
    Lock lock;
    bool writable = true;
    int old = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (old < 0) {
        writable = false;
        old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (old >= 0) {
        // A read-only descriptor cannot take the write lock; a read lock
        // still waits for every change in progress.
        r = take_lock(lock, old, writable);
        if (r == 0 && writable) r = mark_replaced(old);
        if (r != 0) {
            release(lock);
            ::close(old);
            return r;
        }
    }
    r = plat::new_file_publish(out, path, true) == 0 ? 0 : NDX_E_IO;
    // Other handles of this process see the new file at their next call.
    note_local_change();
    release(lock);
    if (old >= 0) ::close(old);
    return r;
}

}  // namespace ndx
