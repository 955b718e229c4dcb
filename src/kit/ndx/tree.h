// Internal to the index part: blocks, the header, nodes, the index lock and
// the cursor that walks the tree during one locked session.
#pragma once

#include "kit/ndx/ndx.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ndx::detail {

constexpr int kBlock = 512;
constexpr size_t kMaxDepth = 32;   // deeper than any real tree; guards against loops

// Block 0 of the file.
struct Header {
    uint32_t root = 0;
    uint32_t count = 0;    // blocks in the file, header included
    int key_len = 0;
    int max_keys = 0;
    int key_type = 0;
    int group_len = 0;
    bool unique = false;
    std::string expr;
};
// Reads and checks a header block. NDX_E_CORRUPT when it is not consistent.
int parse_header(const std::string& block, Header& h);
std::string build_header(const Header& h);
// G and M of a key length, as the kit writes them.
int group_length(int key_len);
int max_keys_of(int group_len);

uint32_t get32(const unsigned char* p);
void put32(unsigned char* p, uint32_t v);

// Whole-block I/O: a short read (a block past the end) is NDX_E_CORRUPT.
int read_block(int fd, uint32_t no, std::string& out);
int write_all(int fd, off_t offset, const char* data, size_t size);
// Block access of a session's file: through the cache in held mode, with
// pread/pwrite otherwise.
int get_block(File& f, uint32_t no, std::string& out);
int put_block(File& f, uint32_t no, const std::string& bytes);
// The header's root and count after a change (held mode: kept for write_back).
int put_head(File& f, uint32_t root, uint32_t count);
// Writes back and empties a held file's cache when all of them hold too much.
int trim_cache(File& f);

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
int decode(const File& f, uint32_t count, uint32_t block, const std::string& raw, Node& out);
std::string encode(const File& f, const Node& n);

// Order of (key, record) pairs over full keys.
int compare_pair(int key_type, const std::string& k1, uint32_t r1, const std::string& k2, uint32_t r2);
// A key from the caller made K bytes long (character keys blank padded,
// -0 made +0); false when it cannot be a key of the file.
bool full_key(const File& f, const std::string& key, std::string& out);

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

// One level of the path from the root: the node, its bytes as read, and the
// entry (leaf) or child (interior) the path goes through.
struct Level {
    Node node;
    std::string bytes;
    int idx = 0;
};
using Cursor = std::vector<Level>;

// One locked look at the tree: the lock, and the root and block count read
// from the header after taking it.
struct Session {
    File& f;
    Lock lock;
    uint32_t root = 0;
    uint32_t count = 0;
    std::string& scratch;   // a block buffer for the session's reads (the file's)
    explicit Session(File& file) : f(file), scratch(file.io) {}
};
int begin(Session& s, bool write);
int load(Session& s, uint32_t block, Level& out);

// Cursor moves. Those returning int give 1 when the cursor stands on an
// entry, 0 when it ran off the tree, negative on error.
int descend(Session& s, Cursor& c, const std::string& key);   // to the first entry >= key (maybe past a leaf)
int start(Session& s, Cursor& c, bool leftmost);              // to the first / last leaf
int settle_forward(Session& s, Cursor& c);
int settle_back(Session& s, Cursor& c);
int step_forward(Session& s, Cursor& c);
int step_back(Session& s, Cursor& c);
// To the first entry >= (key, rec); exact when it is that pair.
int find_pair(Session& s, Cursor& c, const std::string& key, uint32_t rec, bool& exact);
// The saved walk position of the file, when no block on its path changed.
bool restore(Session& s, Cursor& c);
// Keeps the cursor as the walk position (where as in File).
void save(Session& s, const Cursor& c, int where);

inline const std::string& key_at(const Cursor& c) { return c.back().node.keys[c.back().idx]; }
inline uint32_t rec_at(const Cursor& c) { return c.back().node.recs[c.back().idx]; }

}  // namespace ndx::detail
