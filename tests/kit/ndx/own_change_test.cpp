// Changes in a row through one handle in shared mode: a change that finds
// the header as its own last change left it goes on from the blocks it
// kept, so whatever another process did in between (a change, a rebuild
// renamed over the file, new blocks of a writer killed before its header)
// must still be seen, and the kept blocks must stay exactly the file's.
#include "ndx_fixture.h"

#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

using namespace ndxtest;

class OwnChanges : public IndexTest {};

// Runs fn in a child process; its exit code.
template <typename Fn>
int in_child(Fn fn) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn());
    return pid > 0 ? wait_child(pid) : -1;
}

// Runs fn on a handle of its own in a child process: 0 when fn gave 0.
template <typename Fn>
int another_does(const std::string& p, Fn fn) {
    return in_child([&] {
        ndx::File g;
        return ndx::open(g, p) == 0 && fn(g) == 0 ? 0 : 1;
    });
}

std::string key(int i) { return pad("K" + std::to_string(1000 + i), 100); }

TEST_F(OwnChanges, WhatAnotherDidBetweenTwoOwnChangesIsSeen) {
    enum What { Insert, Remove, Rebuild, KilledSplitting };
    const struct {
        What what;
        const char* name;
    } cases[] = {{Insert, "insert"}, {Remove, "remove"}, {Rebuild, "rebuild"}, {KilledSplitting, "killed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path(std::string(c.name) + ".NDX");
        // Four keys a node: the entries below make a tree three levels deep.
        std::vector<Pair> in;
        for (int i = 0; i < 60; ++i) in.emplace_back(key(2 * i), static_cast<uint32_t>(i + 1));
        ASSERT_EQ(ndx::create(p, char_expr(100), false, in), 0);
        Model model{PairLess{0}};
        model.insert(in.begin(), in.end());
        ndx::File f;
        ASSERT_EQ(ndx::open(f, p), 0);
        ASSERT_EQ(ndx::insert(f, key(31), 61), 0);
        model.insert({key(31), 61});

        switch (c.what) {
        case Insert:
            ASSERT_EQ(another_does(p, [](ndx::File& g) { return ndx::insert(g, key(51), 62); }), 0);
            model.insert({key(51), 62});
            break;
        case Remove:
            ASSERT_EQ(another_does(p, [](ndx::File& g) { return ndx::remove(g, key(40), 21); }), 0);
            model.erase({key(40), 21});
            break;
        case Rebuild: {
            // Another process's rebuild of a smaller set takes the name.
            std::vector<Pair> fewer(in.begin(), in.begin() + 10);
            ASSERT_EQ(in_child([&] { return ndx::create(p, char_expr(100), false, fewer) == 0 ? 0 : 1; }), 0);
            model.clear();
            model.insert(fewer.begin(), fewer.end());
            break;
        }
        case KilledSplitting: {
            // A writer killed after its new blocks, before the header that
            // reaches them: blocks past the count, more than the changes
            // below make.
            int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            const std::string junk(32 * 512, '\x7f');
            ASSERT_EQ(::write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
            ::close(fd);
            break;
        }
        }
        // The next own changes go into the file that has the name now, as
        // it is now; enough of them to split nodes.
        for (int i = 0; i < 12; ++i) {
            ASSERT_EQ(ndx::insert(f, key(101 + 2 * i), static_cast<uint32_t>(100 + i)), 0) << i;
            model.insert({key(101 + 2 * i), static_cast<uint32_t>(100 + i)});
        }
        std::vector<Pair> all;
        ndx::File g;
        ASSERT_EQ(ndx::open(g, p), 0);
        ASSERT_EQ(ndx::entries(g, all), 0);
        EXPECT_EQ(all, model_list(model));
        expect_sound(g);
        ASSERT_EQ(ndx::entries(f, all), 0);
        EXPECT_EQ(all, model_list(model)) << "the handle's own view";
        // A change by a handle that looks at the file afresh trims what a
        // killed writer left past the count.
        ASSERT_EQ(ndx::insert(g, key(999), 999), 0);
        const std::string bytes = read_file(p);
        EXPECT_EQ(bytes.size(), size_t(u32(bytes, 4)) * 512);
    }
}

TEST_F(OwnChanges, KeptBlocksStayTheFilesBlocks) {
    // Inserts that split nodes up to new roots, and removes, through one
    // handle: every block it keeps (those it read, and the new ones of its
    // splits) is byte for byte the block in the file.
    const std::string p = path("K.NDX");
    ASSERT_EQ(ndx::create(p, char_expr(100), false, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    Model model{PairLess{0}};
    std::mt19937 rng(11);
    size_t kept = 0;
    for (uint32_t r = 1; r <= 300; ++r) {
        const std::string k = pad("k" + std::to_string(rng() % 500), 100);
        ASSERT_EQ(ndx::insert(f, k, r), 0);
        model.insert({k, r});
        if (r % 7 == 0) {
            auto gone = model.begin();
            std::advance(gone, rng() % model.size());
            ASSERT_EQ(ndx::remove(f, gone->first, gone->second), 0);
            model.erase(gone);
        }
        const std::string bytes = read_file(p);
        const ndx::File::Interior& ic = f.interior;
        ASSERT_TRUE(ic.valid);
        kept = 0;
        for (uint32_t no = 0; no < ic.where.size(); ++no) {
            const auto& m = ic.where[no];
            if (m.generation == 0 || m.generation != (m.leaf ? ic.leaf_generation : ic.generation)) continue;
            const auto& slot = (m.leaf ? ic.leaf_slots : ic.slots)[m.slot];
            ASSERT_LE((size_t(no) + 1) * 512, bytes.size()) << "block " << no;
            ASSERT_EQ(std::memcmp(slot.data(), bytes.data() + size_t(no) * 512, 512), 0) << "block " << no << " at " << r;
            ++kept;
        }
    }
    const uint32_t blocks = u32(read_file(p), 4);
    EXPECT_GT(blocks, 40u) << "the tree grew";
    EXPECT_EQ(kept, size_t(blocks) - 1) << "every block of the tree is kept";
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, model_list(model));
    expect_sound(f);
}

TEST_F(OwnChanges, AKeyChangeIsOneChangeThatTakesBackItsBusyMark) {
    // change_begin marks the stamp busy; change_key moves the record's
    // entry and takes the mark back in the same change (one more in the
    // change count), step by step and held alike, also when a unique
    // index leaves the new key out or the old pair was not there (and
    // when neither changes the tree, the mark still goes).
    const struct {
        const char* name;
        bool unique;
        int was, now;   // key numbers; the record is 2, whose key is 2
        int gives;
        uint32_t changes;   // added to the change count
    } cases[] = {
        {"moved", false, 2, 7, 0, 1},
        {"moved to a key another holds", false, 2, 3, 0, 1},
        {"unique: the new key is taken", true, 2, 3, 1, 1},
        {"the old pair was not there", false, 5, 8, 0, 1},
        {"nothing to change", true, 5, 3, 1, 0},
    };
    for (int held = 0; held < 2; ++held) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ", step by step"));
            const std::string p = path("C.NDX");
            std::vector<Pair> in;
            for (uint32_t r = 1; r <= 4; ++r) in.emplace_back(pad(std::to_string(r), 4), r);
            ASSERT_EQ(ndx::create(p, char_expr(4), c.unique, in), 0);
            {
                ndx::File made;
                ASSERT_EQ(ndx::open(made, p), 0);
                ASSERT_EQ(ndx::stamp_certify(made, 4), 0);
            }
            Model model{PairLess{0}};
            model.insert(in.begin(), in.end());
            const uint32_t change = u32(read_file(p), 8);
            ndx::File f;
            ASSERT_EQ(ndx::open(f, p), 0);
            if (held) { ASSERT_EQ(ndx::hold(f), 0); }
            ASSERT_EQ(ndx::change_begin(f), 0);
            EXPECT_EQ(u32(read_file(p), 508), 1u) << "busy while the change is under way";
            const std::string was = pad(std::to_string(c.was), 4), now = pad(std::to_string(c.now), 4);
            EXPECT_EQ(ndx::change_key(f, was, now, 2), c.gives);
            if (held) { ASSERT_EQ(ndx::let_go(f), 0); }
            const std::string bytes = read_file(p);
            EXPECT_EQ(u32(bytes, 508), 0u) << "busy taken back";
            EXPECT_EQ(u32(bytes, 504), 4u) << "records";
            EXPECT_EQ(u32(bytes, 8), change + c.changes);
            model.erase({was, 2});
            if (c.gives == 0) model.insert({now, 2});
            std::vector<Pair> all;
            ASSERT_EQ(ndx::entries(f, all), 0);
            EXPECT_EQ(all, model_list(model));
            expect_sound(f);
        }
    }
}

}  // namespace
