// Sharing an index: walks that go on correctly while another handle or
// another process changes the tree, the lock byte and its time-out, and no
// lock left behind by any call.
#include "ndx_fixture.h"

#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ndxtest;

// A lock on the index's lock byte taken through a separate open of the
// file, as another program would.
struct Holder {
    int fd = -1;
    explicit Holder(const std::string& p) { fd = ::open(p.c_str(), O_RDWR); }
    ~Holder() {
        if (fd >= 0) ::close(fd);
    }
    bool lock(short type, off_t at = 1000000000) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = at;
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    }
};

class Share : public IndexTest {};

TEST_F(Share, WalkGoesOnWhileAnotherHandleChangesTheTree) {
    // K = 100: four keys a node, so the changes split the walker's leaf and
    // its parents again and again, and remove the very entry it stands on.
    ASSERT_EQ(ndx::create(path("W.NDX"), char_expr(100), false, {}), 0);
    ndx::File walker, other;
    ASSERT_EQ(ndx::open(walker, path("W.NDX")), 0);
    ASSERT_EQ(ndx::open(other, path("W.NDX")), 0);
    Model model{PairLess{0}};
    std::mt19937 rng(5);
    for (uint32_t r = 1; r <= 40; ++r) {
        std::string k = pad("k" + std::to_string(100 + rng() % 60), 100);
        ASSERT_EQ(ndx::insert(other, k, r), 0);
        model.insert({k, r});
    }
    long r = ndx::first(walker);
    ASSERT_EQ(r, static_cast<long>(model.begin()->second));
    Pair at = *model.begin();
    uint32_t next_rec = 41;
    int steps = 0;
    while (steps < 2000) {
        // Some changes by the other handle: inserts around the walker's
        // key, now and then removing the walker's own entry or its neighbour.
        for (int i = 0; i < 3; ++i) {
            int roll = static_cast<int>(rng() % 10);
            if (roll < 6 || model.size() < 3) {
                std::string k = pad("k" + std::to_string(100 + rng() % 60), 100);
                ASSERT_EQ(ndx::insert(other, k, next_rec), 0);
                model.insert({k, next_rec++});
            } else {
                auto it = model.lower_bound(at);
                if (roll == 9 && it != model.end()) ++it;
                if (it == model.end()) continue;
                ASSERT_EQ(ndx::remove(other, it->first, it->second), 0);
                model.erase(it);
            }
        }
        bool forward = rng() % 4 != 0;
        if (forward) {
            auto want = model.upper_bound(at);
            r = ndx::next(walker);
            if (want == model.end()) {
                ASSERT_EQ(r, 0) << "step " << steps;
                r = ndx::last(walker);
                at = *model.rbegin();
                ASSERT_EQ(r, static_cast<long>(at.second));
            } else {
                ASSERT_EQ(r, static_cast<long>(want->second)) << "step " << steps;
                ASSERT_EQ(walker.cur_key, want->first);
                at = *want;
            }
        } else {
            auto want = model.lower_bound(at);
            r = ndx::prev(walker);
            if (want == model.begin()) {
                ASSERT_EQ(r, 0) << "step " << steps;
                r = ndx::first(walker);
                at = *model.begin();
                ASSERT_EQ(r, static_cast<long>(at.second));
            } else {
                --want;
                ASSERT_EQ(r, static_cast<long>(want->second)) << "step " << steps;
                at = *want;
            }
        }
        ++steps;
    }
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(walker, all), 0);
    EXPECT_EQ(all, model_list(model));
    expect_sound(walker);
}

// Runs fn in a child process; the child opens its own handles (a File must
// not be carried across fork: the child would share its lock owner).
template <typename Fn>
pid_t spawn(Fn fn) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = fn();
        } catch (...) {
        }
        ::_exit(code);
    }
    return pid;
}

class ShareAcrossProcesses : public IndexTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShareAcrossProcesses, WalkContinuesWhileAChildInserts) {
    plat::lock_state().classic = GetParam();
    const int N = 1500;
    // Even numbers in the index; the child adds every odd one, in random
    // order, telling the parent after each insert.
    std::vector<Pair> in;
    for (int i = 0; i < N; ++i) in.emplace_back(num(2 * i), static_cast<uint32_t>(2 * i + 1));
    ASSERT_EQ(ndx::create(path("P.NDX"), num_expr(), false, in), 0);
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const std::string p = path("P.NDX");
    pid_t pid = spawn([&]() {
        ::close(pipefd[0]);
        ndx::File f;
        if (ndx::open(f, p) != 0) return 2;
        std::vector<int> odd;
        for (int i = 0; i < N; ++i) odd.push_back(2 * i + 1);
        std::mt19937 rng(11);
        std::shuffle(odd.begin(), odd.end(), rng);
        for (int v : odd) {
            if (ndx::insert(f, num(v), static_cast<uint32_t>(v + 1)) != 0) return 3;
            char c = 'x';
            if (::write(pipefd[1], &c, 1) != 1) return 4;
        }
        ::close(pipefd[1]);
        return 0;
    });
    ASSERT_GT(pid, 0);
    ::close(pipefd[1]);

    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    std::vector<double> seen;
    long r = ndx::first(f);
    bool child_done = false;
    while (r > 0) {
        seen.push_back(key_value(f.cur_key));
        EXPECT_EQ(r, static_cast<long>(seen.back()) + 1) << "record and key belong together";
        // Lockstep: one of the child's inserts between two steps of the walk.
        char c;
        if (!child_done && ::read(pipefd[0], &c, 1) != 1) child_done = true;
        r = ndx::next(f);
    }
    ASSERT_EQ(r, 0);
    ::close(pipefd[0]);
    ASSERT_EQ(wait_child(pid), 0);
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]) << "the walk went back or repeated";
    // Every even key was there all along and must have been met.
    size_t evens = 0;
    for (double v : seen)
        if (static_cast<long>(v) % 2 == 0) ++evens;
    EXPECT_EQ(evens, static_cast<size_t>(N));
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * N));
    expect_sound(f);
}

TEST_P(ShareAcrossProcesses, BackwardWalkWhileAChildRemovesAndInserts) {
    plat::lock_state().classic = GetParam();
    const int N = 1200;
    std::vector<Pair> in;
    for (int i = 0; i < 2 * N; ++i) in.emplace_back(pad("K" + std::to_string(10000 + i), 12), static_cast<uint32_t>(i + 1));
    ASSERT_EQ(ndx::create(path("Q.NDX"), char_expr(12), false, in), 0);
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const std::string p = path("Q.NDX");
    // The child removes the odd-numbered keys and adds new ones between the
    // even ones ("K10002a"); the even keys stay.
    pid_t pid = spawn([&]() {
        ::close(pipefd[0]);
        ndx::File f;
        if (ndx::open(f, p) != 0) return 2;
        std::mt19937 rng(3);
        std::vector<int> odd;
        for (int i = 1; i < 2 * N; i += 2) odd.push_back(i);
        std::shuffle(odd.begin(), odd.end(), rng);
        for (int i : odd) {
            if (ndx::remove(f, pad("K" + std::to_string(10000 + i), 12), static_cast<uint32_t>(i + 1)) != 0) return 3;
            if (ndx::insert(f, pad("K" + std::to_string(10000 + i - 1) + "a", 12), static_cast<uint32_t>(100000 + i)) != 0)
                return 4;
            char c = 'x';
            if (::write(pipefd[1], &c, 1) != 1) return 5;
        }
        return 0;
    });
    ASSERT_GT(pid, 0);
    ::close(pipefd[1]);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    std::vector<std::string> seen;
    bool child_done = false;
    for (long r = ndx::last(f); r > 0; r = ndx::prev(f)) {
        seen.push_back(f.cur_key);
        char c;
        if (!child_done && ::read(pipefd[0], &c, 1) != 1) child_done = true;
    }
    ::close(pipefd[0]);
    ASSERT_EQ(wait_child(pid), 0);
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_GT(seen[i - 1], seen[i]) << "the walk went forward or repeated";
    size_t evens = 0;
    for (const std::string& k : seen) {
        int v = std::stoi(k.substr(1, 5));
        if (v % 2 == 0 && k[6] == ' ') ++evens;
    }
    EXPECT_EQ(evens, static_cast<size_t>(N));
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * N));
    expect_sound(f);
}

INSTANTIATE_TEST_SUITE_P(Locks, ShareAcrossProcesses, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "Classic" : "OpenFileDescription"); });

TEST_F(Share, BusyLockTimesOutAndNothingChanges) {
    ndx::settings().lock_attempts = 3;
    ndx::settings().wait_first_us = 100;
    ndx::settings().wait_max_us = 200;
    ASSERT_EQ(ndx::create(path("L.NDX"), char_expr(4), false, {{"AB", 1}}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("L.NDX")), 0);
    Holder other(path("L.NDX"));
    ASSERT_GE(other.fd, 0);
    bool found = false;

    // Another writer: nothing can be read or changed.
    ASSERT_TRUE(other.lock(F_WRLCK));
    EXPECT_EQ(ndx::seek(f, "AB", found), ndx::NDX_E_LOCKED);
    EXPECT_EQ(ndx::next(f), ndx::NDX_E_LOCKED);
    EXPECT_EQ(ndx::insert(f, "CD", 2), ndx::NDX_E_LOCKED);
    EXPECT_EQ(ndx::remove(f, "AB", 1), ndx::NDX_E_LOCKED);
    ndx::File g;
    EXPECT_EQ(ndx::open(g, path("L.NDX")), ndx::NDX_E_LOCKED);
    EXPECT_EQ(ndx::create(path("L.NDX"), char_expr(4), false, {}), ndx::NDX_E_LOCKED);

    // Another reader: reading goes on, changes wait.
    ASSERT_TRUE(other.lock(F_RDLCK));
    EXPECT_EQ(ndx::seek(f, "AB", found), 1);
    EXPECT_EQ(ndx::insert(f, "CD", 2), ndx::NDX_E_LOCKED);

    // A lock on another byte is none of the index's business.
    ASSERT_TRUE(other.lock(F_UNLCK));
    ASSERT_TRUE(other.lock(F_WRLCK, 1000000001));
    EXPECT_EQ(ndx::insert(f, "CD", 2), 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, (std::vector<Pair>{{"AB  ", 1}, {"CD  ", 2}}));
}

TEST_F(Share, BusyLockIsWaitedForWhileItIsReleasedSoon) {
    ASSERT_EQ(ndx::create(path("S.NDX"), char_expr(4), false, {{"AB", 1}}), 0);
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const std::string p = path("S.NDX");
    pid_t pid = spawn([&]() {
        Holder h(p);
        if (!h.lock(F_WRLCK)) return 2;
        char c = 'x';
        if (::write(pipefd[1], &c, 1) != 1) return 3;
        ::usleep(30000);
        return 0;   // the lock goes with the process
    });
    ASSERT_GT(pid, 0);
    char c;
    ASSERT_EQ(::read(pipefd[0], &c, 1), 1);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);   // retried until the child let go
    EXPECT_EQ(ndx::insert(f, "CD", 2), 0);
    EXPECT_EQ(wait_child(pid), 0);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
}

TEST_F(Share, NoCallLeavesTheLockHeld) {
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 50; ++r) in.emplace_back(pad(std::to_string(r), 4), r);
    ASSERT_EQ(ndx::create(path("N.NDX"), char_expr(4), true, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("N.NDX")), 0);
    Holder other(path("N.NDX"));
    auto free_now = [&]() {
        bool ok = other.lock(F_WRLCK);
        if (ok) other.lock(F_UNLCK);
        return ok;
    };
    EXPECT_TRUE(free_now());
    bool found;
    std::vector<Pair> all;
    std::string problem;
    struct Call { const char* name; std::function<long()> fn; } calls[] = {
        {"seek", [&] { return ndx::seek(f, "3", found); }},
        {"seek past end", [&] { return ndx::seek(f, "9999", found); }},
        {"first", [&] { return ndx::first(f); }},
        {"next", [&] { return ndx::next(f); }},
        {"last", [&] { return ndx::last(f); }},
        {"prev", [&] { return ndx::prev(f); }},
        {"locate", [&] { return ndx::locate(f, "7", 7); }},
        {"locate absent", [&] { return ndx::locate(f, "7", 8); }},
        {"has_key", [&] { return static_cast<long>(ndx::has_key(f, "8")); }},
        {"insert", [&] { return static_cast<long>(ndx::insert(f, "new", 99)); }},
        {"insert refused", [&] { return static_cast<long>(ndx::insert(f, "9", 98)); }},
        {"insert bad key", [&] { return static_cast<long>(ndx::insert(f, "toolong", 98)); }},
        {"remove", [&] { return static_cast<long>(ndx::remove(f, "new", 99)); }},
        {"remove absent", [&] { return static_cast<long>(ndx::remove(f, "new", 99)); }},
        {"entries", [&] { return static_cast<long>(ndx::entries(f, all)); }},
        {"check", [&] { return static_cast<long>(ndx::check(f, problem)); }},
        {"create", [&] { return static_cast<long>(ndx::create(path("N.NDX"), char_expr(4), true, in)); }},
    };
    for (auto& c : calls) {
        c.fn();
        EXPECT_TRUE(free_now()) << c.name << " left the index locked";
    }
}

}  // namespace

// A walk standing inside a leaf steps on from the leaf as last read only
// while that block reads the same: every change a child process makes to
// the leaf (or a rebuild of the whole file) between two steps is seen by
// the next step once the walker's snapshot time has passed.
TEST_F(Share, StepInsideALeafSeesAChildsChangeToThatLeaf) {
    struct Case {
        const char* name;
        std::function<int(ndx::File&)> change;   // run in the child
        int dir;                                  // the step after it
        long want;                                // record the step gives
    };
    const std::string p = path("L.NDX");
    auto key = [](int i) { return pad("k" + std::to_string(1000 + i), 10); };
    std::vector<Pair> base;
    for (int i = 0; i < 100; ++i) base.emplace_back(key(i), static_cast<uint32_t>(i + 1));
    const Case cases[] = {
        {"insert after the current entry", [&](ndx::File& f) { return ndx::insert(f, key(5), 200); }, 1, 200},
        {"remove the next entry", [&](ndx::File& f) { return ndx::remove(f, key(6), 7); }, 1, 8},
        {"insert before the current entry", [&](ndx::File& f) { return ndx::insert(f, key(4), 300); }, -1, 300},
        {"remove the current entry, forward", [&](ndx::File& f) { return ndx::remove(f, key(5), 6); }, 1, 7},
        {"remove the current entry, back", [&](ndx::File& f) { return ndx::remove(f, key(5), 6); }, -1, 5},
        {"rebuild with other records",
         [&](ndx::File&) {
             std::vector<Pair> moved;
             for (int i = 0; i < 100; ++i) moved.emplace_back(key(i), static_cast<uint32_t>(i + 1001));
             return ndx::create(p, char_expr(10), false, moved);
         },
         1, 1006},
    };
    use_test_clock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ndx::create(p, char_expr(10), false, base), 0);
        ndx::File walker;
        ASSERT_EQ(ndx::open(walker, p), 0);
        long r = ndx::first(walker);
        for (int i = 0; i < 5; ++i) r = ndx::next(walker);
        ASSERT_EQ(r, 6);   // on key(5), inside the first leaf (25 keys a leaf)
        pid_t pid = spawn([&]() {
            ndx::File f;
            if (ndx::open(f, p) != 0) return 2;
            return c.change(f) == 0 ? 0 : 3;
        });
        ASSERT_GT(pid, 0);
        ASSERT_EQ(wait_child(pid), 0);
        // Seen once the walker's snapshot time has passed.
        pass_snapshot_time();
        EXPECT_EQ(c.dir > 0 ? ndx::next(walker) : ndx::prev(walker), c.want);
        // Unchanged from there on, the walk goes on inside the leaf.
        r = c.dir > 0 ? ndx::next(walker) : ndx::prev(walker);
        EXPECT_GT(r, 0);
    }
}
