// Shared mode's snapshots: a reader keeps the blocks of one version of an
// index file and uses them without locking for the snapshot time after it
// validated them. It must never combine blocks of two versions while
// another process splits nodes and changes leaves, must see another
// process's change once the snapshot time has passed (at its next step),
// and the kit's writers must keep the change count that tells versions
// apart.
#include "ndx_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ndxtest;

class Snapshot : public IndexTest {};

TEST_F(Snapshot, ReadersNeverCombineTwoVersions) {
    // The even numbers stay in the index throughout; a child adds and takes
    // out odd numbers in a scrambled order (splitting nodes up to the root,
    // and changing leaves in place) while this process seeks the even
    // numbers and walks the whole index both ways. A tree put together
    // from blocks of two versions loses entries that both versions hold.
    // K = 100: four keys a node, so that nearly every insert splits.
    const int N = 600;
    auto key = [](int v) {
        char text[16];
        std::snprintf(text, sizeof text, "%06d", v);
        return pad(text, 100);
    };
    std::vector<Pair> in;
    for (int i = 0; i < N; ++i) in.emplace_back(key(2 * i), static_cast<uint32_t>(2 * i + 1));
    const std::string p = path("V.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(100), false, in), 0);
    // Short waits for a busy lock, so that both sides get on; and this
    // side's clock moves a millisecond a round: most calls run unlocked on
    // the kept blocks, and a block not kept validates under the lock.
    ndx::settings().wait_first_us = 20;
    ndx::settings().wait_max_us = 200;
    use_test_clock();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(2);
        ndx::File w;
        if (ndx::open(w, p) != 0) ::_exit(3);
        std::vector<int> odd;
        for (int i = 0; i < N; ++i) odd.push_back(2 * i + 1);
        std::mt19937 rng(5);
        for (int round = 0; round < 20; ++round) {
            std::shuffle(odd.begin(), odd.end(), rng);
            for (int v : odd)
                if (ndx::insert(w, key(v), static_cast<uint32_t>(v + 1)) != 0) ::_exit(4);
            std::shuffle(odd.begin(), odd.end(), rng);
            for (int v : odd)
                if (ndx::remove(w, key(v), static_cast<uint32_t>(v + 1)) != 0) ::_exit(5);
        }
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    ::close(go[0]);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);
    std::mt19937 rng(9);
    int walks = 0, seeks = 0;
    bool bad = false;
    int status = 0;
    while (!bad && ::waitpid(pid, &status, WNOHANG) == 0) {
        test_clock_now += 1000000;
        for (int i = 0; i < 200 && !bad; ++i, ++seeks) {
            const int v = 2 * static_cast<int>(rng() % N);
            bool found = false;
            const long r = ndx::seek(f, key(v), found);
            if (!found || r != v + 1) {
                ADD_FAILURE() << "seek of " << v << " gave " << r << (found ? "" : " (not found)");
                bad = true;
            }
        }
        // A walk forward and one back: every even number, in order.
        for (int way = 0; way < 2 && !bad; ++way, ++walks) {
            std::vector<Pair> got = way == 0 ? walk_forward(f) : walk_backward(f);
            if (way == 1) std::reverse(got.begin(), got.end());
            int want = 0;
            int last = -1;
            for (const Pair& e : got) {
                const int v = std::atoi(e.first.c_str());
                if (v <= last) {
                    ADD_FAILURE() << "walk " << way << ": " << v << " after " << last;
                    bad = true;
                    break;
                }
                last = v;
                if (v == want) want += 2;
            }
            if (!bad && want != 2 * N) {
                ADD_FAILURE() << "walk " << way << " missed " << want;
                bad = true;
            }
        }
    }
    if (bad) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    EXPECT_GT(walks, 0);
    EXPECT_GT(seeks, 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, in);
    expect_sound(f);
}

TEST_F(Snapshot, AnotherProcessesChangeIsSeenOnceTheSnapshotTimeHasPassed) {
    // With a clock that stands still, a change by another process is not
    // looked for while the kept blocks serve the steps; once the snapshot
    // time has passed, the next step finds it. Seeks and a walk alike.
    use_test_clock();
    std::vector<Pair> in;
    for (uint32_t i = 0; i < 500; ++i) in.emplace_back(pad("k" + std::to_string(1000 + 2 * i), 8), i + 1);
    const std::string p = path("T.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(8), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    bool found = false;
    const std::string added = pad("k1001", 8);   // between the first two keys
    EXPECT_EQ(ndx::seek(f, added, found), 2);
    EXPECT_FALSE(found);
    ASSERT_EQ(ndx::first(f), 1);
    pid_t pid = ::fork();
    if (pid == 0) {
        ndx::File w;
        if (ndx::open(w, p) != 0) ::_exit(2);
        ::_exit(ndx::insert(w, added, 900) == 0 ? 0 : 3);
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(wait_child(pid), 0);
    // Within the snapshot time: the version kept, whole.
    EXPECT_EQ(ndx::seek(f, added, found), 2);
    EXPECT_FALSE(found);
    ASSERT_EQ(ndx::first(f), 1);
    EXPECT_EQ(ndx::next(f), 2);
    // Past it: the next step sees the change.
    pass_snapshot_time();
    EXPECT_EQ(ndx::seek(f, added, found), 900);
    EXPECT_TRUE(found);
    ASSERT_EQ(ndx::first(f), 1);
    pass_snapshot_time();
    ASSERT_EQ(ndx::first(f), 1);
    pid = ::fork();
    if (pid == 0) {
        ndx::File w;
        if (ndx::open(w, p) != 0) ::_exit(2);
        ::_exit(ndx::remove(w, added, 900) == 0 ? 0 : 3);
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(wait_child(pid), 0);
    pass_snapshot_time();
    EXPECT_EQ(ndx::next(f), 2) << "the walk's next step sees the entry gone";
    // A change through another handle of this process is seen at once.
    ndx::File g;
    ASSERT_EQ(ndx::open(g, p), 0);
    ASSERT_EQ(ndx::insert(g, added, 901), 0);
    EXPECT_EQ(ndx::seek(f, added, found), 901);
    EXPECT_TRUE(found);
}

TEST_F(Snapshot, EveryChangeAddsOneToTheChangeCount) {
    // Step by step and held alike, whatever the change does to the tree
    // (a leaf edited in place, a split, a new root); changes that change
    // nothing add nothing.
    for (int held = 0; held < 2; ++held) {
        const std::string p = path(held ? "H.NDX" : "S.NDX");
        ASSERT_EQ(ndx::create(p, char_expr(100), false, {}), 0);
        EXPECT_EQ(u32(read_file(p), 8), 0u);
        ndx::File f;
        ASSERT_EQ(ndx::open(f, p), 0);
        if (held) { ASSERT_EQ(ndx::hold(f), 0); }
        for (uint32_t r = 1; r <= 30; ++r) ASSERT_EQ(ndx::insert(f, pad("k" + std::to_string(r % 7), 100), r), 0);
        ASSERT_EQ(ndx::insert(f, pad("k1", 100), 1), 0);   // there already
        ASSERT_EQ(ndx::remove(f, pad("k1", 100), 1), 0);
        ASSERT_EQ(ndx::remove(f, pad("k1", 100), 1), 1);   // gone already
        if (held) { ASSERT_EQ(ndx::let_go(f), 0); }
        EXPECT_EQ(u32(read_file(p), 8), 31u) << (held ? "held" : "step by step");
        expect_sound(f);
    }
}

}  // namespace
