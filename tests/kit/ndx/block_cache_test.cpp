// The blocks an index file keeps between calls: in shared mode the interior
// blocks, which must give way to every change another process (or a raw
// write without locks) makes; in held mode the bounded cache, which forgets
// clean blocks and writes back dirty ones in the safe order. Damaged blocks
// give NDX_E_CORRUPT whichever way they are reached.
#include "ndx_fixture.h"

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ndxtest;

// Writes bytes into the file without any lock, and gives it a modification
// time of its own (as a tool that edits the file in place would leave it).
void raw_write(const std::string& p, off_t at, const std::string& bytes, time_t mtime) {
    int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// Two sets of 2000 keys whose trees have the same shape (same root and
// block count): keys A... for records 1 on, keys B... for 5001 on.
void same_shape_keys(std::vector<Pair>& a, std::vector<Pair>& b) {
    for (uint32_t i = 0; i < 2000; ++i) {
        a.emplace_back(pad("A" + std::to_string(10000 + i), 6), i + 1);
        b.emplace_back(pad("B" + std::to_string(10000 + i), 6), i + 5001);
    }
}

// Another process changing the index of the even numbers below 2n (number
// v as record v + 1): in phase 0 it adds every odd number (splitting nodes
// up to the root), in phase 1 it removes the multiples of ten (leaves
// only). Its exit code.
int change_in_child(const std::string& p, int n, int phase) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ndx::File c;
        if (ndx::open(c, p) != 0) ::_exit(2);
        for (int v = 0; v < 2 * n; ++v) {
            if (phase == 0 && v % 2 == 1 && ndx::insert(c, num(v), static_cast<uint32_t>(v + 1)) != 0) ::_exit(3);
            if (phase == 1 && v % 10 == 0 && ndx::remove(c, num(v), static_cast<uint32_t>(v + 1)) != 0) ::_exit(4);
        }
        ::_exit(0);
    }
    return pid > 0 ? wait_child(pid) : -1;
}

class SharedBlocks : public IndexTest {};

TEST_F(SharedBlocks, AChildsSplitsAndLeafChangesAreSeen) {
    // Even numbers in the index; the parent searches (keeping the interior
    // blocks), a child adds every odd number (splitting nodes up to the
    // root) and removes the multiples of ten (leaves only), and the parent
    // must find exactly what is there now.
    const int N = 2000;
    std::vector<Pair> in;
    for (int i = 0; i < N; ++i) in.emplace_back(num(2 * i), static_cast<uint32_t>(2 * i + 1));
    const std::string p = path("S.NDX");
    ASSERT_EQ(ndx::create(p, num_expr(), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    bool found = false;
    for (int v = 0; v < 2 * N; v += 2) ASSERT_EQ(ndx::seek(f, num(v), found), v + 1);
    ASSERT_TRUE(f.interior.valid);
    ASSERT_GT(f.interior.used, 0u) << "searches keep the interior blocks";
    const uint32_t count_before = u32(read_file(p), 4);

    for (int phase = 0; phase < 2; ++phase) {
        ASSERT_EQ(change_in_child(p, N, phase), 0);
        if (phase == 0) { EXPECT_GT(u32(read_file(p), 4), count_before) << "the child split nodes"; }
        for (int v = 0; v < 2 * N; ++v) {
            const bool there = phase == 0 || v % 10 != 0;
            long r = ndx::seek(f, num(v), found);
            EXPECT_EQ(found, there) << v;
            if (there) { EXPECT_EQ(r, v + 1) << v; }
        }
    }
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * N - N / 5));
    expect_sound(f);
}

TEST_F(SharedBlocks, ARawRewriteInPlaceWithoutLocksIsSeen) {
    // Two trees of the same shape (same root and block count), one of keys
    // A..., the other of keys B... . The second is written over the first in
    // place, without locks, as a tool that ignores them would, and keeping
    // no change count: the blocks kept of the first must not be used for
    // the second once the snapshot time has passed, and before that the
    // handle still sees the first tree whole.
    std::vector<Pair> a, b;
    same_shape_keys(a, b);
    const std::string p = path("A.NDX"), q = path("B.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(6), false, a), 0);
    ASSERT_EQ(ndx::create(q, char_expr(6), false, b), 0);
    const std::string other = read_file(q);
    ASSERT_EQ(other.size(), read_file(p).size());
    ASSERT_EQ(other.substr(0, 8), read_file(p).substr(0, 8)) << "same root and count";

    use_test_clock();
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    bool found = false;
    for (uint32_t i = 0; i < 2000; i += 7) ASSERT_EQ(ndx::seek(f, pad("A" + std::to_string(10000 + i), 6), found), i + 1);
    ASSERT_GT(f.interior.used, 0u);
    raw_write(p, 0, other, 978307200);   // 2001-01-01
    for (uint32_t i = 0; i < 2000; i += 7) {
        EXPECT_EQ(ndx::seek(f, pad("A" + std::to_string(10000 + i), 6), found), i + 1) << i;
        EXPECT_TRUE(found) << i;
    }
    pass_snapshot_time();
    for (uint32_t i = 0; i < 2000; i += 7) {
        EXPECT_EQ(ndx::seek(f, pad("B" + std::to_string(10000 + i), 6), found), i + 5001) << i;
        EXPECT_TRUE(found) << i;
    }
    ndx::seek(f, "A1", found);
    EXPECT_FALSE(found);
}

TEST_F(SharedBlocks, OwnChangesKeepTheInteriorBlocks) {
    // The handle's own inserts (with splits) and removes leave its kept
    // interior blocks in use and right; another handle's change drops them.
    const std::string p = path("O.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(100), false, {}), 0);   // four keys a node: splits often
    ndx::File f, g;
    ASSERT_EQ(ndx::open(f, p), 0);
    ASSERT_EQ(ndx::open(g, p), 0);
    Model model{PairLess{0}};
    std::mt19937 rng(3);
    bool found = false;
    uint32_t generation = 0;
    for (uint32_t r = 1; r <= 400; ++r) {
        std::string k = pad("k" + std::to_string(rng() % 1000), 100);
        ASSERT_EQ(ndx::insert(f, k, r), 0);
        model.insert({k, r});
        if (r % 5 == 0) {
            const Pair& gone = *model.begin();
            ASSERT_EQ(ndx::remove(f, gone.first, gone.second), 0);
            model.erase(model.begin());
        }
        ASSERT_TRUE(f.interior.valid);
        // Its own changes never make the handle forget its interior blocks.
        if (r == 1) generation = f.interior.generation;
        ASSERT_EQ(f.interior.generation, generation) << r;
        if (r > 100) { ASSERT_GT(f.interior.used, 0u) << r; }
    }
    for (const Pair& e : model) {
        ndx::seek(f, e.first, found);
        EXPECT_TRUE(found);
    }
    ASSERT_EQ(ndx::insert(g, pad("zzz", 100), 999), 0);
    EXPECT_EQ(ndx::seek(f, "zzz", found), 999);
    EXPECT_NE(f.interior.generation, generation) << "another handle's change went unnoticed";
    EXPECT_TRUE(found);
    std::vector<Pair> all;
    model.insert({pad("zzz", 100), 999});
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, model_list(model));
    expect_sound(f);
}

TEST_F(SharedBlocks, DamagedBlocksAreCorruptNotFollowed) {
    // K = 100: four keys a node, a tree four levels deep. Each damage is
    // made in the root or in the first leaf, after the handle has kept the
    // interior blocks, and again for a handle in held mode.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 200; ++r) in.emplace_back(pad("k" + std::to_string(1000 + r), 100), r);
    const std::string p = path("D.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(100), false, in), 0);
    const std::string good = read_file(p);
    const uint32_t root = u32(good, 0), count = u32(good, 4);
    // The first leaf: down the first children from the root.
    uint32_t leaf = root;
    while (u32(good, size_t(leaf) * 512 + 4) != 0) leaf = u32(good, size_t(leaf) * 512 + 4);
    const int G = 108;
    struct Damage { const char* what; uint32_t block; size_t at; std::string bytes; };
    const Damage cases[] = {
        {"interior count past the block", root, 0, le32(5)},
        {"interior count far past the block", root, 0, le32(0xFFFF)},
        {"interior first child 0 (read as a leaf of record 0)", root, 4, le32(0)},
        {"interior trailing child 0", root, 4 + size_t(u32(good, size_t(root) * 512)) * G, le32(0)},
        {"interior child past the block count", root, 4, le32(count)},
        {"interior child far out", root, 4, le32(0xFFFFFFF0)},
        {"leaf count past the block", leaf, 0, le32(5)},
        {"leaf record 0", leaf, 8, le32(0)},
    };
    time_t stamp = 1000000000;
    use_test_clock();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        for (int held = 0; held < 2; ++held) {
            raw_write(p, 0, good, ++stamp);
            ndx::File f;
            ASSERT_EQ(ndx::open(f, p), 0);
            bool found = false;
            ASSERT_EQ(ndx::seek(f, in[0].first, found), 1);   // keeps the interior blocks
            raw_write(p, off_t(d.block) * 512 + off_t(d.at), d.bytes, ++stamp);
            pass_snapshot_time();
            if (held) { ASSERT_EQ(ndx::hold(f), 0); }
            EXPECT_EQ(ndx::first(f), ndx::NDX_E_CORRUPT);
            EXPECT_EQ(ndx::seek(f, in[0].first, found), ndx::NDX_E_CORRUPT);
            EXPECT_EQ(ndx::insert(f, in[0].first, 500), ndx::NDX_E_CORRUPT);
            EXPECT_EQ(ndx::remove(f, in[1].first, 2), ndx::NDX_E_CORRUPT);
            std::string problem;
            EXPECT_EQ(ndx::check(f, problem), ndx::NDX_E_CORRUPT);
            EXPECT_EQ(ndx::let_go(f), 0);
        }
    }
}

class HeldBlocks : public IndexTest {};

TEST_F(HeldBlocks, TheCacheStaysWithinItsBoundAndWritesBackSafely) {
    // 3000 keys of 10 bytes (about 130 blocks) held in a cache of 16: random
    // inserts and removes, with a second handle in shared mode looking at
    // the file meanwhile. The bound holds at every step, what the file
    // shows is always a sound tree, and some changes reach it before the
    // end (written back to make room), all of them at let_go.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 3000; ++r) in.emplace_back(pad(std::to_string(r * 7919 % 100000), 10), r);
    const std::string p = path("H.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(10), false, in), 0);
    Model model{PairLess{0}};
    for (const Pair& e : in) model.insert(e);
    ndx::settings().cache_blocks = 16;
    ndx::cache_use() = ndx::CacheUse{};
    ndx::File f, look;
    ASSERT_EQ(ndx::open(f, p), 0);
    ASSERT_EQ(ndx::open(look, p), 0);
    ASSERT_EQ(ndx::hold(f), 0);
    std::mt19937 rng(9);
    for (int i = 0; i < 1500; ++i) {
        uint32_t rec = 3001 + static_cast<uint32_t>(i);
        std::string k = pad(std::to_string(rng() % 100000), 10);
        ASSERT_EQ(ndx::insert(f, k, rec), 0);
        model.insert({k, rec});
        if (i % 4 == 0) {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            ASSERT_EQ(ndx::remove(f, it->first, it->second), 0);
            model.erase(it);
        }
        ASSERT_LE(f.held.cached, 16u) << i;
        if (i % 300 == 0) expect_sound(look);
    }
    EXPECT_LE(ndx::cache_use().peak, 16u);
    std::vector<Pair> all, seen;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, model_list(model));
    EXPECT_LE(f.held.cached, 16u);
    ASSERT_EQ(ndx::entries(look, seen), 0);
    EXPECT_GT(seen.size(), in.size()) << "no change was written back to make room";
    expect_sound(look);
    ASSERT_EQ(ndx::let_go(f), 0);
    EXPECT_EQ(ndx::cache_use().blocks, 0u);
    ASSERT_EQ(ndx::entries(look, seen), 0);
    EXPECT_EQ(seen, model_list(model));
    expect_sound(look);
}

TEST_F(HeldBlocks, AWriteBackWithCleanBlocksBetweenChangedOnesLeavesTheStepByStepBytes) {
    // Every block read into the cache first (a walk), then changes in
    // leaves a few blocks apart, so that the write-back finds clean cached
    // blocks between changed ones (and blocks not cached, after a search
    // that forgot some); the file after let_go is byte for byte the one the
    // same changes made step by step.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 4000; ++r) in.emplace_back(pad("K" + std::to_string(100000 + r), 10), r);
    std::vector<Pair> adds;
    for (uint32_t r = 1; r <= 4000; r += 97) adds.emplace_back(pad("K" + std::to_string(100000 + r), 10), 5000 + r);
    for (size_t cache : {size_t(0), size_t(120)}) {
        SCOPED_TRACE(cache ? "a cache of " + std::to_string(cache) + " blocks" : std::string("the default cache"));
        std::string files[2];
        for (int held = 0; held < 2; ++held) {
            const std::string p = path(held ? "H.NDX" : "S.NDX");
            ASSERT_EQ(ndx::create(p, char_expr(10), false, in), 0);
            ndx::settings_reset();
            if (cache) ndx::settings().cache_blocks = cache;
            ndx::File f;
            ASSERT_EQ(ndx::open(f, p), 0);
            if (held) {
                ASSERT_EQ(ndx::hold(f), 0);
                std::vector<Pair> all;
                ASSERT_EQ(ndx::entries(f, all), 0);
            }
            for (const Pair& e : adds) ASSERT_EQ(ndx::insert(f, e.first, e.second), 0);
            if (held) {
                ASSERT_EQ(ndx::let_go(f), 0);
            }
            ndx::close(f);
            files[held] = read_file(p);
        }
        ASSERT_FALSE(files[0].empty());
        EXPECT_EQ(files[0], files[1]) << "held mode wrote other bytes than the step-by-step changes";
    }
}

TEST_F(HeldBlocks, RepeatedSearchesKeepTheirBlocks) {
    // Blocks in use are the ones kept: searching the same few keys again
    // and again after a full walk reads nothing new once they are cached.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 3000; ++r) in.emplace_back(pad(std::to_string(100000 + r), 10), r);
    const std::string p = path("R.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(10), false, in), 0);
    ndx::settings().cache_blocks = 20;
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    ASSERT_EQ(ndx::hold(f), 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    ASSERT_EQ(all.size(), in.size());
    bool found = false;
    for (int round = 0; round < 3; ++round)
        for (uint32_t r : {5u, 1500u, 2999u}) ASSERT_EQ(ndx::seek(f, pad(std::to_string(100000 + r), 10), found), r);
    // Remove the file's bytes under the cache: the blocks still in use are
    // answered from memory, which a held file may rely on.
    const std::string saved = read_file(p);
    raw_write(p, 512, std::string(saved.size() - 512, '\0'), 978307200);
    for (uint32_t r : {5u, 1500u, 2999u}) EXPECT_EQ(ndx::seek(f, pad(std::to_string(100000 + r), 10), found), r);
    EXPECT_LE(f.held.cached, 20u);
    raw_write(p, 0, saved, 978307200);
    EXPECT_EQ(ndx::let_go(f), 0);
}

TEST_F(HeldBlocks, AWalkFollowsTheHandlesOwnChanges) {
    // Forward and back through the index in held mode while the same handle
    // inserts next to the walk (in its leaf, and enough to split it) and
    // removes the entries just ahead: every step gives the pair that follows
    // (or precedes) the current one in the index as it is then.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 600; ++r) in.emplace_back(pad(std::to_string(10000 + 2 * r), 10), r);
    const std::string p = path("W.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(10), false, in), 0);
    Model model{PairLess{0}};
    for (const Pair& e : in) model.insert(e);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    ASSERT_EQ(ndx::hold(f), 0);
    std::mt19937 rng(5);
    uint32_t rec = 1000;
    long got = ndx::first(f);
    Pair at = *model.begin();
    ASSERT_EQ(got, long(at.second));
    for (int step = 0; step < 2000; ++step) {
        const int what = static_cast<int>(rng() % 6);
        if (what == 0) {   // a key just after the current one
            const Pair e{pad(at.first.substr(0, 5) + "1" + std::to_string(rng() % 10), 10), ++rec};
            ASSERT_EQ(ndx::insert(f, e.first, e.second), 0);
            model.insert(e);
        } else if (what == 1) {   // many at once: the leaf splits
            for (int k = 0; k < 30; ++k) {
                const Pair e{pad(at.first.substr(0, 5) + "0" + std::to_string(k), 10), ++rec};
                ASSERT_EQ(ndx::insert(f, e.first, e.second), 0);
                model.insert(e);
            }
        } else if (what == 2) {   // the entry ahead goes
            auto ahead = model.upper_bound(at);
            if (ahead != model.end()) {
                ASSERT_EQ(ndx::remove(f, ahead->first, ahead->second), 0);
                model.erase(ahead);
            }
        }
        const bool back = rng() % 3 == 0;
        got = back ? ndx::prev(f) : ndx::next(f);
        auto want = model.upper_bound(at);
        if (back) {
            want = model.lower_bound(at);
            want = want == model.begin() ? model.end() : std::prev(want);
        }
        if (want == model.end()) {
            ASSERT_EQ(got, 0) << step;
            got = back ? ndx::first(f) : ndx::last(f);
            at = back ? *model.begin() : *model.rbegin();
            ASSERT_EQ(got, long(at.second)) << step;
            continue;
        }
        ASSERT_EQ(got, long(want->second)) << step;
        ASSERT_EQ(f.cur_key, want->first) << step;
        at = *want;
    }
    ASSERT_EQ(ndx::let_go(f), 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, model_list(model));
    expect_sound(f);
}

// Blocks a held file keeps after let_go for its next hold: used again only
// while the file is the version let_go left.
class KeptBlocks : public IndexTest {};

TEST_F(KeptBlocks, AnUnchangedFileIsReadOnceOverManyHolds) {
    // A caller that takes and releases its lock again and again (one hold
    // and let_go per round) finds the blocks of the round before still
    // cached; its own changes in a round are part of the version kept.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 3000; ++r) in.emplace_back(pad(std::to_string(100000 + r), 10), r);
    const std::string p = path("K.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(10), false, in), 0);
    Model model{PairLess{0}};
    for (const Pair& e : in) model.insert(e);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    bool found = false;
    for (uint32_t round = 0; round < 5; ++round) {
        ASSERT_EQ(ndx::hold(f), 0);
        if (round > 0) { EXPECT_GT(f.held.cached, 0u) << "the blocks of the round before were forgotten"; }
        EXPECT_EQ(ndx::cache_use().kept, 0u) << "held blocks counted as kept";
        for (uint32_t r = 1; r <= 3000; r += 97) ASSERT_EQ(ndx::seek(f, pad(std::to_string(100000 + r), 10), found), r);
        const std::string k = pad(std::to_string(200000 + round), 10);
        ASSERT_EQ(ndx::insert(f, k, 4000 + round), 0);
        model.insert({k, 4000 + round});
        const size_t cached = f.held.cached;
        ASSERT_EQ(ndx::let_go(f), 0);
        EXPECT_EQ(ndx::cache_use().blocks, 0u);
        EXPECT_EQ(ndx::cache_use().kept, cached) << round;
    }
    ASSERT_EQ(ndx::hold(f), 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, model_list(model));
    ASSERT_EQ(ndx::let_go(f), 0);
    ndx::File look;
    ASSERT_EQ(ndx::open(look, p), 0);
    ASSERT_EQ(ndx::entries(look, all), 0);
    EXPECT_EQ(all, model_list(model));
    expect_sound(look);
    ndx::close(f);
    EXPECT_EQ(ndx::cache_use().kept, 0u) << "a closed file still counts its kept blocks";
}

TEST_F(KeptBlocks, AnotherProcessesChangesBetweenHoldsAreSeen) {
    // Between two holds another process inserts (splitting nodes up to the
    // root) and then removes (changing leaves in place, the block count
    // staying): the held handle must see exactly what is there, never a
    // tree of kept blocks of the version before mixed with new ones.
    const int N = 2000;
    std::vector<Pair> in;
    Model model{PairLess{1}};
    for (int i = 0; i < N; ++i) in.emplace_back(num(2 * i), static_cast<uint32_t>(2 * i + 1));
    for (const Pair& e : in) model.insert(e);
    const std::string p = path("C.NDX");
    ASSERT_EQ(ndx::create(p, num_expr(), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    for (int phase = 0; phase < 2; ++phase) {
        ASSERT_EQ(ndx::hold(f), 0);
        std::vector<Pair> all;
        ASSERT_EQ(ndx::entries(f, all), 0);   // every block cached
        ASSERT_EQ(all, model_list(model));
        ASSERT_EQ(ndx::let_go(f), 0);
        ASSERT_GT(ndx::cache_use().kept, 0u);
        const uint32_t count_before = u32(read_file(p), 4);
        ASSERT_EQ(change_in_child(p, N, phase), 0);
        for (int v = 0; v < 2 * N; ++v) {
            if (phase == 0 && v % 2 == 1) model.insert({num(v), static_cast<uint32_t>(v + 1)});
            if (phase == 1 && v % 10 == 0) model.erase({num(v), static_cast<uint32_t>(v + 1)});
        }
        if (phase == 0) { EXPECT_GT(u32(read_file(p), 4), count_before) << "the child split nodes"; }
        if (phase == 1) { EXPECT_EQ(u32(read_file(p), 4), count_before) << "the child only changed leaves"; }
        ASSERT_EQ(ndx::hold(f), 0);
        bool found = false;
        for (int v = 0; v < 2 * N; ++v) {
            const bool there = model.count({num(v), static_cast<uint32_t>(v + 1)}) > 0;
            const long r = ndx::seek(f, num(v), found);
            EXPECT_EQ(found, there) << phase << " " << v;
            if (there) { EXPECT_EQ(r, v + 1) << phase << " " << v; }
        }
        ASSERT_EQ(ndx::entries(f, all), 0);
        EXPECT_EQ(all, model_list(model)) << phase;
        // Its own change after the other's goes on the file whole.
        ASSERT_EQ(ndx::insert(f, num(9000 + phase), 9000 + phase), 0);
        model.insert({num(9000 + phase), 9000 + phase});
        ASSERT_EQ(ndx::let_go(f), 0);
    }
    ndx::File look;
    ASSERT_EQ(ndx::open(look, p), 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(look, all), 0);
    EXPECT_EQ(all, model_list(model));
    expect_sound(look);
}

TEST_F(KeptBlocks, ARewriteWithoutCountOrReplacementIsSeen) {
    // Two trees of the same shape (same root and block count): the second
    // written over the first in place, without locks and keeping no change
    // count (only the file times tell), or put in its place by a rebuild
    // (a new file under the name). Either way the next hold reads the file
    // that is there.
    std::vector<Pair> a, b;
    same_shape_keys(a, b);
    const std::string p = path("A.NDX"), q = path("B.NDX");
    ASSERT_EQ(ndx::create(q, char_expr(6), false, b), 0);
    const std::string other = read_file(q);
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "rewritten in place" : "replaced");
        ASSERT_EQ(ndx::create(p, char_expr(6), false, a), 0);
        ASSERT_EQ(read_file(p).substr(0, 8), other.substr(0, 8)) << "same root and count";
        ndx::File f;
        ASSERT_EQ(ndx::open(f, p), 0);
        ASSERT_EQ(ndx::hold(f), 0);
        std::vector<Pair> all;
        ASSERT_EQ(ndx::entries(f, all), 0);
        ASSERT_EQ(all, a);
        ASSERT_EQ(ndx::let_go(f), 0);
        ASSERT_GT(f.held.cached, 0u);
        if (how == 0) raw_write(p, 0, other, 978307200);   // 2001-01-01
        else ASSERT_EQ(ndx::create(p, char_expr(6), false, b), 0);
        ASSERT_EQ(ndx::hold(f), 0);
        ASSERT_EQ(ndx::entries(f, all), 0);
        EXPECT_EQ(all, b);
        bool found = false;
        EXPECT_EQ(ndx::seek(f, pad("B10007", 6), found), 5008);
        EXPECT_TRUE(found);
        ndx::seek(f, "A1", found);
        EXPECT_FALSE(found);
        ASSERT_EQ(ndx::let_go(f), 0);
    }
}

TEST_F(KeptBlocks, WhatIsKeptStaysWithinTheBounds) {
    // About 130 blocks of keys. Kept blocks per file: 100 keeps the ones
    // used last of a full walk; 50 gives back the memory of the walk's
    // slots (more than twice the bound). The cache's bound covers what
    // every file keeps: a second file that would pass it keeps nothing.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 3000; ++r) in.emplace_back(pad(std::to_string(100000 + r), 10), r);
    const std::string p = path("B.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(10), false, in), 0);
    auto walk_held = [&](ndx::File& f) {
        ASSERT_EQ(ndx::hold(f), 0);
        std::vector<Pair> all;
        ASSERT_EQ(ndx::entries(f, all), 0);
        ASSERT_EQ(all, in);
        ASSERT_EQ(ndx::let_go(f), 0);
    };
    {
        ndx::settings().kept_blocks = 100;
        ndx::File f;
        ASSERT_EQ(ndx::open(f, p), 0);
        walk_held(f);
        ASSERT_GT(f.held.slots.size(), 100u);
        EXPECT_LE(f.held.cached, 100u);
        EXPECT_GT(f.held.cached, 50u);
        EXPECT_EQ(ndx::cache_use().kept, f.held.cached);
        walk_held(f);   // right with a part of the blocks kept
    }
    EXPECT_EQ(ndx::cache_use().kept, 0u);
    {
        ndx::settings().kept_blocks = 50;
        ndx::File f;
        ASSERT_EQ(ndx::open(f, p), 0);
        walk_held(f);
        EXPECT_EQ(f.held.cached, 0u);
        EXPECT_TRUE(f.held.slots.empty()) << "the slots' memory was kept";
        EXPECT_EQ(ndx::cache_use().kept, 0u);
    }
    {
        ndx::settings() = ndx::Settings{};
        ndx::settings().cache_blocks = 16;
        ndx::File f, g;
        ASSERT_EQ(ndx::open(f, p), 0);
        ASSERT_EQ(ndx::open(g, p), 0);
        walk_held(f);
        EXPECT_EQ(ndx::cache_use().kept, 16u);
        walk_held(g);
        EXPECT_EQ(g.held.cached, 0u) << "past the cache's bound";
        EXPECT_EQ(ndx::cache_use().kept, 16u);
    }
}

}  // namespace
