// Held mode of an index file: while the caller keeps every other writer out
// with a lock of its table, the header and the blocks live in memory and
// changed blocks are written back in batches. Outside held mode the block
// functions here read and write the file directly.
#include "kit/ndx/tree.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace ndx {

using namespace detail;

CacheUse& cache_use() {
    static CacheUse u;
    return u;
}

namespace {

void forget_blocks(File& f) {
    CacheUse& u = cache_use();
    u.blocks -= std::min(u.blocks, f.held.cached);
    f.held.blocks.clear();
    f.held.is_dirty.clear();
    f.held.dirty.clear();
    f.held.cached = 0;
}

std::string& slot_of(File::Held& h, uint32_t no) {
    if (no >= h.blocks.size()) {
        h.blocks.resize(size_t(no) + 1 + h.blocks.size() / 4);
        h.is_dirty.resize(h.blocks.size(), 0);
    }
    return h.blocks[no];
}

void count_block(File::Held& h) {
    ++h.cached;
    CacheUse& u = cache_use();
    ++u.blocks;
    if (u.blocks > u.peak) u.peak = u.blocks;
}

// The block count the file had on disk when it was last written back:
// blocks at or past it are new and go to the file before the header.
uint32_t disk_count(File& f) {
    std::string raw;
    if (read_block(f.fd, 0, raw) != 0) return 0;
    return get32(reinterpret_cast<const unsigned char*>(raw.data()) + 4);
}

// The header's root and key count, written in one transfer.
int write_head(int fd, uint32_t root, uint32_t count) {
    unsigned char head[8];
    put32(head, root);
    put32(head + 4, count);
    return write_all(fd, 0, reinterpret_cast<const char*>(head), sizeof head);
}

}  // namespace

int hold(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.held.on) return 0;
    Session s(f);
    int r = begin(s, !f.read_only);
    if (r != 0) return r;
    f.held = File::Held{};
    f.held.on = true;
    f.held.root = s.root;
    f.held.count = s.count;
    return 0;
}

int write_back(File& f) {
    File::Held& h = f.held;
    if (!h.on || (h.dirty.empty() && !h.head_dirty)) return 0;
    Lock lock;
    int r = take_lock(lock, f.fd, true);
    if (r != 0) return r;
    const uint32_t old = disk_count(f);
    std::sort(h.dirty.begin(), h.dirty.end());
    // New blocks first, then the header that reaches them, then the blocks
    // that changed in place: as a single change writes them.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t no : h.dirty) {
            if ((no >= old) != (pass == 0)) continue;
            const std::string& bytes = h.blocks[no];
            if ((r = write_all(f.fd, static_cast<off_t>(no) * kBlock, bytes.data(), bytes.size())) != 0) return r;
        }
        if (pass == 0 && h.head_dirty && (r = write_head(f.fd, h.root, h.count)) != 0) return r;
    }
    for (uint32_t no : h.dirty) h.is_dirty[no] = 0;
    h.dirty.clear();
    h.head_dirty = false;
    return 0;
}

int let_go(File& f) {
    if (!f.held.on) return 0;
    int r = write_back(f);
    forget_blocks(f);
    f.held = File::Held{};
    return r;
}

namespace detail {

// Keeps the cache within its bound between two sessions of a held file.
int trim_cache(File& f) {
    if (cache_use().blocks <= settings().cache_blocks) return 0;
    int r = write_back(f);
    if (r == 0) forget_blocks(f);
    return r;
}

int get_block(File& f, uint32_t no, std::string& out) {
    if (!f.held.on) return read_block(f.fd, no, out);
    std::string& b = slot_of(f.held, no);
    if (!b.empty()) {
        out.assign(b);
        return 0;
    }
    int r = read_block(f.fd, no, out);
    if (r != 0) return r;
    b = out;
    count_block(f.held);
    return 0;
}

int put_block(File& f, uint32_t no, const std::string& bytes) {
    if (!f.held.on) return write_all(f.fd, static_cast<off_t>(no) * kBlock, bytes.data(), bytes.size());
    File::Held& h = f.held;
    std::string& b = slot_of(h, no);
    if (b.empty()) count_block(h);
    b = bytes;
    if (!h.is_dirty[no]) {
        h.is_dirty[no] = 1;
        h.dirty.push_back(no);
    }
    return 0;
}

int put_head(File& f, uint32_t root, uint32_t count) {
    if (f.held.on) {
        f.held.root = root;
        f.held.count = count;
        f.held.head_dirty = true;
        return 0;
    }
    return write_head(f.fd, root, count);
}

}  // namespace detail
}  // namespace ndx
