// The cursor over the tree within one locked session: descending by key,
// stepping through the leaves by way of the parents (leaves have no sibling
// links), finding an exact (key, record) pair in a run of duplicates, and
// keeping / re-validating the walk position between sessions.
#include "kit/ndx/tree.h"

#include <cstring>

namespace ndx::detail {

int load(Session& s, uint32_t block, Level& out) {
    if (block < 1 || block >= s.count) return NDX_E_CORRUPT;
    const unsigned char* p = nullptr;
    bool* checked = nullptr;
    int r = fetch(s, block, out.buf, p, &checked);
    if (r != 0) return r;
    out.ext = p == reinterpret_cast<const unsigned char*>(out.buf.data()) ? nullptr : p;
    out.block = block;
    const File& f = s.f;
    const int G = f.group_len;
    const int n = static_cast<int>(get32(p) & 0xFFFF);
    const bool leaf = get32(p + 4) == 0;
    if (4 + n * G > kBlock || (!leaf && 4 + n * G + 4 > kBlock)) return NDX_E_CORRUPT;
    out.n = n;
    out.leaf = leaf;
    if (checked && *checked) return 0;   // kept already, or in the held cache
    if (leaf) {
        for (int i = 0; i < n; ++i)
            if (get32(p + 4 + i * G + 4) == 0) return NDX_E_CORRUPT;
    } else {
        for (int i = 0; i <= n; ++i) {
            uint32_t k = get32(p + 4 + i * G);
            if (k < 1 || k >= s.count) return NDX_E_CORRUPT;
        }
    }
    if (checked) *checked = true;
    keep_interior(s, out);
    return 0;
}

// Goes down from the interior node at the end of the cursor, through its
// current child, to a leaf: always the first child (leftmost) or the
// trailing one.
static int down(Session& s, Cursor& c, bool leftmost) {
    while (!c.back().leaf) {
        if (c.size() >= kMaxDepth) return NDX_E_CORRUPT;
        uint32_t child = child_at(s.f, c.back(), c.back().idx);
        c.emplace_back();
        Level& l = c.back();
        int r = load(s, child, l);
        if (r != 0) return r;
        l.idx = leftmost ? 0 : (l.leaf ? l.n - 1 : l.n);
    }
    return 0;
}

// The first entry of the node whose key is not below the probe (n when none).
static int lower_bound(const File& f, const Level& l, const Probe& key) {
    int lo = 0, hi = l.n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (key.against(key_in(f, l, mid)) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first entry of the node whose key is above the probe (n when none).
static int upper_bound(const File& f, const Level& l, const Probe& key) {
    int lo = 0, hi = l.n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (key.against(key_in(f, l, mid)) >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Entry i of a node against the pair (key, rec): <0, 0, >0.
static int entry_vs(const File& f, const Level& l, int i, const Probe& key, uint32_t rec) {
    int cmp = -key.against(key_in(f, l, i));
    if (cmp != 0) return cmp;
    uint32_t r = rec_in(f, l, i);
    return r < rec ? -1 : (r > rec ? 1 : 0);
}

// Down from the root to a leaf; pick sets the entry (leaf) or child
// (interior) of each level. The levels of the cursor are reused, with their
// buffers.
template <class Pick>
static int descend_by(Session& s, Cursor& c, Pick pick) {
    uint32_t block = s.root;
    for (size_t depth = 0;; ++depth) {
        if (depth >= kMaxDepth) {
            c.clear();
            return NDX_E_CORRUPT;
        }
        if (c.size() <= depth) c.emplace_back();
        Level& l = c[depth];
        int r = load(s, block, l);
        if (r == 0) r = pick(l, depth);
        if (r != 0) {
            c.clear();
            return r;
        }
        if (l.leaf) {
            c.resize(depth + 1);
            return 0;
        }
        block = child_at(s.f, l, l.idx);
    }
}

int descend(Session& s, Cursor& c, const Probe& key) {
    return descend_by(s, c, [&](Level& l, size_t) {
        l.idx = lower_bound(s.f, l, key);
        return 0;
    });
}

int descend_after(Session& s, Cursor& c, const Probe& key) {
    return descend_by(s, c, [&](Level& l, size_t) {
        l.idx = upper_bound(s.f, l, key);
        return 0;
    });
}

// The first entry under a block (down its first children) against the
// pair: 1 with cmp set, 0 when that leaf is empty. Uses a level of its own,
// so the cursor's blocks stay as they are.
static int first_under(Session& s, uint32_t block, size_t depth, const Probe& key, uint32_t rec, int& cmp) {
    Level& l = state().scratch.first_under;
    for (;; ++depth) {
        if (depth >= kMaxDepth) return NDX_E_CORRUPT;
        int r = load(s, block, l);
        if (r != 0) return r;
        if (l.leaf) break;
        block = child_at(s.f, l, 0);
    }
    if (l.n == 0) return 0;
    cmp = entry_vs(s.f, l, 0, key, rec);
    return 1;
}

int descend_pair(Session& s, Cursor& c, const Probe& key, uint32_t rec) {
    return descend_by(s, c, [&](Level& l, size_t depth) {
        const File& f = s.f;
        if (l.leaf) {
            int lo = 0, hi = l.n;
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                if (entry_vs(f, l, mid, key, rec) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            l.idx = lo;
            return 0;
        }
        // Children lo..hi may hold keys equal to the probe's, and each one
        // after lo begins with such a key (or a larger one, or is empty):
        // their first entries rise in record order. The pair lies in the
        // last of them whose first entry is not above it, found by halving.
        // An empty child counts as above: the place found may then be
        // earlier than the pair's, never later.
        int lo = lower_bound(f, l, key), hi = upper_bound(f, l, key);
        while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            int cmp = 0;
            int r = first_under(s, child_at(f, l, mid), depth + 1, key, rec, cmp);
            if (r < 0) return r;
            if (r == 1 && cmp <= 0)
                lo = mid;
            else
                hi = mid - 1;
        }
        l.idx = lo;
        return 0;
    });
}

int start(Session& s, Cursor& c, bool leftmost) {
    c.resize(1);
    Level& l = c[0];
    int r = load(s, s.root, l);
    if (r != 0) return r;
    l.idx = leftmost ? 0 : (l.leaf ? l.n - 1 : l.n);
    if ((r = down(s, c, leftmost)) != 0) return r;
    return leftmost ? settle_forward(s, c) : settle_back(s, c);
}

static void pop(Session& s, Cursor& c) {
    if (s.unpin_behind) unpin(s, c.back());
    c.pop_back();
}

int settle_forward(Session& s, Cursor& c) {
    for (;;) {
        if (c.empty()) return 0;
        Level& leaf = c.back();
        if (leaf.idx < 0) leaf.idx = 0;
        if (leaf.idx < leaf.n) return 1;
        // Past this leaf: up to the first ancestor with a later child.
        pop(s, c);
        while (!c.empty() && c.back().idx + 1 >= c.back().kids()) pop(s, c);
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
        if (leaf.idx >= leaf.n) leaf.idx = leaf.n - 1;
        if (leaf.idx >= 0) return 1;
        pop(s, c);
        while (!c.empty() && c.back().idx <= 0) pop(s, c);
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

int pair_vs(const File& f, const Cursor& c, const Probe& key, uint32_t rec) {
    int cmp = -key.against(key_at(f, c));
    if (cmp != 0) return cmp;
    uint32_t r = rec_at(f, c);
    return r < rec ? -1 : (r > rec ? 1 : 0);
}

int find_pair(Session& s, Cursor& c, const Probe& key, uint32_t rec, bool& exact) {
    exact = false;
    int r = descend_pair(s, c, key, rec);
    if (r != 0) return r;
    // The descent stops at the pair's place or, past an emptied leaf in a
    // run of equal keys, before it: look at each leaf's entries from the
    // cursor on, and move a whole leaf at a time.
    for (r = settle_forward(s, c); r == 1; r = settle_forward(s, c)) {
        Level& leaf = c.back();
        for (; leaf.idx < leaf.n; ++leaf.idx) {
            int cmp = pair_vs(s.f, c, key, rec);
            if (cmp >= 0) {
                exact = cmp == 0;
                return 1;
            }
        }
    }
    return r;
}

bool restore(Session& s, Cursor& c) {
    File& f = s.f;
    if (f.path_stack.empty() || f.root != s.root) return false;
    c.resize(f.path_stack.size());
    const bool same = path_unchanged(f);
    for (size_t i = 0; i < c.size(); ++i) {
        const File::Step& st = f.path_stack[i];
        Level& l = c[i];
        if (st.bytes.size() != static_cast<size_t>(kBlock) || load(s, st.block, l) != 0 ||
            (!same && std::memcmp(l.data(), st.bytes.data(), kBlock) != 0))
            return false;
        l.idx = st.entry;
    }
    const Level& leaf = c.back();
    return leaf.leaf && leaf.idx >= 0 && leaf.idx < leaf.n;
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
        st.block = c[i].block;
        st.entry = c[i].idx;
        st.bytes.assign(reinterpret_cast<const char*>(c[i].data()), kBlock);
    }
    f.cur_key.assign(reinterpret_cast<const char*>(key_at(f, c)), static_cast<size_t>(f.key_len));
    f.cur_rec = rec_at(f, c);
    f.path_edits = f.edits;
}

}  // namespace ndx::detail
