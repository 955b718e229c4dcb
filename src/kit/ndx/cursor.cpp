// The cursor over the tree within one locked session: descending by key,
// stepping through the leaves by way of the parents (leaves have no sibling
// links), finding an exact (key, record) pair in a run of duplicates, and
// keeping / re-validating the walk position between sessions.
#include "kit/ndx/tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ndx::detail {

// A rebuild writes a new file and renames it over the old one while it
// holds the old one's write lock. Once the lock is ours, an open file that
// lost its name has been replaced: the session goes on in the file that
// now has the name (the walk keeps its (key, record) pair and finds its
// place there). A name that is gone altogether leaves the old file in use.
static int follow_replacement(Session& s, bool write) {
    File& f = s.f;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return NDX_E_IO;
    if (st.st_nlink > 0) return 0;
    int fd = ::open(f.path.c_str(), (f.read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return 0;
    release(s.lock);
    ::close(f.fd);
    f.fd = fd;
    f.path_stack.clear();
    return take_lock(s.lock, f.fd, write);
}

int begin(Session& s, bool write) {
    File& f = s.f;
    if (f.fd < 0) return NDX_E_ARG;
    if (write && f.read_only) return NDX_E_READ_ONLY;
    if (f.held.on) {
        // Nobody else writes: the header is the one kept in memory.
        s.root = f.held.root;
        s.count = f.held.count;
        return trim_cache(f);
    }
    int r = take_lock(s.lock, f.fd, write);
    if (r != 0) return r;
    if ((r = follow_replacement(s, write)) != 0) return r;
    if ((r = read_block(f.fd, 0, s.scratch)) != 0) return r;
    Header h;
    if ((r = parse_header(s.scratch, h)) != 0) return r;
    // The shape of the keys cannot change under an open file; when it did,
    // the file was rebuilt for another expression.
    if (h.key_len != f.key_len || h.key_type != f.key_type || h.group_len != f.group_len) return NDX_E_CORRUPT;
    f.max_keys = h.max_keys;
    f.unique = h.unique;
    s.root = h.root;
    s.count = h.count;
    if (write) {
        struct stat st {};
        if (::fstat(f.fd, &st) != 0) return NDX_E_IO;
        off_t want = static_cast<off_t>(s.count) * kBlock;
        if (st.st_size < want) return NDX_E_CORRUPT;
        // A tail past the block count is what a change cut short left
        // behind; the file must be exactly that many blocks long.
        if (st.st_size > want && ::ftruncate(f.fd, want) != 0) return NDX_E_IO;
    }
    return 0;
}

int load(Session& s, uint32_t block, Level& out) {
    if (block < 1 || block >= s.count) return NDX_E_CORRUPT;
    int r = get_block(s.f, block, out.bytes);
    if (r != 0) return r;
    return decode(s.f, s.count, block, out.bytes, out.node);
}

// Goes down from the interior node at the end of the cursor, through its
// current child, to a leaf: always the first child (leftmost) or the
// trailing one.
static int down(Session& s, Cursor& c, bool leftmost) {
    while (!c.back().node.leaf) {
        if (c.size() >= kMaxDepth) return NDX_E_CORRUPT;
        uint32_t child = c.back().node.kids[c.back().idx];
        Level l;
        int r = load(s, child, l);
        if (r != 0) return r;
        l.idx = leftmost ? 0 : (l.node.leaf ? l.node.n() - 1 : l.node.n());
        c.push_back(std::move(l));
    }
    return 0;
}

int descend(Session& s, Cursor& c, const std::string& key) {
    // The levels of the cursor are reused, with the buffers of their nodes.
    uint32_t block = s.root;
    const int type = s.f.key_type;
    for (size_t depth = 0;; ++depth) {
        if (depth >= kMaxDepth) {
            c.clear();
            return NDX_E_CORRUPT;
        }
        if (c.size() <= depth) c.emplace_back();
        Level& l = c[depth];
        int r = load(s, block, l);
        if (r != 0) {
            c.clear();
            return r;
        }
        int n = l.node.n(), i = 0;
        while (i < n && compare(type, key, l.node.keys[i]) > 0) ++i;
        l.idx = i;
        if (l.node.leaf) {
            c.resize(depth + 1);
            return 0;
        }
        block = l.node.kids[i];
    }
}

int start(Session& s, Cursor& c, bool leftmost) {
    c.clear();
    Level l;
    int r = load(s, s.root, l);
    if (r != 0) return r;
    l.idx = leftmost ? 0 : (l.node.leaf ? l.node.n() - 1 : l.node.n());
    c.push_back(std::move(l));
    if ((r = down(s, c, leftmost)) != 0) return r;
    return leftmost ? settle_forward(s, c) : settle_back(s, c);
}

int settle_forward(Session& s, Cursor& c) {
    for (;;) {
        if (c.empty()) return 0;
        Level& leaf = c.back();
        if (leaf.idx < 0) leaf.idx = 0;
        if (leaf.idx < leaf.node.n()) return 1;
        // Past this leaf: up to the first ancestor with a later child.
        c.pop_back();
        while (!c.empty() && c.back().idx + 1 >= static_cast<int>(c.back().node.kids.size())) c.pop_back();
        if (c.empty()) return 0;
        ++c.back().idx;
        int r = down(s, c, true);
        if (r != 0) return r;
    }
}

int settle_back(Session& s, Cursor& c) {
    for (;;) {
        if (c.empty()) return 0;
        Level& leaf = c.back();
        if (leaf.idx >= leaf.node.n()) leaf.idx = leaf.node.n() - 1;
        if (leaf.idx >= 0) return 1;
        c.pop_back();
        while (!c.empty() && c.back().idx <= 0) c.pop_back();
        if (c.empty()) return 0;
        --c.back().idx;
        int r = down(s, c, false);
        if (r != 0) return r;
    }
}

int step_forward(Session& s, Cursor& c) {
    if (c.empty()) return 0;
    ++c.back().idx;
    return settle_forward(s, c);
}

int step_back(Session& s, Cursor& c) {
    if (c.empty()) return 0;
    --c.back().idx;
    return settle_back(s, c);
}

int find_pair(Session& s, Cursor& c, const std::string& key, uint32_t rec, bool& exact) {
    exact = false;
    int r = descend(s, c, key);
    if (r != 0) return r;
    const int type = s.f.key_type;
    // A run of equal keys can span many leaves: look at each leaf's entries
    // from the cursor on, and move a whole leaf at a time.
    for (r = settle_forward(s, c); r == 1; r = settle_forward(s, c)) {
        Level& leaf = c.back();
        for (int j = leaf.idx; j < leaf.node.n(); ++j) {
            int cmp = compare_pair(type, leaf.node.keys[j], leaf.node.recs[j], key, rec);
            if (cmp >= 0) {
                leaf.idx = j;
                exact = cmp == 0;
                return 1;
            }
        }
        leaf.idx = leaf.node.n();
    }
    return r;
}

bool restore(Session& s, Cursor& c) {
    File& f = s.f;
    c.clear();
    if (f.path_stack.empty() || f.root != s.root) return false;
    std::string& raw = s.scratch;
    for (const File::Step& st : f.path_stack) {
        if (st.block >= s.count || get_block(f, st.block, raw) != 0 || raw != st.bytes) return false;
        Level l;
        l.bytes = raw;
        if (decode(f, s.count, st.block, raw, l.node) != 0) return false;
        l.idx = st.entry;
        c.push_back(std::move(l));
    }
    const Level& leaf = c.back();
    return leaf.node.leaf && leaf.idx >= 0 && leaf.idx < leaf.node.n();
}

void save(Session& s, const Cursor& c, int where) {
    File& f = s.f;
    f.where = where;
    f.root = s.root;
    if (where != 0) {
        f.path_stack.clear();
        return;
    }
    // The steps' byte buffers are reused from the last walk.
    f.path_stack.resize(c.size());
    for (size_t i = 0; i < c.size(); ++i) {
        File::Step& st = f.path_stack[i];
        st.block = c[i].node.block;
        st.entry = c[i].idx;
        st.bytes.assign(c[i].bytes);
    }
    f.cur_key = key_at(c);
    f.cur_rec = rec_at(c);
}

}  // namespace ndx::detail
