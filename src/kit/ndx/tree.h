// Internal to the index part: blocks, the header, nodes, the index lock and
// the cursor that walks the tree during one locked session. The cursor reads
// its nodes straight from the block bytes (a view: count, leaf flag, entry
// i's child, record and key, G bytes apart); decoded nodes are built only
// to split, to check and to write fresh trees.
#pragma once

#include "kit/ndx/ndx.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ndx::detail {

constexpr int kBlock = 512;
constexpr size_t kMaxDepth = 32;   // deeper than any real tree; guards against loops

inline uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// The double of an 8-byte little-endian key.
inline double get_double(const unsigned char* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

// Block 0 of the file.
struct Header {
    uint32_t root = 0;
    uint32_t count = 0;    // blocks in the file, header included
    uint32_t change = 0;   // the change count the kit's writers keep (bytes 8-11)
    int key_len = 0;
    int max_keys = 0;
    int key_type = 0;
    int group_len = 0;
    bool unique = false;
    std::string expr;      // only read when asked for (at open)
};
// Reads and checks a header block. NDX_E_CORRUPT when it is not consistent.
int parse_header(const unsigned char* block, Header& h, bool with_expr);
std::string build_header(const Header& h);
// G and M of a key length, as the kit writes them.
int group_length(int key_len);
int max_keys_of(int group_len);

// Opens an index file with the flags, without updating its access time
// where the file's owner allows that (reads then cost a little less).
int open_fd(const std::string& path, int flags);
// Whole-block I/O: a short read (a block past the end) is NDX_E_CORRUPT.
int read_block(int fd, uint32_t no, std::string& out);
int read_into(int fd, uint32_t no, unsigned char* out);   // into a block-sized buffer
int write_all(int fd, off_t offset, const char* data, size_t size);

// A node decoded: a leaf has keys and records, an interior node keys and one
// child more than keys.
struct Node {
    uint32_t block = 0;
    bool leaf = true;
    std::vector<std::string> keys;
    std::vector<uint32_t> recs;   // leaf
    std::vector<uint32_t> kids;   // interior
    int n() const { return static_cast<int>(keys.size()); }
};
int decode(const File& f, uint32_t count, uint32_t block, const unsigned char* raw, Node& out);
std::string encode(const File& f, const Node& n);

// A leaf edited in place, leaving exactly the bytes encode writes for its
// entries (count as 32 bits, child fields and padding zero, zero after the
// last entry). b holds n entries; insert needs room for one more.
void leaf_insert(const File& f, unsigned char* b, int n, int at, const char* key, uint32_t rec);
void leaf_erase(const File& f, unsigned char* b, int n, int at);
// A leaf of the n entries at `entries` (G bytes apart), as encode writes it.
void leaf_from(const File& f, unsigned char* b, const unsigned char* entries, int n);
// An interior node of n keys whose child `at` split: it gains the key
// left_max (K bytes) before the old separator and the child right after
// the old child, as encode writes the node that results.
void interior_split_child(const File& f, unsigned char* b, int n, int at, const unsigned char* left_max,
                          uint32_t right);

// Order of (key, record) pairs over full keys.
int compare_pair(int key_type, const std::string& k1, uint32_t r1, const std::string& k2, uint32_t r2);
// A key from the caller made K bytes long (character keys blank padded,
// -0 made +0); false when it cannot be a key of the file.
bool full_key(const File& f, const std::string& key, std::string& out);

// A key searched for, compared with keys in the blocks: character keys as
// unsigned bytes over the probe's length (a partial key is a prefix),
// numeric keys as the doubles of their 8 bytes.
struct Probe {
    int type = 0;
    const char* p = nullptr;
    size_t len = 0;
    double num = 0;
    Probe(int key_type, const std::string& key)
        : type(key_type), p(key.data()), len(key.size()),
          num(key_type == 1 && key.size() == 8 ? get_double(reinterpret_cast<const unsigned char*>(key.data())) : 0) {}
    // The probe against the K-byte key at k: <0, 0, >0.
    int against(const unsigned char* k) const {
        if (type == 1) {
            double y = get_double(k);
            return num < y ? -1 : (num > y ? 1 : 0);
        }
        // Eight bytes at a time, read as big-endian numbers so that the
        // first byte that differs decides, as memcmp has it (without the
        // call, for keys of a few words).
        size_t i = 0;
        for (; i + 8 <= len; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, k + i, 8);
            if (a != b) {
                if constexpr (std::endian::native == std::endian::little) {
                    a = __builtin_bswap64(a);
                    b = __builtin_bswap64(b);
                }
                return a < b ? -1 : 1;
            }
        }
        for (; i < len; ++i) {
            const unsigned char x = static_cast<unsigned char>(p[i]);
            if (x != k[i]) return x < k[i] ? -1 : 1;
        }
        return 0;
    }
};

// The index lock byte, held for one session. Released by the destructor.
struct Lock {
    int fd = -1;
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();
};
int take_lock(Lock& l, int fd, bool write);
void release(Lock& l);

// One level of the path from the root: a node's block as a view, and the
// entry (leaf) or child (interior) the path goes through. The bytes are
// either in a cache (ext: the held cache, or the shared interior blocks),
// valid for the session, or in buf.
struct Level {
    uint32_t block = 0;
    int idx = 0;
    int n = 0;
    bool leaf = true;
    const unsigned char* ext = nullptr;
    std::string buf;
    const unsigned char* data() const { return ext ? ext : reinterpret_cast<const unsigned char*>(buf.data()); }
    int kids() const { return leaf ? 0 : n + 1; }
};
using Cursor = std::vector<Level>;

inline const unsigned char* entry_at(const File& f, const Level& l, int i) { return l.data() + 4 + i * f.group_len; }
inline uint32_t child_at(const File& f, const Level& l, int i) { return get32(entry_at(f, l, i)); }
inline uint32_t rec_in(const File& f, const Level& l, int i) { return get32(entry_at(f, l, i) + 4); }
inline const unsigned char* key_in(const File& f, const Level& l, int i) { return entry_at(f, l, i) + 8; }

// One locked look at the tree: the lock, and the root and block count read
// from the header after taking it.
struct Session {
    File& f;
    Lock lock;
    uint32_t root = 0;
    uint32_t count = 0;
    bool keep_interior = false;   // shared mode: blocks read may be kept
    // Shared mode, a read within the snapshot time: no lock taken yet. A
    // block that is not kept takes the lock and validates first; when the
    // file changed meanwhile the session is stale and the call is run again.
    bool unlocked = false;
    bool stale = false;
    bool head_written = false;    // a change wrote the header's root and count
    bool stamp_moved = false;     // shared mode: the stamp's records moved on, to be written
    // A walk of the whole tree with one cursor (and no copies of it): the
    // blocks it leaves behind may be forgotten by the held cache within
    // the session, so that the walk stays within the cache's bound.
    bool unpin_behind = false;
    std::string& scratch;   // a block buffer for the session's reads (the file's)
    // Shared mode: the header block as read under the session's lock; a
    // change writes it back with its new counts and stamp in one write.
    unsigned char head[kBlock];
    explicit Session(File& file) : f(file), scratch(file.io) {}
};
int begin(Session& s, bool write);
// A reading session, which within the snapshot time of the last validation
// takes no lock (see Session::unlocked).
int begin_read(Session& s);
// The result of a session's block access when the file changed under an
// unlocked session: the call starts again.
constexpr int NDX_E_STALE = -100;
// Counts a change made by this process to an index file (every handle of
// the process then validates its kept blocks again).
void note_local_change();
// Reads a node into the level and checks its view: NDX_E_CORRUPT for a count
// the block cannot hold, a leaf entry of record 0, a child outside the file.
int load(Session& s, uint32_t block, Level& out);
// After a change of a shared-mode session, still under its write lock: adds
// 1 to the header's change count and keeps the blocks as the new version.
// The header goes to the file in one write, with the stamp when it moved,
// after every block of the change; when head_written says the change wrote
// the root, block count and change count already, only a moved stamp is
// left to write. Held mode counts the change for write_back.
int end_change(Session& s, bool head_written);
// Shared mode: the session's header block with the given change count and
// the file's stamp, written in one piece.
int write_session_head(Session& s, uint32_t change);

// Block access of a session's file: through the held cache in held mode,
// through the kept interior blocks (shared mode) otherwise. fetch leaves
// p on the bytes, in a cache or in buf. checked, when asked for, is set to
// the flag that tells whether load has checked the node already (blocks
// of the caches are checked once; their changes keep them sound), or to
// null for bytes just read into buf.
int fetch(Session& s, uint32_t no, std::string& buf, const unsigned char*& p, bool** checked = nullptr);
int put_block(File& f, uint32_t no, const unsigned char* bytes);
// The block of a level, to be edited in place and then committed: held mode
// edits the cached block (marked dirty), shared mode the level's own copy.
unsigned char* writable(Session& s, Level& l);
int commit(Session& s, const Level& l);
// The header's root and count after a change (held mode: kept for
// write_back), shared mode with the change count one up.
int put_head(File& f, uint32_t root, uint32_t count, uint32_t change);
// Header bytes 0-11: root, block count, change count.
int write_head(int fd, uint32_t root, uint32_t count, uint32_t change);
// The stamp of a header block into out (stamp.cpp), and back into a header
// block. advance_stamp: after the insert of record rec, records moves on
// when rec comes next (written with the header at the session's end in
// shared mode, see end_change; at write-back in held mode).
// write_back_stamp: the end of a held write-back: records as kept, this
// handle's busy mark taken back.
void parse_stamp(const unsigned char* block, File::Stamp& out);
void stamp_into(const File::Stamp& st, unsigned char* block);
void advance_stamp(Session& s, uint32_t rec);
int write_back_stamp(File& f);
// Held mode: a new session of the file, keeping the cache within its bound.
int held_session(File& f);
// The held cache and the blocks kept from it after let_go, forgotten.
void forget_held(File& f);
// Shared mode: keeps a copy of a block read in this session (keep_block:
// of a block this session wrote).
void keep_interior(Session& s, const Level& l);
void keep_block(Session& s, uint32_t no, const unsigned char* bytes, bool leaf);
// Held mode: the level's block is no longer in use in this session.
void unpin(Session& s, const Level& l);
void forget_interior(File& f);
// Shared mode: the kept blocks forgotten, the version still known.
void drop_kept(File& f);
void drop_leaves(File& f);   // the kept leaves only
// An unlocked session's first block that is not kept: takes the read lock
// and validates; NDX_E_STALE when the file is no longer the kept version.
int relock(Session& s);

// Cursor moves. Those returning int give 1 when the cursor stands on an
// entry, 0 when it ran off the tree, negative on error.
int descend(Session& s, Cursor& c, const Probe& key);   // to the first entry >= key (maybe past a leaf)
int descend_after(Session& s, Cursor& c, const Probe& key);   // to the first entry > key (likewise)
// To the first entry >= (key, rec) by a search through the run of equal
// keys (or to a place before it when leaves of the run were emptied; every
// entry before the place is below the pair).
int descend_pair(Session& s, Cursor& c, const Probe& key, uint32_t rec);
int start(Session& s, Cursor& c, bool leftmost);        // to the first / last leaf
int settle_forward(Session& s, Cursor& c);
int settle_back(Session& s, Cursor& c);
int step_forward(Session& s, Cursor& c);
int step_back(Session& s, Cursor& c);
// The entry at the cursor against (key, rec): <0, 0, >0.
int pair_vs(const File& f, const Cursor& c, const Probe& key, uint32_t rec);
// To the first entry >= (key, rec); exact when it is that pair.
int find_pair(Session& s, Cursor& c, const Probe& key, uint32_t rec, bool& exact);
// The saved walk position of the file, when no block on its path changed.
bool restore(Session& s, Cursor& c);
// Held mode, nothing changed through the handle since the path was saved:
// its blocks read as saved (nobody else writes).
inline bool path_unchanged(const File& f) { return f.held.on && f.path_edits == f.edits; }
// Keeps the cursor as the walk position (where as in File).
void save(Session& s, const Cursor& c, int where);

inline const unsigned char* key_at(const File& f, const Cursor& c) { return key_in(f, c.back(), c.back().idx); }
inline uint32_t rec_at(const File& f, const Cursor& c) { return rec_in(f, c.back(), c.back().idx); }

// The buffers calls reuse from one call to the next, so that a seek or an
// insert allocates nothing once they have grown; no call relies on what
// an earlier one left in them.
struct Scratch {
    Cursor insert, remove, seek, unique;
    Level first_under;
};
// The module's state in one place: settings, the held-mode cache's use
// and the reused buffers (reset puts it back as at the start).
struct State {
    Settings settings;
    CacheUse cache_use;
    Scratch scratch;
};
State& state();

}  // namespace ndx::detail
