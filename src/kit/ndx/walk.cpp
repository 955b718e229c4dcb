// Searching and walking an index: seek, first/last, next/prev, locate,
// has_key and the full listing. Each call is one session under the read
// lock. next/prev go on from the remembered (key, record) pair: inside the
// saved leaf when that leaf and the root are unchanged, through the saved
// path when no block on it changed, otherwise by finding the pair
// again from the root, so they stay right while other processes change the
// tree between calls.
#include "kit/ndx/tree.h"

#include <cstring>

namespace ndx {

using namespace detail;

namespace {

constexpr int kOn = 0, kBeforeFirst = 1, kBetween = 2, kPastLast = 3;

long finish(Session& s, const Cursor& c, int r, int off) {
    if (r < 0) return r;
    if (r == 1) {
        save(s, c, kOn);
        return static_cast<long>(rec_at(s.f, c));
    }
    save(s, c, off);
    return 0;
}

// One step within the leaf of the saved position, for a walk that stands on
// an entry: possible when the root is the one last seen and the leaf's block
// reads exactly as it did. Every block of the file below the block count is
// part of the tree (the kit never orphans one), so an unchanged leaf still
// holds a run of neighbouring entries, and the next one inside it is the
// next of the index. 1 with rec set when it moved; 0 when the step needs the
// whole path (it leaves the leaf, or something changed), nothing changed.
int step_in_leaf(Session& s, int dir, long& rec) {
    File& f = s.f;
    if (f.where != kOn || f.path_stack.empty() || f.root != s.root) return 0;
    File::Step& leaf = f.path_stack.back();
    if (leaf.block < 1 || leaf.block >= s.count) return 0;
    const unsigned char* b = nullptr;
    if (fetch(s, leaf.block, s.scratch, b) != 0 || leaf.bytes.size() != static_cast<size_t>(kBlock) ||
        (!path_unchanged(f) && std::memcmp(b, leaf.bytes.data(), kBlock) != 0))
        return 0;
    const int G = f.group_len;
    int n = static_cast<int>(get32(b) & 0xFFFF);
    int i = leaf.entry + dir;
    if (get32(b + 4) != 0 || i < 0 || i >= n || 4 + (i + 1) * G > kBlock) return 0;
    const unsigned char* e = b + 4 + i * G;
    uint32_t r = get32(e + 4);
    if (r == 0) return 0;
    leaf.entry = i;
    f.cur_key.assign(reinterpret_cast<const char*>(e + 8), static_cast<size_t>(f.key_len));
    f.cur_rec = r;
    rec = static_cast<long>(r);
    return 1;
}

// A reading call: op runs in a session that may use the kept blocks without
// a lock; when the file turned out to have changed under it, op runs again
// in a locked session. op changes the file's walk state only after its
// last block access.
template <class Op>
long reading(File& f, Op op, bool fresh = false) {
    for (int attempt = 0;; ++attempt) {
        Session s(f);
        int r = attempt == 0 && !fresh ? begin_read(s) : begin(s, false);
        if (r != 0) return r;
        long v = op(s);
        if (!s.stale) return v;
    }
}

}  // namespace

long seek(File& f, const std::string& key, bool& found) {
    found = false;
    std::string target = key;
    if (f.key_type == 1) {
        if (!full_key(f, key, target)) return NDX_E_ARG;
    } else if (target.size() > static_cast<size_t>(f.key_len)) {
        target.resize(f.key_len);
    }
    return reading(f, [&](Session& s) {
        Cursor& c = state().scratch.seek;
        const Probe probe(f.key_type, target);
        int r = descend(s, c, probe);
        if (r == 0) r = settle_forward(s, c);
        if (r == 1) found = probe.against(key_at(f, c)) == 0;
        return finish(s, c, r, kPastLast);
    });
}

namespace {

// The first (front) or last entry of the index. The last one is always
// looked up under the lock: the next key of an add is made from it.
long end_entry(File& f, bool front) {
    return reading(
        f,
        [&](Session& s) {
            Cursor c;
            return finish(s, c, start(s, c, front), kPastLast);
        },
        !front);
}

}  // namespace

long first(File& f) { return end_entry(f, true); }

long last(File& f) { return end_entry(f, false); }

long next(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.where == kPastLast) return 0;
    if (f.where == kBeforeFirst) return first(f);
    return reading(f, [&](Session& s) {
        long rec = 0;
        if (step_in_leaf(s, 1, rec) == 1) return rec;
        if (s.stale) return 0L;
        Cursor c;
        int r;
        if (f.where == kOn && restore(s, c)) {
            r = step_forward(s, c);
        } else {
            bool exact = false;
            r = find_pair(s, c, Probe(f.key_type, f.cur_key), f.cur_rec, exact);
            if (r == 1 && exact && f.where == kOn) r = step_forward(s, c);
        }
        return finish(s, c, r, kPastLast);
    });
}

long prev(File& f) {
    if (f.fd < 0) return NDX_E_ARG;
    if (f.where == kBeforeFirst) return 0;
    if (f.where == kPastLast) return last(f);
    return reading(f, [&](Session& s) {
        long rec = 0;
        if (step_in_leaf(s, -1, rec) == 1) return rec;
        if (s.stale) return 0L;
        Cursor c;
        int r;
        if (f.where == kOn && restore(s, c)) {
            r = step_back(s, c);
        } else {
            // The entry before the first one at or after the pair.
            bool exact = false;
            r = find_pair(s, c, Probe(f.key_type, f.cur_key), f.cur_rec, exact);
            if (r == 1)
                r = step_back(s, c);
            else if (r == 0)
                r = start(s, c, false);
        }
        return finish(s, c, r, kBeforeFirst);
    });
}

long locate(File& f, const std::string& key, uint32_t rec) {
    std::string k;
    if (!full_key(f, key, k)) return NDX_E_ARG;
    return reading(f, [&](Session& s) {
        Cursor c;
        bool exact = false;
        int r = find_pair(s, c, Probe(f.key_type, k), rec, exact);
        if (r < 0) return static_cast<long>(r);
        if (r == 1 && exact) return finish(s, c, 1, kOn);
        save(s, c, kBetween);
        f.cur_key = k;
        f.cur_rec = rec;
        return 0L;
    });
}

int has_key(File& f, const std::string& key) {
    std::string k;
    if (!full_key(f, key, k)) return NDX_E_ARG;
    // Under the lock always: a unique key is checked before a change.
    return static_cast<int>(reading(
        f,
        [&](Session& s) {
            Cursor& c = state().scratch.unique;
            const Probe probe(f.key_type, k);
            int r = descend(s, c, probe);
            if (r == 0) r = settle_forward(s, c);
            if (r < 0) return static_cast<long>(r);
            return r == 1 && probe.against(key_at(f, c)) == 0 ? 1L : 0L;
        },
        true));
}

void refresh(File& f) { f.interior.local = ~uint64_t{0}; }

int entries(File& f, std::vector<std::pair<std::string, uint32_t>>& out) {
    out.clear();
    Session s(f);
    int r = begin(s, false);
    if (r != 0) return r;
    s.unpin_behind = true;
    Cursor c;
    for (r = start(s, c, true); r == 1; r = step_forward(s, c)) 
        out.emplace_back(std::string(reinterpret_cast<const char*>(key_at(f, c)), static_cast<size_t>(f.key_len)),
                         rec_at(f, c));
    return r < 0 ? r : 0;
}

}  // namespace ndx
