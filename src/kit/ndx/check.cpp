// Structure check of an index file: header against the file, node fill,
// separator bounds, key order, leaf depth and block use.
#include "kit/ndx/tree.h"

#include <sys/stat.h>

namespace ndx {

using namespace detail;

namespace {

struct Checker {
    Checker(Session& session, std::string& out, uint32_t blocks) : s(session), problem(out), seen(blocks, 0) {}
    Session& s;
    std::string& problem;
    std::vector<char> seen;
    int leaf_depth = -1;
    bool have_last = false;
    std::string last_key;
    uint32_t last_rec = 0;

    bool fail(const std::string& m) {
        problem = m;
        return false;
    }

    // Walks the subtree of block, whose keys must lie within [lo, hi]
    // (an empty string meaning no bound).
    bool walk(uint32_t block, int depth, const std::string* lo, const std::string* hi) {
        const File& f = s.f;
        const std::string where = "block " + std::to_string(block);
        if (depth > static_cast<int>(kMaxDepth)) return fail("the tree is too deep (a loop?)");
        if (block < 1 || block >= s.count) return fail(where + ": outside the file");
        if (seen[block]) return fail(where + ": reached twice");
        seen[block] = 1;
        Level l;
        Node n;
        int r = load(s, block, l);
        if (r == 0) r = decode(f, s.count, block, l.data(), n);
        unpin(s, l);   // decoded: the block itself is not needed any more
        if (r != 0) return fail(where + ": cannot be read or decoded");
        if (n.n() > f.max_keys) return fail(where + ": " + std::to_string(n.n()) + " keys, more than M");
        for (int i = 0; i < n.n(); ++i) {
            if (lo && compare(f.key_type, n.keys[i], *lo) < 0) return fail(where + ": a key below its lower bound");
            if (hi && compare(f.key_type, n.keys[i], *hi) > 0) return fail(where + ": a key above its separator");
        }
        if (n.leaf) {
            if (leaf_depth < 0) leaf_depth = depth;
            if (depth != leaf_depth) return fail(where + ": a leaf at another depth");
            for (int i = 0; i < n.n(); ++i) {
                if (have_last) {
                    int c = compare_pair(f.key_type, last_key, last_rec, n.keys[i], n.recs[i]);
                    if (c >= 0) return fail(where + ": entries out of (key, record) order");
                    if (f.unique && compare(f.key_type, last_key, n.keys[i]) == 0)
                        return fail(where + ": a key twice in a unique index");
                }
                have_last = true;
                last_key = n.keys[i];
                last_rec = n.recs[i];
            }
            return true;
        }
        for (int i = 0; i < n.n(); ++i)
            if (i > 0 && compare(f.key_type, n.keys[i - 1], n.keys[i]) > 0) return fail(where + ": separators out of order");
        for (size_t i = 0; i < n.kids.size(); ++i) {
            const std::string* clo = i == 0 ? lo : &n.keys[i - 1];
            const std::string* chi = i < n.keys.size() ? &n.keys[i] : hi;
            if (!walk(n.kids[i], depth + 1, clo, chi)) return false;
        }
        return true;
    }
};

}  // namespace

int check(File& f, std::string& problem) {
    problem.clear();
    Session s(f);
    int r = begin(s, false);
    if (r != 0) {
        problem = "the header cannot be read or is not consistent";
        return r;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return NDX_E_IO;
    // Blocks past the header's count are another writer's leftovers and are
    // ignored; a file too short for its count has lost part of its tree.
    if (st.st_size < static_cast<off_t>(s.count) * kBlock) {
        problem = "file size " + std::to_string(st.st_size) + " is short of " + std::to_string(s.count) + " blocks";
        return NDX_E_CORRUPT;
    }
    if (f.group_len != group_length(f.key_len) || f.max_keys != max_keys_of(f.group_len)) {
        problem = "G or M do not follow from K";
        return NDX_E_CORRUPT;
    }
    Checker ch(s, problem, s.count);
    if (!ch.walk(s.root, 0, nullptr, nullptr)) return NDX_E_CORRUPT;
    for (uint32_t b = 1; b < s.count; ++b)
        if (!ch.seen[b]) {
            problem = "block " + std::to_string(b) + " is not part of the tree";
            return NDX_E_CORRUPT;
        }
    return 0;
}

}  // namespace ndx
