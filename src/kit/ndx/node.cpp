// Blocks of an index file: the header block and the node blocks, their
// decoding (tolerant of what other writers produce) and their encoding (in
// the exact layout strict readers expect), and whole-block I/O.
#include "kit/ndx/keyform.h"
#include "kit/ndx/tree.h"
#include "platform/fileio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ndx::detail {

// Fields are put together byte by byte, low byte first, so neither the host's byte order nor the
// alignment of p matters.
static int get16(const unsigned char* p) { return p[0] | p[1] << 8; }

static void put16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// An entry is a 4-byte child, a 4-byte record and the key, rounded up to a multiple of 4: a
// 10-byte key gives 21 / 4 * 4 = 20.
int group_length(int key_len) { return (8 + key_len + 3) / 4 * 4; }
// The 8 bytes set aside are the count in front and the trailing child behind the entries. With G =
// 20, 504 / 20 = 25 entries fit.
int max_keys_of(int group_len) { return (kBlock - 8) / group_len; }

int parse_header(const unsigned char* b, Header& h, bool with_expr) {
    h.root = get32(b);
    h.count = get32(b + 4);
    h.change = get32(b + 8);
    h.key_len = get16(b + 12);
    h.max_keys = get16(b + 14);
    h.key_type = get16(b + 16);
    h.group_len = get16(b + 18);
    h.unique = b[23] != 0;
    if (with_expr) {
        size_t end = 24;
        while (end < static_cast<size_t>(kBlock) && b[end] != 0) ++end;
        h.expr.assign(reinterpret_cast<const char*>(b) + 24, end - 24);
        while (!h.expr.empty() && h.expr.back() == ' ') h.expr.pop_back();
    }

    if (h.count < 2 || h.root < 1 || h.root >= h.count) return NDX_E_CORRUPT;
    if (h.key_type != 0 && h.key_type != 1) return NDX_E_CORRUPT;
    if (h.key_len < 1 || (h.key_type == 1 && h.key_len != 8)) return NDX_E_CORRUPT;
    // Entries sit G bytes apart, whatever K is; G must hold an entry and
    // leave room for at least one entry and the trailing pointer.
    if (h.group_len < 8 + h.key_len || max_keys_of(h.group_len) < 1) return NDX_E_CORRUPT;
    // M beyond what a block holds cannot be obeyed; 0 means "not given".
    int room = max_keys_of(h.group_len);
    if (h.max_keys < 1 || h.max_keys > room) h.max_keys = room;
    return 0;
}

std::string build_header(const Header& h) {
    std::string block(kBlock, '\0');
    auto* b = reinterpret_cast<unsigned char*>(block.data());
    put32(b, h.root);
    put32(b + 4, h.count);
    put16(b + 12, h.key_len);
    put16(b + 14, h.max_keys);
    put16(b + 16, h.key_type);
    put16(b + 18, h.group_len);
    b[23] = h.unique ? 1 : 0;
    std::memcpy(b + 24, h.expr.data(), h.expr.size());
    return block;
}

int open_fd(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NOATIME | O_CLOEXEC);
    // Linux refuses O_NOATIME with EPERM to a caller who does not own the file; the second try
    // gives up only that flag.
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), flags | O_CLOEXEC);
    return fd;
}

int read_into(int fd, uint32_t no, unsigned char* out) {
    size_t got = 0;
    // Widened before multiplying: in 32 bits, block 8388608 * 512 would wrap to offset 0.
    const off_t at = static_cast<off_t>(no) * kBlock;
    while (got < static_cast<size_t>(kBlock)) {
        ssize_t r = ::pread(fd, out + got, kBlock - got, at + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return NDX_E_IO;
        }
        if (r == 0) return NDX_E_CORRUPT;
        got += static_cast<size_t>(r);
    }
    return 0;
}

int read_block(int fd, uint32_t no, std::string& out) {
    out.resize(kBlock);
    return read_into(fd, no, reinterpret_cast<unsigned char*>(out.data()));
}

int write_all(int fd, off_t offset, const char* data, size_t size) {
    return plat::write_full(fd, data, size, offset) ? 0 : NDX_E_IO;
}

int decode(const File& f, uint32_t count, uint32_t block, const unsigned char* b, Node& out) {
    const int G = f.group_len, K = f.key_len;
    // Only the low 16 bits are taken as the count; whatever stands in the upper half is ignored,
    // though encode writes all 32.
    int n = static_cast<int>(get32(b) & 0xFFFF);
    out.block = block;
    out.recs.clear();
    out.kids.clear();
    // The first child field tells the kind of node. It works with no entries too: an interior node
    // then has its trailing child at this place, and an empty leaf written by encode has zero.
    out.leaf = get32(b + 4) == 0;
    // Both bounds are checked before any entry is read; an interior node needs 4 bytes more for
    // its trailing child.
    if (4 + n * G > kBlock) return NDX_E_CORRUPT;
    if (!out.leaf && 4 + n * G + 4 > kBlock) return NDX_E_CORRUPT;
    // The key strings of a node decoded before are reused (no allocation
    // for a key of any length once the node has held as many).
    out.keys.resize(n);
    for (int i = 0; i < n; ++i) {
        const unsigned char* e = b + 4 + i * G;
        out.keys[i].assign(reinterpret_cast<const char*>(e + 8), K);
        if (out.leaf) {
            uint32_t rec = get32(e + 4);
            if (rec == 0) return NDX_E_CORRUPT;
            out.recs.push_back(rec);
        } else {
            out.kids.push_back(get32(e));
        }
    }
    if (!out.leaf) out.kids.push_back(get32(b + 4 + n * G));
    for (uint32_t k : out.kids)
        if (k < 1 || k >= count) return NDX_E_CORRUPT;
    return 0;
}

std::string encode(const File& f, const Node& n) {
    std::string raw(kBlock, '\0');
    auto* b = reinterpret_cast<unsigned char*>(raw.data());
    const int G = f.group_len, K = f.key_len;
    put32(b, static_cast<uint32_t>(n.n()));
    for (int i = 0; i < n.n(); ++i) {
        unsigned char* e = b + 4 + i * G;
        // Zero in a leaf is what decode recognises it by; an interior node's children are never 0,
        // as that is the header's block.
        put32(e, n.leaf ? 0 : n.kids[i]);
        put32(e + 4, n.leaf ? n.recs[i] : 0);
        std::memcpy(e + 8, n.keys[i].data(), std::min<size_t>(K, n.keys[i].size()));
    }
    if (!n.leaf) put32(b + 4 + n.n() * G, n.kids[n.n()]);
    return raw;
}

// Puts a leaf of n entries in the form encode gives it.
static void tidy_leaf(const File& f, unsigned char* b, int n) {
    const int G = f.group_len, K = f.key_len;
    // The kit's G rounds 8 + K up to a multiple of 4: at most three bytes of
    // padding, cleared one by one (this runs for every entry of every
    // insert); another writer's G may leave more.
    const int pad = G - 8 - K;
    put32(b, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        unsigned char* e = b + 4 + i * G;
        put32(e, 0);
        if (pad > 3) {
            std::memset(e + 8 + K, 0, static_cast<size_t>(pad));
            continue;
        }
        if (pad > 0) e[8 + K] = 0;
        if (pad > 1) e[9 + K] = 0;
        if (pad > 2) e[10 + K] = 0;
    }
    std::memset(b + 4 + n * G, 0, static_cast<size_t>(kBlock - 4 - n * G));
}

void leaf_insert(const File& f, unsigned char* b, int n, int at, const char* key, uint32_t rec) {
    const int G = f.group_len;
    unsigned char* e = b + 4 + at * G;
    // The ranges overlap, hence memmove. With n = 3, at = 1 and G = 20, 40 bytes move from offset
    // 24 to 44; at = n moves nothing and appends.
    std::memmove(e + G, e, static_cast<size_t>((n - at) * G));
    put32(e + 4, rec);
    // Copies K bytes whatever the key's real length, so the caller must pass a key already made
    // full by full_key.
    std::memcpy(e + 8, key, static_cast<size_t>(f.key_len));
    tidy_leaf(f, b, n + 1);
}

void leaf_from(const File& f, unsigned char* b, const unsigned char* entries, int n) {
    std::memcpy(b + 4, entries, static_cast<size_t>(n * f.group_len));
    tidy_leaf(f, b, n);
}

void interior_split_child(const File& f, unsigned char* b, int n, int at, const unsigned char* left_max,
                          uint32_t right) {
    const int G = f.group_len, K = f.key_len;
    unsigned char* e = b + 4 + at * G;
    // Entries at..n-1 and the trailing child move up one: entry at keeps
    // its child and takes the left half's largest key, the next one (the
    // old entry at, with the old separator) leads to the right half.
    std::memmove(e + G, e, static_cast<size_t>((n - at) * G + 4));
    std::memcpy(e + 8, left_max, static_cast<size_t>(K));
    put32(e + G, right);
    // As encode writes an interior node: no record numbers, zero padding,
    // nothing after the trailing child.
    put32(b, static_cast<uint32_t>(n + 1));
    for (int i = 0; i <= n; ++i) {
        unsigned char* x = b + 4 + i * G;
        put32(x + 4, 0);
        std::memset(x + 8 + K, 0, static_cast<size_t>(G - 8 - K));
    }
    std::memset(b + 4 + (n + 1) * G + 4, 0, static_cast<size_t>(kBlock - 4 - (n + 1) * G - 4));
}

void leaf_erase(const File& f, unsigned char* b, int n, int at) {
    const int G = f.group_len;
    unsigned char* e = b + 4 + at * G;
    // With n = 3, at = 1 and G = 20, the 20 bytes at offset 44 move down to 24; tidy_leaf then
    // clears from 44 on.
    std::memmove(e, e + G, static_cast<size_t>((n - at - 1) * G));
    tidy_leaf(f, b, n - 1);
}

int compare_pair(int key_type, const std::string& k1, uint32_t r1, const std::string& k2, uint32_t r2) {
    int c = compare(key_type, k1, k2);
    if (c != 0) return c;
    // Equal keys are ordered by record number. The records are compared, not subtracted, because
    // an unsigned difference would wrap.
    return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
}

bool full_key(const File& f, const std::string& key, std::string& out) {
    if (f.key_type == 1) {
        if (key.size() != 8) return false;
        out = double_key(key_double(key));
        return true;
    }
    // A key that is too long is refused, not cut, since cutting could make two different keys
    // equal.
    if (key.size() > static_cast<size_t>(f.key_len)) return false;
    out = key;
    out.resize(f.key_len, ' ');
    return true;
}

}  // namespace ndx::detail
