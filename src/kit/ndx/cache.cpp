// Block access of an index file's sessions. In held mode (the caller keeps
// every other writer out with a lock of its table) the header and the blocks
// live in memory, changed blocks are written back in batches, and a clock
// over clean blocks keeps all held files within one bound. In shared mode
// blocks are read and written with pread/pwrite, and copies of interior
// blocks are kept between sessions while the file is unchanged.
#include "kit/ndx/tree.h"
#include "platform/bigmem.h"
#include "platform/sync_release.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ndx {

using namespace detail;

namespace {
constexpr size_t kChunkSlots = 4096;
constexpr uint32_t kReadAhead = 16;   // blocks read at once in held mode

// Reads up to n whole blocks from block no on; how many it got (0 on an
// error: the caller reads the one it needs again the plain way).
uint32_t read_blocks(int fd, uint32_t no, uint32_t n, unsigned char* out) {
    const size_t want = size_t(n) * kBlock;
    size_t got = 0;
    const off_t at = static_cast<off_t>(no) * kBlock;
    while (got < want) {
        const ssize_t r = ::pread(fd, out + got, want - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<uint32_t>(got / kBlock);
}
constexpr size_t kChunkBytes = kChunkSlots * kBlock;

// Chunks given back, kept for the next file that needs one: a file opened,
// held and closed again and again (a table used for one scan, locked and
// released) then finds memory the system has already given pages to,
// rather than faulting in fresh ones each time. A few at most; plain data
// that no reset touches (what it holds is only memory).
struct SpareChunks {
    static constexpr size_t kMax = 2;
    unsigned char* chunk[kMax];
    size_t n;
};
SpareChunks spare_chunks;
}  // namespace

void File::Held::ChunkFree::operator()(unsigned char* p) const {
    if (!p) return;
    if (spare_chunks.n < SpareChunks::kMax) spare_chunks.chunk[spare_chunks.n++] = p;
    else plat::big_free(p, kChunkBytes);
}


namespace {

using Slot = File::Held::Slot;

// A spare chunk, or a new one: the first chunk of a file in ordinary pages
// (a small table's cache stays small), the later ones in large pages where
// the system has them.
unsigned char* new_chunk(bool first) {
    if (spare_chunks.n > 0) return spare_chunks.chunk[--spare_chunks.n];
    void* p = plat::big_alloc(kChunkBytes, !first);
    if (!p) throw std::bad_alloc();
    return static_cast<unsigned char*>(p);
}

void forget_blocks(File& f) {
    CacheUse& u = cache_use();
    if (f.held.on) u.blocks -= std::min(u.blocks, f.held.cached);
    else if (f.held.kept.known) u.kept -= std::min(u.kept, f.held.cached);
    f.held.kept = File::Held::Version{};
    f.held.slots.clear();
    f.held.chunks.clear();
    f.held.spare.clear();
    f.held.where.clear();
    f.held.dirty.clear();
    f.held.cached = 0;
    f.held.hand = 0;
}

Slot* slot_of(File::Held& h, uint32_t no) {
    return no < h.where.size() && h.where[no] != 0 ? &h.slots[h.where[no] - 1] : nullptr;
}

// The bytes of slot i, worked out from its number.
unsigned char* bytes_of_slot(File::Held& h, uint32_t i) {
    return h.chunks[i / kChunkSlots].get() + size_t(i % kChunkSlots) * kBlock;
}

// A slot for a block not cached yet (its bytes are the caller's to fill);
// its number.
uint32_t new_slot(File::Held& h, uint32_t no) {
    uint32_t i;
    if (!h.spare.empty()) {
        i = h.spare.back();
        h.spare.pop_back();
    } else {
        i = static_cast<uint32_t>(h.slots.size());
        h.slots.emplace_back();
        const size_t chunk = i / kChunkSlots;
        if (chunk == h.chunks.size()) h.chunks.emplace_back(new_chunk(chunk == 0));
        h.slots.back().bytes = h.chunks[chunk].get() + (i % kChunkSlots) * kBlock;
    }
    if (no >= h.where.size()) h.where.resize(size_t(no) + 1 + h.where.size() / 4, 0);
    Slot& s = h.slots[i];
    h.where[no] = i + 1;
    s.block = no;
    s.stamp = h.stamp;
    s.used = true;
    s.dirty = false;
    s.ref = true;
    s.checked = false;
    ++h.cached;
    CacheUse& u = cache_use();
    ++u.blocks;
    if (u.blocks > u.peak) u.peak = u.blocks;
    return i;
}

void drop_slot(File::Held& h, uint32_t i) {
    Slot& s = h.slots[i];
    s.used = false;
    h.where[s.block] = 0;
    h.spare.push_back(i);
    --h.cached;
    --cache_use().blocks;
}

void mark_dirty(File::Held& h, Slot& s) {
    if (s.dirty) return;
    s.dirty = true;
    h.dirty.push_back(s.block);
}

// Forgets one clean block not used in this session, passing over (and
// clearing) the marks of blocks used since the hand last came by. false
// when every block is dirty or in use.
bool evict_one(File::Held& h) {
    const size_t n = h.slots.size();
    for (size_t step = 0; step < 2 * n; ++step) {
        Slot& s = h.slots[h.hand];
        const uint32_t i = static_cast<uint32_t>(h.hand);
        h.hand = (h.hand + 1) % n;
        if (!s.used || s.dirty || s.stamp == h.stamp) continue;
        if (s.ref) {
            s.ref = false;
            continue;
        }
        drop_slot(h, i);
        return true;
    }
    return false;
}

// Makes room for `extra` more blocks within the bound, writing back when
// only dirty blocks are left and that is allowed. A session that uses more
// blocks than the bound goes past it until its next session.
int make_room(File& f, size_t extra, bool may_write) {
    File::Held& h = f.held;
    bool wrote = false;
    while (cache_use().blocks + extra > settings().cache_blocks && h.cached > 0) {
        // With nearly every block dirty the clock would pass over them again
        // and again: write them all back first, then there are clean ones.
        // Not sooner: a block written back is often changed again before
        // the end, and the blocks left dirty are the ones not yet written.
        if (may_write && !wrote && h.dirty.size() * 8 > h.cached * 7) {
            int r = write_back(f);
            if (r != 0) return r;
            wrote = true;
        }
        if (evict_one(h)) continue;
        if (!may_write || wrote || h.dirty.empty()) break;
        int r = write_back(f);
        if (r != 0) return r;
        wrote = true;
    }
    return 0;
}

// The kept copy of an interior block, or null.
unsigned char* interior_of(File::Interior& ic, uint32_t no) {
    if (no >= ic.where.size()) return nullptr;
    const File::Interior::Mark& m = ic.where[no];
    if (m.generation != (m.leaf ? ic.leaf_generation : ic.generation)) return nullptr;
    return (m.leaf ? ic.leaf_slots : ic.slots)[m.slot].data();
}

// Blocks first, first + 1, ... in one transfer; when that falls short they
// are written again one by one (which reports the failure).
constexpr size_t kRunMax = 64;
int write_run(int fd, uint32_t first, std::vector<iovec>& run) {
    const off_t at = static_cast<off_t>(first) * kBlock;
    ssize_t w;
    do {
        w = ::pwritev(fd, run.data(), static_cast<int>(run.size()), at);
    } while (w < 0 && errno == EINTR);
    plat::sync_note_write(fd);
    if (w == static_cast<ssize_t>(run.size()) * kBlock) return 0;
    for (size_t i = 0; i < run.size(); ++i) {
        int r = write_all(fd, at + static_cast<off_t>(i) * kBlock, static_cast<const char*>(run[i].iov_base), kBlock);
        if (r != 0) return r;
    }
    return 0;
}

// Between a run of blocks written back and the next dirty block `next`, a
// short gap of blocks that are all cached is written along with them: they
// are clean, so their bytes are the file's, and one transfer costs less
// than two.
constexpr uint32_t kGapFill = 8;
void fill_gap(File::Held& h, uint32_t first, uint32_t next, std::vector<iovec>& run) {
    const uint32_t end = first + static_cast<uint32_t>(run.size());
    if (next <= end || next - end > kGapFill || run.size() + (next - end) >= kRunMax) return;
    for (uint32_t g = end; g < next; ++g) {
        const Slot* s = slot_of(h, g);
        if (!s || s->dirty) return;
    }
    for (uint32_t g = end; g < next; ++g) run.push_back(iovec{slot_of(h, g)->bytes, static_cast<size_t>(kBlock)});
}

// The blocks kept from the last let_go are of the file as it is now: the
// same file (device and inode), header (root, block count, change count)
// and times. The session that just validated the file under its lock left
// what it found in f.interior.
bool kept_still_hold(const File& f) {
    const File::Held::Version& v = f.held.kept;
    const File::Interior& ic = f.interior;
    return v.known && ic.valid && ic.times_known && v.file == ic.file && v.root == ic.root && v.count == ic.count && v.change == ic.change;
}

// After a write-back, still under the caller's lock (nobody else writes):
// the blocks used lately stay for the next hold, as the version of the
// file now on disk, within the bound of kept blocks. False when they are
// all to be forgotten: none is left, or their slots took far more memory
// than the bound (a large held session before; its memory goes back), or
// the blocks kept by every file would pass the cache's bound.
bool keep_blocks(File& f) {
    File::Held& h = f.held;
    CacheUse& u = cache_use();
    const size_t bound = settings().kept_blocks;
    if (h.slots.size() > 2 * bound) return false;
    ++h.stamp;   // no block is in use in a session now
    while (h.cached > bound && evict_one(h)) {
    }
    if (h.cached == 0 || h.cached > bound || u.kept + h.cached > settings().cache_blocks) return false;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return false;
    File::Held::Version& v = h.kept;
    v.file = file_seen(st);
    v.root = h.root;
    v.count = h.count;
    v.change = h.disk_change;
    v.known = true;
    u.blocks -= std::min(u.blocks, h.cached);
    u.kept += h.cached;
    h.on = false;
    return true;
}

}  // namespace

int hold(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.held.on) return 0;
    Session s(f);
    int r = begin(s, !f.read_only);
    if (r != 0) return r;
    File::Held& h = f.held;
    if (kept_still_hold(f)) {
        CacheUse& u = cache_use();
        u.kept -= std::min(u.kept, h.cached);
        u.blocks += h.cached;
        if (u.blocks > u.peak) u.peak = u.blocks;
        h.kept = File::Held::Version{};
    } else {
        detail::forget_held(f);
    }
    h.on = true;
    h.head_dirty = false;
    h.changes = 0;
    h.root = s.root;
    h.count = s.count;
    h.disk_count = s.count;
    h.disk_change = f.interior.change;
    ++f.edits;
    return 0;
}

int write_back(File& f) {
    File::Held& h = f.held;
    if (!h.on) return 0;
    if (h.dirty.empty() && !h.head_dirty && h.changes == 0) return write_back_stamp(f);
    Lock lock;
    int r = take_lock(lock, f.fd, true);
    if (r != 0) return r;
    // The kept blocks of shared mode are of the version before.
    forget_interior(f);
    // Blocks at or past the count on disk are new and go to the file
    // before the header.
    const uint32_t old = h.disk_count, change = h.disk_change;
    std::sort(h.dirty.begin(), h.dirty.end());
    // New blocks first, then the header that reaches them, then the blocks
    // that changed in place: as a single change writes them.
    // Runs of neighbouring blocks go in one transfer each.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<iovec> run;
        uint32_t first = 0;
        auto flush = [&]() {
            if (run.empty()) return 0;
            int w = write_run(f.fd, first, run);
            run.clear();
            return w;
        };
        for (uint32_t no : h.dirty) {
            if ((no >= old) != (pass == 0)) continue;
            Slot* s = slot_of(h, no);
            if (!s) continue;
            if (!run.empty() && pass == 1) fill_gap(h, first, no, run);
            if (!run.empty() && (no != first + run.size() || run.size() >= kRunMax) && (r = flush()) != 0) return r;
            if (run.empty()) first = no;
            run.push_back(iovec{s->bytes, static_cast<size_t>(kBlock)});
        }
        if ((r = flush()) != 0) return r;
        // The change count goes up by the changes made, as they would
        // have made it one at a time.
        if (pass == 0 && (h.head_dirty || h.changes > 0)) {
            if ((r = write_head(f.fd, h.root, h.count, change + h.changes)) != 0) return r;
            h.disk_count = h.count;
            h.disk_change = change + h.changes;
        }
    }
    for (uint32_t no : h.dirty)
        if (Slot* s = slot_of(h, no)) s->dirty = false;
    h.dirty.clear();
    h.head_dirty = false;
    h.changes = 0;
    // The stamp last, once every block is on the file.
    return write_back_stamp(f);
}

int let_go(File& f) {
    if (!f.held.on) return 0;
    ++f.edits;
    int r = write_back(f);
    if (r == 0 && keep_blocks(f)) return 0;
    detail::forget_held(f);
    return r;
}

namespace detail {

void forget_held(File& f) {
    forget_blocks(f);
    f.held = File::Held{};
}

int held_session(File& f) {
    ++f.held.stamp;
    return make_room(f, 0, true);
}

int fetch(Session& s, uint32_t no, std::string& buf, const unsigned char*& p, bool** checked) {
    File& f = s.f;
    if (checked) *checked = nullptr;
    if (f.held.on) {
        File::Held& h = f.held;
        if (no < h.where.size() && h.where[no] != 0) {
            // The bytes from the slot's number rather than from the slot:
            // the block and the slot's marks then come from memory side by
            // side, not one after the other.
            const uint32_t i = h.where[no] - 1;
            p = bytes_of_slot(h, i);
            Slot& hit = h.slots[i];
            hit.stamp = h.stamp;
            hit.ref = true;
            if (checked) *checked = &hit.checked;
            return 0;
        }
        int r = make_room(f, 1, true);
        if (r != 0) return r;
        // The blocks after it that are not cached come in the same read
        // while the cache has free room for them (nothing is forgotten for
        // them): a walk goes on to the next leaf, and a build wrote the
        // leaves in order.
        const size_t used = cache_use().blocks + 1, bound = settings().cache_blocks;
        const uint32_t room = static_cast<uint32_t>(std::min<size_t>(kReadAhead, bound > used ? bound - used + 1 : 1));
        uint32_t run = 1;
        while (run < room && no + run < h.count && !slot_of(h, no + run)) ++run;
        unsigned char ahead[kReadAhead * kBlock];
        const uint32_t got = run == 1 ? 0 : read_blocks(f.fd, no, run, ahead);
        if (got <= 1) {
            const uint32_t i = new_slot(h, no);
            if ((r = read_into(f.fd, no, h.slots[i].bytes)) != 0) {
                drop_slot(h, i);
                return r;
            }
            p = h.slots[i].bytes;
            if (checked) *checked = &h.slots[i].checked;
            return 0;
        }
        for (uint32_t k = 0; k < got; ++k) {
            const uint32_t i = new_slot(h, no + k);
            std::memcpy(h.slots[i].bytes, ahead + size_t(k) * kBlock, kBlock);
            if (k == 0) {
                p = h.slots[i].bytes;
                if (checked) *checked = &h.slots[i].checked;
            } else {   // not used yet: the first to forget
                h.slots[i].stamp = 0;
                h.slots[i].ref = false;
            }
        }
        return 0;
    }
    if (s.stale) return NDX_E_STALE;
    // A block is kept only once load has checked it, or as a change of this
    // handle wrote it.
    static bool kept_checked = true;
    if (s.keep_interior) {
        if (unsigned char* kept = interior_of(f.interior, no)) {
            p = kept;
            if (checked) *checked = &kept_checked;
            return 0;
        }
    }
    if (s.unlocked) {
        int r = relock(s);
        if (r != 0) return r;
        if (unsigned char* kept = interior_of(f.interior, no)) {
            p = kept;
            if (checked) *checked = &kept_checked;
            return 0;
        }
    }
    buf.resize(kBlock);
    int r = read_into(f.fd, no, reinterpret_cast<unsigned char*>(buf.data()));
    p = reinterpret_cast<const unsigned char*>(buf.data());
    return r;
}

void keep_interior(Session& s, const Level& l) {
    if (!l.ext) keep_block(s, l.block, l.data(), l.leaf);
}

void keep_block(Session& s, uint32_t no, const unsigned char* bytes, bool leaf) {
    File::Interior& ic = s.f.interior;
    if (!s.keep_interior) return;
    size_t& used = leaf ? ic.leaf_used : ic.used;
    auto& slots = leaf ? ic.leaf_slots : ic.slots;
    if (used >= settings().interior_blocks) return;
    if (no >= ic.where.size()) ic.where.resize(size_t(no) + 1 + ic.where.size() / 4);
    if (used == slots.size()) slots.emplace_back();
    std::memcpy(slots[used].data(), bytes, kBlock);
    ic.where[no] = File::Interior::Mark{leaf ? ic.leaf_generation : ic.generation, static_cast<uint32_t>(used), leaf};
    ++used;
}

void unpin(Session& s, const Level& l) {
    File::Held& h = s.f.held;
    if (!h.on) return;
    if (Slot* sl = slot_of(h, l.block)) sl->stamp = h.stamp - 1;
}

void forget_interior(File& f) {
    f.interior.valid = false;
    drop_kept(f);
}

void drop_kept(File& f) {
    File::Interior& ic = f.interior;
    ic.used = 0;
    drop_leaves(f);
    if (++ic.generation == 0) {
        ic.where.assign(ic.where.size(), File::Interior::Mark{});
        ic.generation = 1;
        ic.leaf_generation = 1;
    }
}

void drop_leaves(File& f) {
    File::Interior& ic = f.interior;
    ic.leaf_used = 0;
    if (++ic.leaf_generation == 0) {
        ic.where.assign(ic.where.size(), File::Interior::Mark{});
        ic.generation = 1;
        ic.leaf_generation = 1;
    }
}

int put_block(File& f, uint32_t no, const unsigned char* bytes) {
    ++f.edits;
    if (f.held.on) {
        File::Held& h = f.held;
        Slot* s = slot_of(h, no);
        if (!s) {
            // Only a split's new blocks come here, before the header and
            // the blocks that reach them: writing back now is in order.
            int r = make_room(f, 1, true);
            if (r != 0) return r;
            s = &h.slots[new_slot(h, no)];
        }
        s->stamp = h.stamp;
        if (s->bytes != bytes) std::memcpy(s->bytes, bytes, kBlock);
        s->checked = true;   // a node a change made
        mark_dirty(h, *s);
        return 0;
    }
    int r = write_all(f.fd, static_cast<off_t>(no) * kBlock, reinterpret_cast<const char*>(bytes), kBlock);
    // A kept copy of the block follows what was written.
    if (unsigned char* kept = interior_of(f.interior, no)) {
        if (r == 0)
            std::memcpy(kept, bytes, kBlock);
        else
            f.interior.where[no] = File::Interior::Mark{};
    }
    return r;
}

unsigned char* writable(Session& s, Level& l) {
    ++s.f.edits;
    File::Held& h = s.f.held;
    if (h.on) {
        if (Slot* sl = slot_of(h, l.block)) {
            if (sl->bytes != l.ext) std::memcpy(sl->bytes, l.data(), kBlock);
            mark_dirty(h, *sl);
            l.ext = sl->bytes;
            return sl->bytes;
        }
    }
    if (l.ext) {
        l.buf.assign(reinterpret_cast<const char*>(l.ext), kBlock);
        l.ext = nullptr;
    }
    return reinterpret_cast<unsigned char*>(l.buf.data());
}

int commit(Session& s, const Level& l) {
    File::Held& h = s.f.held;
    if (h.on && l.ext) {
        const Slot* sl = slot_of(h, l.block);
        if (sl && sl->bytes == l.ext && sl->dirty) return 0;
    }
    return put_block(s.f, l.block, l.data());
}

int put_head(File& f, uint32_t root, uint32_t count, uint32_t change) {
    if (f.held.on) {
        f.held.root = root;
        f.held.count = count;
        f.held.head_dirty = true;
        return 0;
    }
    return write_head(f.fd, root, count, change);
}

int write_head(int fd, uint32_t root, uint32_t count, uint32_t change) {
    unsigned char head[12];
    put32(head, root);
    put32(head + 4, count);
    put32(head + 8, change);
    return write_all(fd, 0, reinterpret_cast<const char*>(head), sizeof head);
}

}  // namespace detail
}  // namespace ndx
