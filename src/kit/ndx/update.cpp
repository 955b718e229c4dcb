// Changing an index: inserting a (key, record) pair with node splits up to
// a new root, removing a pair, and moving a record's pair to a new key. One
// session under the write lock each. Blocks are written so that a change
// cut short loses no entry: new blocks first, then the header (when a split
// changed the root or block count), then the changed blocks from the top
// down (an entry may then be listed twice, never lost; a rebuild cleans
// up); the header with the change count and the stamp goes last, in one
// write.
#include "kit/ndx/tree.h"

#include <algorithm>
#include <cstring>

namespace ndx {

using namespace detail;

namespace {

struct Write {
    uint32_t block;
    std::string bytes;
    bool leaf = false;
};

// Where (key, rec) goes in a non-unique index: after every equal key with a
// lower record number. Starts from the cursor descend_pair() left, at the
// place or before it; may move on through the leaves of a run of equal keys.
// Returns 1 with the cursor at the insertion place, 0 when the pair is
// there already, negative on error.
int place_duplicate(Session& s, Cursor& c, const Probe& key, uint32_t rec) {
    const File& f = s.f;
    for (;;) {
        Level& leaf = c.back();
        for (; leaf.idx < leaf.n; ++leaf.idx) {
            int cmp = pair_vs(f, c, key, rec);
            if (cmp == 0) return 0;
            if (cmp > 0) return 1;
        }
        // Everything here sorts before the pair: it goes at the end of this
        // leaf unless the next entry still does (the run goes on).
        Cursor peek = c;
        int r = settle_forward(s, peek);
        if (r < 0) return r;
        if (r == 0) return 1;
        int cmp = pair_vs(f, peek, key, rec);
        if (cmp == 0) return 0;
        if (cmp > 0) return 1;
        c = std::move(peek);
    }
}

// The usual case first: a record appended has the highest record number,
// so its key goes after every equal one. The cursor goes past the run of
// equal keys; that is the place when the entry before it is below the
// pair. 1 with the cursor there, 0 when the pair is there already, 2 when
// the pair belongs further back in the run.
int place_after_run(Session& s, Cursor& c, const Probe& key, uint32_t rec) {
    int r = descend_after(s, c, key);
    if (r != 0) return r;
    int cmp;
    if (c.back().idx > 0) {
        --c.back().idx;
        cmp = pair_vs(s.f, c, key, rec);
        ++c.back().idx;
    } else {
        Cursor peek = c;
        --peek.back().idx;
        if ((r = settle_back(s, peek)) <= 0) return r < 0 ? r : 1;
        cmp = pair_vs(s.f, peek, key, rec);
    }
    return cmp < 0 ? 1 : (cmp == 0 ? 0 : 2);
}

// One level of the path of a split, decoded.
struct Up {
    Node node;
    int idx = 0;
};

// Inserts into the leaf at the end of the path and splits what overflows,
// level by level. Fills `fresh` (new blocks) and `changed` (existing blocks,
// bottom up); may give the tree a new root.
void add_and_split(Session& s, std::vector<Up>& at, const std::string& key, uint32_t rec, std::vector<Write>& fresh,
                   std::vector<Write>& changed) {
    const File& f = s.f;
    const int M = f.max_keys;
    // Appending at the very end of the tree (the usual case for running
    // numbers): split unevenly so that the left nodes stay full.
    bool rightmost = true;
    for (size_t l = 0; l + 1 < at.size(); ++l)
        if (at[l].idx != at[l].node.n()) rightmost = false;
    Up& leaf = at.back();
    if (leaf.idx != leaf.node.n()) rightmost = false;
    leaf.node.keys.insert(leaf.node.keys.begin() + leaf.idx, key);
    leaf.node.recs.insert(leaf.node.recs.begin() + leaf.idx, rec);

    for (size_t l = at.size(); l-- > 0;) {
        Node& node = at[l].node;
        if (node.n() <= M) {
            changed.push_back(Write{node.block, encode(f, node)});
            return;
        }
        Node right;
        right.leaf = node.leaf;
        right.block = s.count++;
        std::string left_max;
        if (node.leaf) {
            int keep = rightmost ? M : (node.n() + 1) / 2;
            right.keys.assign(node.keys.begin() + keep, node.keys.end());
            right.recs.assign(node.recs.begin() + keep, node.recs.end());
            node.keys.resize(keep);
            node.recs.resize(keep);
            left_max = node.keys.back();
        } else {
            // Keys 0..h-1 and children 0..h stay; key h bounds the left half.
            int h = rightmost ? M - 1 : node.n() / 2;
            left_max = node.keys[h];
            right.keys.assign(node.keys.begin() + h + 1, node.keys.end());
            right.kids.assign(node.kids.begin() + h + 1, node.kids.end());
            node.keys.resize(h);
            node.kids.resize(h + 1);
        }
        fresh.push_back(Write{right.block, encode(f, right), right.leaf});
        changed.push_back(Write{node.block, encode(f, node)});
        if (l == 0) {
            Node top;
            top.leaf = false;
            top.block = s.count++;
            top.keys.push_back(left_max);
            top.kids = {node.block, right.block};
            fresh.push_back(Write{top.block, encode(f, top), false});
            s.root = top.block;
            return;
        }
        // In the parent the child becomes (left, its largest key) followed
        // by (right, the old separator); for the trailing child the right
        // half becomes the trailing child.
        Up& parent = at[l - 1];
        parent.node.keys.insert(parent.node.keys.begin() + parent.idx, left_max);
        parent.node.kids.insert(parent.node.kids.begin() + parent.idx + 1, right.block);
    }
}

const unsigned char* bytes_of(const std::string& b) { return reinterpret_cast<const unsigned char*>(b.data()); }

int write_changes(Session& s, uint32_t old_root, uint32_t old_count, const std::vector<Write>& fresh,
                  const std::vector<Write>& changed) {
    File& f = s.f;
    int r = 0;
    // New blocks are kept as they are written: they belong to the version
    // the change makes, and the next change of this handle needs them.
    for (const Write& w : fresh) {
        if ((r = put_block(f, w.block, bytes_of(w.bytes))) != 0) return r;
        keep_block(s, w.block, bytes_of(w.bytes), w.leaf);
    }
    if (s.root != old_root || s.count != old_count) {
        if ((r = put_head(f, s.root, s.count, f.interior.change + 1)) != 0) return r;
        s.head_written = true;
    }
    for (auto w = changed.rbegin(); w != changed.rend(); ++w)
        if ((r = put_block(f, w->block, bytes_of(w->bytes))) != 0) return r;
    return 0;
}

// The usual split: a full leaf whose parent has room. It is split in the
// block bytes, making the blocks add_and_split makes and writing them in
// the order write_changes does, without decoding the path.
int split_leaf(Session& s, Cursor& c, const std::string& key, uint32_t rec) {
    File& f = s.f;
    const int G = f.group_len, K = f.key_len, M = f.max_keys;
    const Level& leaf = c.back();
    const Level& up = c[c.size() - 2];
    bool rightmost = leaf.idx == leaf.n;
    for (size_t l = 0; l + 1 < c.size(); ++l)
        if (c[l].idx != c[l].n) rightmost = false;
    // The leaf's entries with the new one: one more than a block holds.
    unsigned char all[2 * kBlock];
    const unsigned char* b = leaf.data();
    unsigned char* e = all + static_cast<size_t>(leaf.idx) * G;
    std::memcpy(all, b + 4, static_cast<size_t>(leaf.idx) * G);
    std::memset(e, 0, static_cast<size_t>(G));
    put32(e + 4, rec);
    std::memcpy(e + 8, key.data(), static_cast<size_t>(K));
    std::memcpy(e + G, b + 4 + leaf.idx * G, static_cast<size_t>(leaf.n - leaf.idx) * G);
    const int total = M + 1;
    const int keep = rightmost ? M : (total + 1) / 2;
    unsigned char left[kBlock], right[kBlock], parent[kBlock];
    leaf_from(f, left, all, keep);
    leaf_from(f, right, all + static_cast<size_t>(keep) * G, total - keep);
    const uint32_t old_root = s.root, old_count = s.count;
    const uint32_t right_no = s.count++;
    std::memcpy(parent, up.data(), kBlock);
    interior_split_child(f, parent, up.n, up.idx, all + static_cast<size_t>(keep - 1) * G + 8, right_no);
    const uint32_t leaf_no = leaf.block, up_no = up.block;
    int r = put_block(f, right_no, right);
    if (r != 0) return r;
    keep_block(s, right_no, right, true);
    if (s.root != old_root || s.count != old_count) {
        if ((r = put_head(f, s.root, s.count, f.interior.change + 1)) != 0) return r;
        s.head_written = true;
    }
    if ((r = put_block(f, up_no, parent)) != 0) return r;
    return put_block(f, leaf_no, left);
}

// The insert at the cursor: in the leaf's block when it has room, else by
// splitting decoded nodes. The file is left as the session's change made it.
int add_at(Session& s, Cursor& c, const std::string& key, uint32_t rec) {
    File& f = s.f;
    Level& leaf = c.back();
    if (leaf.n < f.max_keys) {
        unsigned char* b = writable(s, leaf);
        leaf_insert(f, b, leaf.n, leaf.idx, key.data(), rec);
        ++leaf.n;
        return commit(s, leaf);
    }
    if (leaf.n == f.max_keys && c.size() >= 2 && c[c.size() - 2].n < f.max_keys) return split_leaf(s, c, key, rec);
    std::vector<Up> path(c.size());
    for (size_t i = 0; i < c.size(); ++i) {
        int r = decode(f, s.count, c[i].block, c[i].data(), path[i].node);
        if (r != 0) return r;
        path[i].idx = c[i].idx;
    }
    const uint32_t old_root = s.root, old_count = s.count;
    std::vector<Write> fresh, changed;
    add_and_split(s, path, key, rec, fresh, changed);
    return write_changes(s, old_root, old_count, fresh, changed);
}

// Ends a change: the change count goes up and the kept blocks follow it,
// or they are dropped when it failed half way.
int finish_change(Session& s, int r) {
    if (r != 0) {
        forget_interior(s.f);
        return r;
    }
    return end_change(s, s.head_written);
}

}  // namespace

namespace {

// The insert of (k, rec), k a full key, in a session under the write lock.
// changed: the tree changed (also when a write failed half way). 0 done, or
// the pair there already; 1 a unique index holds the key for another
// record; negative an error.
int insert_in(Session& s, const std::string& k, uint32_t rec, bool& changed) {
    File& f = s.f;
    changed = false;
    const Probe probe(f.key_type, k);
    Cursor& c = state().scratch.insert;
    int r;
    if (f.unique) {
        if ((r = descend(s, c, probe)) != 0) return r;
        const Level& leaf = c.back();
        if (leaf.idx < leaf.n) {
            if (probe.against(key_at(f, c)) == 0) return rec_at(f, c) == rec ? 0 : 1;
        } else {
            Cursor peek = c;
            if ((r = settle_forward(s, peek)) < 0) return r;
            if (r == 1 && probe.against(key_at(f, peek)) == 0) return rec_at(f, peek) == rec ? 0 : 1;
        }
    } else {
        if ((r = place_after_run(s, c, probe, rec)) == 2) {
            if ((r = descend_pair(s, c, probe, rec)) != 0) return r;
            r = place_duplicate(s, c, probe, rec);
        }
        if (r <= 0) return r;
    }
    changed = true;
    return add_at(s, c, k, rec);
}

// The removal of (k, rec) likewise: 0 removed, 1 not there.
int remove_in(Session& s, const std::string& k, uint32_t rec, bool& changed) {
    File& f = s.f;
    changed = false;
    Cursor& c = state().scratch.remove;
    bool exact = false;
    int r = find_pair(s, c, Probe(f.key_type, k), rec, exact);
    if (r < 0) return r;
    if (r == 0 || !exact) return 1;
    // Only the leaf changes: separators above may now be larger than their
    // subtree's largest key, which searching allows; an emptied leaf stays.
    changed = true;
    Level& leaf = c.back();
    unsigned char* b = writable(s, leaf);
    leaf_erase(f, b, leaf.n, leaf.idx);
    --leaf.n;
    return commit(s, leaf);
}

// The end of a change session: a change goes to the header with the
// change count (finish_change); a session that changed only the stamp
// writes it alone; a failure after a write forgets the kept blocks.
int end_session(Session& s, int r, bool changed) {
    if (r < 0) return changed ? finish_change(s, r) : r;
    if (changed) {
        const int w = finish_change(s, 0);
        return w != 0 ? w : r;
    }
    if (!s.stamp_moved) return r;
    const int w = write_session_head(s, s.f.interior.change);
    return w != 0 ? finish_change(s, w) : r;
}

// A change of (key, rec) in a session of its own under the write lock:
// body(session, full key, changed) makes it, end_session ends it.
template <typename Body>
int one_change(File& f, const std::string& key, uint32_t rec, Body body) {
    std::string& k = f.key_io;
    if (rec == 0 || !full_key(f, key, k)) return NDX_E_ARG;
    Session s(f);
    int r = begin(s, true);
    if (r != 0) return r;
    bool changed = false;
    r = body(s, k, changed);
    return end_session(s, r, changed);
}

}  // namespace

int insert(File& f, const std::string& key, uint32_t rec) {
    return one_change(f, key, rec, [rec](Session& s, const std::string& k, bool& changed) {
        const int r = insert_in(s, k, rec, changed);
        // A pair that is there already, or a key a unique index leaves out,
        // still counts as the record's upkeep done (the tree did not
        // change, so neither does the change count). The stamp moves on
        // only once the entry is in, and is written after the blocks: a
        // crash before leaves the index short of the table's count.
        if (r >= 0) advance_stamp(s, rec);
        return r;
    });
}

int remove(File& f, const std::string& key, uint32_t rec) {
    return one_change(f, key, rec,
                      [rec](Session& s, const std::string& k, bool& changed) { return remove_in(s, k, rec, changed); });
}

int change_key(File& f, const std::string& was, const std::string& now, uint32_t rec) {
    std::string old_key;
    if (rec == 0 || !full_key(f, was, old_key) || !full_key(f, now, f.key_io)) return NDX_E_ARG;
    Session s(f);
    int r = begin(s, true);
    if (r != 0) return r;
    bool removed = false, added = false;
    r = remove_in(s, old_key, rec, removed);
    if (r >= 0) r = insert_in(s, f.key_io, rec, added);
    if (r >= 0) advance_stamp(s, rec);
    // The busy mark that change_begin made is taken back with the header
    // written after the blocks (in held mode at write-back).
    if (r >= 0 && !f.held.on && f.stamp.present && f.stamp.busy > 0) {
        --f.stamp.busy;
        s.stamp_moved = true;
    }
    return end_session(s, r, removed || added);
}

}  // namespace ndx
