// The B-tree of one index file: building from unsorted entries, walking,
// seeking, random inserts and removes against a model, duplicates across
// splits, unique indexes, the exact header bytes, and damaged files.
#include "ndx_fixture.h"

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ndxtest;

void write_bytes(const std::string& p, off_t at, const std::string& bytes) {
    int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

int u16(const std::string& b, size_t at) { return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8; }

class Tree : public IndexTest {};

TEST_F(Tree, FreshEmptyIndexHeaderBytesExactly) {
    ndx::Expr e;
    std::string err;
    ASSERT_TRUE(ndx::compile("FIELDNAME", {{"FIELDNAME", 'C', 19, 10, 0}}, e, err)) << err;
    ASSERT_EQ(ndx::create(path("DBFDAT3.NDX"), e, false, {}), 0);
    std::string b = read_file(path("DBFDAT3.NDX"));
    ASSERT_EQ(b.size(), 1024u);   // header and one empty root leaf
    std::string want(512, '\0');
    want[0] = 1;          // root block 1
    want[4] = 2;          // two blocks
    want[12] = 10;        // K
    want[14] = 25;        // M = 504 / 20
    want[16] = 0;         // character keys
    want[18] = 20;        // G = 8 + 10 rounded up to 4
    want[23] = 0;         // duplicates allowed
    want.replace(24, 9, "FIELDNAME");
    EXPECT_EQ(b.substr(0, 512), want);
    EXPECT_EQ(b.substr(512), std::string(512, '\0'));   // n = 0, leaf

    ASSERT_EQ(ndx::create(path("N.NDX"), num_expr(), true, {}), 0);
    b = read_file(path("N.NDX"));
    EXPECT_EQ(u16(b, 12), 8);
    EXPECT_EQ(u16(b, 14), 31);
    EXPECT_EQ(u16(b, 16), 1);
    EXPECT_EQ(u16(b, 18), 16);
    EXPECT_EQ(b[23], 1);
    EXPECT_EQ(b.substr(24, 7), std::string("AMOUNT\0", 7));
}

TEST_F(Tree, HeaderShapeForEachKeyLength) {
    struct { int k, m, g; } cases[] = {{1, 42, 12}, {10, 25, 20}, {13, 21, 24}, {25, 14, 36}, {30, 12, 40}, {100, 4, 108}};
    for (auto c : cases) {
        ASSERT_EQ(ndx::create(path("K.NDX"), char_expr(c.k), false, {}), 0);
        std::string b = read_file(path("K.NDX"));
        EXPECT_EQ(u16(b, 12), c.k);
        EXPECT_EQ(u16(b, 14), c.m) << "K=" << c.k;
        EXPECT_EQ(u16(b, 18), c.g) << "K=" << c.k;
    }
}

TEST_F(Tree, CreateFromUnsortedThenWalkBothWays) {
    std::mt19937 rng(7);
    std::vector<Pair> in;
    Model model{PairLess{0}};
    for (uint32_t rec = 1; rec <= 700; ++rec) {
        std::string k = pad("K" + std::to_string(rng() % 300), 10);
        in.emplace_back(k, rec);
        model.insert({k, rec});
    }
    std::shuffle(in.begin(), in.end(), rng);
    ASSERT_EQ(ndx::create(path("A.NDX"), char_expr(10), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("A.NDX")), 0);
    EXPECT_EQ(f.expr_text, "NAME");
    EXPECT_EQ(f.key_len, 10);
    expect_sound(f);
    std::vector<Pair> want = model_list(model);
    EXPECT_EQ(walk_forward(f), want);
    std::vector<Pair> back = walk_backward(f);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, want);
    // Off the ends: next past the last stays off, prev from there is the last.
    EXPECT_EQ(ndx::last(f), static_cast<long>(want.back().second));
    EXPECT_EQ(ndx::next(f), 0);
    EXPECT_EQ(ndx::next(f), 0);
    EXPECT_EQ(ndx::prev(f), static_cast<long>(want.back().second));
    EXPECT_EQ(ndx::first(f), static_cast<long>(want.front().second));
    EXPECT_EQ(ndx::prev(f), 0);
    EXPECT_EQ(ndx::next(f), static_cast<long>(want.front().second));
}

TEST_F(Tree, NumericKeysSortAsNumbers) {
    std::vector<Pair> in;
    double values[] = {5, -1, 0.5, -0.0, -100, 1e6, 2, -2.5};
    uint32_t rec = 1;
    for (double v : values) in.emplace_back(num(v), rec++);
    ASSERT_EQ(ndx::create(path("N.NDX"), num_expr(), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("N.NDX")), 0);
    EXPECT_EQ(f.key_type, 1);
    std::vector<double> got;
    for (const Pair& p : walk_forward(f)) got.push_back(key_value(p.first));
    EXPECT_EQ(got, (std::vector<double>{-100, -2.5, -1, 0, 0.5, 2, 5, 1e6}));
    // -0 is stored as +0.
    bool found = false;
    EXPECT_EQ(ndx::seek(f, num(0), found), 4);
    EXPECT_TRUE(found);
    EXPECT_EQ(f.cur_key, std::string(8, '\0'));
    EXPECT_EQ(ndx::seek(f, num(1), found), 7);   // between keys: next greater (2)
    EXPECT_FALSE(found);
}

TEST_F(Tree, SeekExactPartialBetweenPastEndAndEmpty) {
    std::vector<Pair> in;
    const char* names[] = {"ADAMS", "BAKER", "BAKERY", "BROWN", "CLARK", "DAVIS"};
    uint32_t rec = 10;
    for (const char* n : names) in.emplace_back(pad(n, 10), rec++);
    // Enough filler to make the tree several levels deep.
    for (int i = 0; i < 300; ++i) in.emplace_back(pad("M" + std::to_string(1000 + i), 10), rec++);
    ASSERT_EQ(ndx::create(path("S.NDX"), char_expr(10), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("S.NDX")), 0);
    bool found = false;
    struct { const char* target; long rec; bool found; } cases[] = {
        {"BAKER     ", 11, true},   // exact, full length
        {"BAKER", 11, true},        // partial: the first key starting so
        {"BAKERY", 12, true},
        {"BR", 13, true},
        {"BA", 11, true},
        {"BAKERS", 12, false},      // between keys: the next greater
        {"A", 10, true},
        {"0", 10, false},           // before the first
        {"CZ", 15, false},
        {"M1150", 10 + 6 + 150, true},
        {"DAVIT", 16, false},       // DAVIS < DAVIT < M...
        {"ZZZ", 0, false},          // past the end
        {"", 10, true},             // an empty target matches the first key
    };
    for (auto& c : cases) {
        EXPECT_EQ(ndx::seek(f, c.target, found), c.rec) << c.target;
        EXPECT_EQ(found, c.found) << c.target;
    }
    // After a seek past the end, prev gives the last entry.
    EXPECT_EQ(ndx::seek(f, "ZZZ", found), 0);
    EXPECT_EQ(ndx::prev(f), static_cast<long>(rec - 1));
    // After a seek, next goes on in key order.
    EXPECT_EQ(ndx::seek(f, "BAKER", found), 11);
    EXPECT_EQ(ndx::next(f), 12);
    EXPECT_EQ(ndx::next(f), 13);
    EXPECT_EQ(ndx::prev(f), 12);

    ASSERT_EQ(ndx::create(path("E.NDX"), char_expr(10), false, {}), 0);
    ndx::File e;
    ASSERT_EQ(ndx::open(e, path("E.NDX")), 0);
    EXPECT_EQ(ndx::seek(e, "A", found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(ndx::first(e), 0);
    EXPECT_EQ(ndx::last(e), 0);
    EXPECT_EQ(ndx::next(e), 0);
    EXPECT_EQ(ndx::prev(e), 0);
    EXPECT_EQ(ndx::has_key(e, "A"), 0);
    std::vector<Pair> all;
    EXPECT_EQ(ndx::entries(e, all), 0);
    EXPECT_TRUE(all.empty());
    expect_sound(e);
}

TEST_F(Tree, LocateAndHasKey) {
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 200; ++r) in.emplace_back(pad(r % 2 ? "ODD" : "EVEN", 6), r);
    ASSERT_EQ(ndx::create(path("L.NDX"), char_expr(6), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("L.NDX")), 0);
    EXPECT_EQ(ndx::locate(f, "ODD", 151), 151);
    EXPECT_EQ(ndx::next(f), 153);
    EXPECT_EQ(ndx::prev(f), 151);
    EXPECT_EQ(ndx::prev(f), 149);
    // Absent pair: 0, and the walk goes on from where it would be.
    EXPECT_EQ(ndx::locate(f, "ODD", 150), 0);
    EXPECT_EQ(ndx::next(f), 151);
    EXPECT_EQ(ndx::locate(f, "ODD", 150), 0);
    EXPECT_EQ(ndx::prev(f), 149);
    EXPECT_EQ(ndx::locate(f, "EVEN", 7), 0);
    EXPECT_EQ(ndx::prev(f), 6);
    EXPECT_EQ(ndx::has_key(f, "ODD"), 1);
    EXPECT_EQ(ndx::has_key(f, "EVEN  "), 1);
    EXPECT_EQ(ndx::has_key(f, "EVE"), 0);   // whole keys only
    EXPECT_EQ(ndx::has_key(f, "TOOLONGKEY"), ndx::NDX_E_ARG);
}

// Random inserts and removes, checked against a model after every batch:
// the entries, the structure, and seeks.
struct Shape {
    const char* name;
    int type;     // 0 character, 1 numeric
    int key_len;  // 100 gives M = 4: many splits and a deep tree
    bool unique;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class RandomOps : public IndexTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(RandomOps, MatchesModel) {
    const Shape sh = GetParam();
    ndx::Expr e = sh.type == 0 ? char_expr(sh.key_len) : num_expr();
    ASSERT_EQ(ndx::create(path("R.NDX"), e, sh.unique, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("R.NDX")), 0);
    std::mt19937 rng(1234);
    Model model{PairLess{sh.type}};
    auto make_key = [&](int v) {
        if (sh.type == 1) return num(v - 60);
        std::string s = "k" + std::to_string(v);
        return pad(s, sh.key_len);
    };
    for (int batch = 0; batch < 12; ++batch) {
        for (int i = 0; i < 400; ++i) {
            bool add = model.empty() || rng() % 100 < (batch < 8 ? 70u : 25u);
            if (add) {
                std::string k = make_key(static_cast<int>(rng() % 150));
                uint32_t rec = uint32_t(1 + rng() % 5000);
                bool held = false;
                for (const Pair& p : model)
                    if (ndx::compare(sh.type, p.first, k) == 0 && p.second != rec) held = true;
                int r = ndx::insert(f, k, rec);
                if (sh.unique && held) {
                    ASSERT_EQ(r, 1);
                } else {
                    ASSERT_EQ(r, 0);
                    model.insert({k, rec});
                }
            } else if (rng() % 10 == 0) {
                // A pair that is not there.
                ASSERT_EQ(ndx::remove(f, make_key(200 + static_cast<int>(rng() % 10)), 1), 1);
            } else {
                auto it = model.begin();
                std::advance(it, rng() % model.size());
                ASSERT_EQ(ndx::remove(f, it->first, it->second), 0);
                model.erase(it);
            }
        }
        std::vector<Pair> got;
        ASSERT_EQ(ndx::entries(f, got), 0);
        ASSERT_EQ(got, model_list(model)) << "batch " << batch;
        std::string problem;
        ASSERT_EQ(ndx::check(f, problem), 0) << problem << " (batch " << batch << ")";
        struct stat st {};
        ASSERT_EQ(::stat(path("R.NDX").c_str(), &st), 0);
        std::string head = read_file(path("R.NDX")).substr(0, 8);
        ASSERT_EQ(static_cast<off_t>(u32(head, 4)) * 512, st.st_size);
        // Seeks agree with the model's lower bound.
        for (int v = 0; v < 150; v += 7) {
            std::string k = make_key(v);
            auto lb = model.lower_bound({k, 0});
            bool found = false;
            long r = ndx::seek(f, k, found);
            if (lb == model.end()) {
                EXPECT_EQ(r, 0);
            } else {
                EXPECT_EQ(r, static_cast<long>(lb->second));
                EXPECT_EQ(found, ndx::compare(sh.type, k, lb->first) == 0);
            }
        }
        std::vector<Pair> back = walk_backward(f);
        std::reverse(back.begin(), back.end());
        ASSERT_EQ(back, model_list(model));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomOps,
                         ::testing::Values(Shape{"Char100", 0, 100, false}, Shape{"Char10", 0, 10, false},
                                           Shape{"Numeric", 1, 8, false}, Shape{"UniqueChar100", 0, 100, true},
                                           Shape{"UniqueNumeric", 1, 8, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tree, DuplicatesStayInRecordOrderAcrossLeafSplits) {
    // K = 100 gives four keys a node: a run of 60 equal keys spans many
    // leaves; records arrive in scrambled order, some keys around them.
    ASSERT_EQ(ndx::create(path("D.NDX"), char_expr(100), false, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("D.NDX")), 0);
    std::vector<uint32_t> recs;
    for (uint32_t r = 1; r <= 60; ++r) recs.push_back(r * 3);
    std::mt19937 rng(99);
    std::shuffle(recs.begin(), recs.end(), rng);
    std::string same = pad("SAME", 100);
    for (size_t i = 0; i < recs.size(); ++i) {
        ASSERT_EQ(ndx::insert(f, same, recs[i]), 0);
        if (i % 5 == 0) {
            ASSERT_EQ(ndx::insert(f, pad("AAA", 100), 1000 + static_cast<uint32_t>(i)), 0);
            ASSERT_EQ(ndx::insert(f, pad("ZZZ", 100), 2000 + static_cast<uint32_t>(i)), 0);
        }
    }
    // Inserting a pair that is there changes nothing.
    ASSERT_EQ(ndx::insert(f, same, 30), 0);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    std::vector<uint32_t> run;
    for (const Pair& p : all)
        if (p.first == same) run.push_back(p.second);
    std::vector<uint32_t> want;
    for (uint32_t r = 1; r <= 60; ++r) want.push_back(r * 3);
    EXPECT_EQ(run, want);
    expect_sound(f);
    // Seek lands on the lowest record of the run; locate finds one deep inside.
    bool found = false;
    EXPECT_EQ(ndx::seek(f, "SAME", found), 3);
    EXPECT_EQ(ndx::locate(f, same, 150), 150);
    EXPECT_EQ(ndx::next(f), 153);
    // Removing from the middle of the run takes exactly that pair.
    EXPECT_EQ(ndx::remove(f, same, 90), 0);
    EXPECT_EQ(ndx::remove(f, same, 90), 1);
    EXPECT_EQ(ndx::remove(f, same, 91), 1);
    EXPECT_EQ(ndx::locate(f, same, 87), 87);
    EXPECT_EQ(ndx::next(f), 93);
    expect_sound(f);
}

TEST_F(Tree, RunsWithEmptiedLeavesKeepRecordOrder) {
    // Runs of equal keys over many leaves (K = 100: four keys a node) in
    // which whole stretches are removed, leaving empty leaves inside and at
    // the end of a run; then pairs go back in anywhere in the runs, new
    // records at their ends, and others are removed and located.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 600; ++r) in.emplace_back(pad(r % 3 == 0 ? "B" : (r % 3 == 1 ? "A" : "C"), 100), r * 2);
    ASSERT_EQ(ndx::create(path("G.NDX"), char_expr(100), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("G.NDX")), 0);
    Model model{PairLess{0}};
    for (const Pair& e : in) model.insert(e);
    auto drop = [&](uint32_t from, uint32_t to) {
        for (auto it = model.begin(); it != model.end();) {
            if (it->second >= from && it->second <= to) {
                ASSERT_EQ(ndx::remove(f, it->first, it->second), 0);
                it = model.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(200, 500);
    drop(1000, 1200);   // the end of every run
    std::mt19937 rng(7);
    for (int i = 0; i < 1500; ++i) {
        const char* keys[] = {"A", "B", "C"};
        const Pair e{pad(keys[rng() % 3], 100), i % 4 == 0 ? 1300 + static_cast<uint32_t>(i) : 1 + static_cast<uint32_t>(rng() % 1300)};
        if (rng() % 4 == 0) {
            ASSERT_EQ(ndx::remove(f, e.first, e.second), model.erase(e) ? 0 : 1);
        } else {
            ASSERT_EQ(ndx::insert(f, e.first, e.second), 0);
            model.insert(e);
        }
        if (i % 100 == 0) {
            std::vector<Pair> all;
            ASSERT_EQ(ndx::entries(f, all), 0);
            ASSERT_EQ(all, model_list(model)) << "after step " << i;
            expect_sound(f);
        }
    }
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    ASSERT_EQ(all, model_list(model));
    expect_sound(f);
    for (size_t i = 0; i < all.size(); i += 37) {
        EXPECT_EQ(ndx::locate(f, all[i].first, all[i].second), static_cast<long>(all[i].second));
        if (i + 1 < all.size()) {
            EXPECT_EQ(ndx::next(f), static_cast<long>(all[i + 1].second));
        }
    }
}

TEST_F(Tree, AppendsInKeyOrderFillTheNodes) {
    // Running numbers arrive in order: nodes stay full rather than half full.
    ASSERT_EQ(ndx::create(path("E.NDX"), num_expr(), true, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("E.NDX")), 0);
    for (uint32_t r = 1; r <= 3100; ++r) ASSERT_EQ(ndx::insert(f, num(r), r), 0);
    expect_sound(f);
    struct stat st {};
    ASSERT_EQ(::stat(path("E.NDX").c_str(), &st), 0);
    // 3100 keys at 31 a leaf are 100 leaves, and a few interior nodes.
    EXPECT_LE(st.st_size / 512, 1 + 100 + 6);
    EXPECT_EQ(walk_forward(f).size(), 3100u);
}

TEST_F(Tree, UniqueIndexKeepsTheFirstRecordAndRefusesLaterOnes) {
    std::vector<Pair> in = {{pad("B", 4), 9}, {pad("A", 4), 5}, {pad("B", 4), 2}, {pad("A", 4), 7}, {pad("C", 4), 1}};
    ASSERT_EQ(ndx::create(path("U.NDX"), char_expr(4), true, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("U.NDX")), 0);
    EXPECT_TRUE(f.unique);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, (std::vector<Pair>{{pad("A", 4), 5}, {pad("B", 4), 2}, {pad("C", 4), 1}}));
    EXPECT_EQ(ndx::insert(f, pad("A", 4), 1), 1);   // held by record 5
    EXPECT_EQ(ndx::insert(f, "B", 3), 1);           // short keys are blank padded
    EXPECT_EQ(ndx::insert(f, pad("A", 4), 5), 0);   // its own key: nothing to do
    EXPECT_EQ(ndx::insert(f, pad("D", 4), 4), 0);
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all.size(), 4u);
    // Once the holder is gone the key is free again.
    EXPECT_EQ(ndx::remove(f, pad("A", 4), 5), 0);
    EXPECT_EQ(ndx::insert(f, pad("A", 4), 1), 0);
    expect_sound(f);
}

TEST_F(Tree, BadArgumentsChangeNothing) {
    ASSERT_EQ(ndx::create(path("B.NDX"), char_expr(4), false, {{"AB", 1}}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("B.NDX")), 0);
    EXPECT_EQ(ndx::insert(f, "TOOLONG", 2), ndx::NDX_E_ARG);
    EXPECT_EQ(ndx::insert(f, "AB", 0), ndx::NDX_E_ARG);
    EXPECT_EQ(ndx::create(path("C.NDX"), char_expr(4), false, {{"AB", 0}}), ndx::NDX_E_ARG);
    EXPECT_EQ(ndx::create(path("C.NDX"), num_expr(), false, {{"1234", 1}}), ndx::NDX_E_ARG);
    ndx::File n;
    ASSERT_EQ(ndx::create(path("N.NDX"), num_expr(), false, {}), 0);
    ASSERT_EQ(ndx::open(n, path("N.NDX")), 0);
    bool found;
    EXPECT_EQ(ndx::seek(n, "12", found), ndx::NDX_E_ARG);
    EXPECT_EQ(ndx::insert(n, "12", 1), ndx::NDX_E_ARG);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all, (std::vector<Pair>{{pad("AB", 4), 1}}));
    ndx::File closed;
    EXPECT_EQ(ndx::first(closed), ndx::NDX_E_ARG);
    EXPECT_EQ(ndx::insert(closed, "AB", 1), ndx::NDX_E_ARG);
}

TEST_F(Tree, CreateRewritesAnOpenFileInPlace) {
    ASSERT_EQ(ndx::create(path("X.NDX"), char_expr(4), false, {{"OLD", 1}}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("X.NDX")), 0);
    EXPECT_EQ(ndx::first(f), 1);
    std::vector<Pair> many;
    for (uint32_t r = 1; r <= 100; ++r) many.emplace_back(pad("N" + std::to_string(r), 4), r);
    ASSERT_EQ(ndx::create(path("X.NDX"), char_expr(4), false, many), 0);
    // The handle opened before sees the new tree.
    EXPECT_EQ(walk_forward(f).size(), 100u);
    expect_sound(f);
    // And a smaller rebuild shrinks the file to its blocks.
    ASSERT_EQ(ndx::create(path("X.NDX"), char_expr(4), false, {{"ONE", 3}}), 0);
    EXPECT_EQ(read_file(path("X.NDX")).size(), 1024u);
    EXPECT_EQ(walk_forward(f), (std::vector<Pair>{{pad("ONE", 4), 3}}));
}

TEST_F(Tree, AMovedFileKeepsItsPosition) {
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 60; ++r) in.emplace_back(pad(std::to_string(100 + r), 4), r);
    ASSERT_EQ(ndx::create(path("M.NDX"), char_expr(4), false, in), 0);
    std::vector<ndx::File> files;
    {
        ndx::File f;
        ASSERT_EQ(ndx::open(f, path("M.NDX")), 0);
        EXPECT_EQ(ndx::locate(f, "130", 30), 30);
        files.push_back(std::move(f));
        EXPECT_EQ(f.fd, -1);
    }
    files.emplace_back();   // may move the first one again
    EXPECT_EQ(ndx::next(files[0]), 31);
    EXPECT_EQ(ndx::insert(files[0], "999", 61), 0);
    EXPECT_EQ(ndx::last(files[0]), 61);
}

TEST_F(Tree, CreateOfANewFileLeavesNothingElseBehind) {
    ASSERT_EQ(ndx::create(path("NEW.NDX"), char_expr(4), false, {{"AB", 1}}), 0);
    std::vector<std::string> names;
    for (const auto& de : std::filesystem::directory_iterator(dir)) names.push_back(de.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"NEW.NDX"});
    struct stat st {};
    ASSERT_EQ(::stat(path("NEW.NDX").c_str(), &st), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(ndx::create(path("nodir/X.NDX"), char_expr(4), false, {}), ndx::NDX_E_IO);
}

TEST_F(Tree, ReadsOtherWritersVariations) {
    // Written by hand: root in block 3, leaves in blocks 2 and 1 in that
    // order, an empty leaf, M given as 0, a stale separator, a tail past the
    // block count, and the expression in lower case.
    const int K = 4, G = 12;
    std::string b(512 * 6, '\0');
    auto put = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF); };
    put(0, 3);
    put(4, 5);
    b[12] = K;
    b[14] = 0;
    b[16] = 0;
    b[18] = G;
    b.replace(24, 4, "name");
    auto entry = [&](uint32_t block, int i, uint32_t child, uint32_t rec, const char* key) {
        size_t at = block * 512 + 4 + i * G;
        put(at, child);
        put(at + 4, rec);
        b.replace(at + 8, K, pad(key, K));
    };
    // Block 2: leaf with A, B. Block 1: leaf with D, E. Block 4: empty leaf.
    put(2 * 512, 2);
    entry(2, 0, 0, 10, "A");
    entry(2, 1, 0, 11, "B");
    put(1 * 512, 2);
    entry(1, 0, 0, 12, "D");
    entry(1, 1, 0, 13, "E");
    // Root: children 2 (sep "C", larger than its max "B"), 4 (sep "C"), trailing 1.
    put(3 * 512, 2);
    entry(3, 0, 2, 0, "C");
    entry(3, 1, 4, 0, "C");
    put(3 * 512 + 4 + 2 * G, 1);
    std::string p = path("HAND.NDX");
    int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    ::close(fd);

    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    EXPECT_EQ(f.expr_text, "name");
    EXPECT_EQ(f.max_keys, 42);
    std::vector<Pair> want = {{"A   ", 10}, {"B   ", 11}, {"D   ", 12}, {"E   ", 13}};
    EXPECT_EQ(walk_forward(f), want);
    std::vector<Pair> back = walk_backward(f);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want);
    bool found = false;
    EXPECT_EQ(ndx::seek(f, "C", found), 12);
    EXPECT_FALSE(found);
    EXPECT_EQ(ndx::seek(f, "B", found), 11);
    EXPECT_TRUE(found);
    // A change under the write lock cuts the stale tail off.
    ASSERT_EQ(ndx::insert(f, "C", 14), 0);
    EXPECT_EQ(read_file(p).size(), 5u * 512);
    want.insert(want.begin() + 2, {"C   ", 14});
    EXPECT_EQ(walk_forward(f), want);
}

TEST_F(Tree, DamagedFilesAreRefusedNotTrusted) {
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 100; ++r) in.emplace_back(pad(std::to_string(r), 6), r);
    ASSERT_EQ(ndx::create(path("G.NDX"), char_expr(6), false, in), 0);
    std::string good = read_file(path("G.NDX"));
    struct Damage { const char* what; size_t at; std::string bytes; int open_result; };
    Damage cases[] = {
        {"root past the block count", 0, std::string("\x63\0\0\0", 4), ndx::NDX_E_CORRUPT},
        {"root is the header", 0, std::string("\0\0\0\0", 4), ndx::NDX_E_CORRUPT},
        {"key type 7", 16, std::string("\x07\0", 2), ndx::NDX_E_CORRUPT},
        {"numeric with K 6", 16, std::string("\x01\0", 2), ndx::NDX_E_CORRUPT},
        {"G smaller than K + 8", 18, std::string("\x08\0", 2), ndx::NDX_E_CORRUPT},
        {"zero K", 12, std::string("\0\0", 2), ndx::NDX_E_CORRUPT},
    };
    for (const Damage& d : cases) {
        std::string p = path("D.NDX");
        ::unlink(p.c_str());
        int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(::write(fd, good.data(), good.size()), static_cast<ssize_t>(good.size()));
        ::close(fd);
        write_bytes(p, static_cast<off_t>(d.at), d.bytes);
        ndx::File f;
        EXPECT_EQ(ndx::open(f, p), d.open_result) << d.what;
    }
    // A node whose child points outside the file, and one whose count would
    // run past its block: reads fail cleanly, nothing is made up.
    std::string p = path("D.NDX");
    ::unlink(p.c_str());
    int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(fd, good.data(), good.size()), static_cast<ssize_t>(good.size()));
    ::close(fd);
    uint32_t root = u32(good, 0);
    write_bytes(p, root * 512 + 4, std::string("\xff\x00\x00\x00", 4));
    ndx::File f;
    ASSERT_EQ(ndx::open(f, p), 0);
    EXPECT_EQ(ndx::first(f), ndx::NDX_E_CORRUPT);
    std::string problem;
    EXPECT_EQ(ndx::check(f, problem), ndx::NDX_E_CORRUPT);
    EXPECT_FALSE(problem.empty());
    write_bytes(p, root * 512 + 4, good.substr(root * 512 + 4, 4));
    write_bytes(p, 1 * 512, std::string("\x50\x00\x00\x00", 4));   // 80 entries of 16 bytes
    EXPECT_EQ(ndx::first(f), ndx::NDX_E_CORRUPT);
    EXPECT_EQ(ndx::insert(f, "1", 500), ndx::NDX_E_CORRUPT);
    // Not an index at all.
    std::string t = path("T.NDX");
    fd = ::open(t.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(fd, "hello", 5), 5);
    ::close(fd);
    ndx::File g;
    EXPECT_EQ(ndx::open(g, t), ndx::NDX_E_CORRUPT);
    EXPECT_EQ(ndx::open(g, path("MISSING.NDX")), ndx::NDX_E_IO);
}

TEST_F(Tree, ReadOnlyFileCanBeSearchedNotChanged) {
    ASSERT_EQ(ndx::create(path("O.NDX"), char_expr(4), false, {{"AB", 1}}), 0);
    ASSERT_EQ(::chmod(path("O.NDX").c_str(), 0444), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("O.NDX")), 0);
    // Root may open anything for writing; the guard is the same either way.
    if (::geteuid() == 0) f.read_only = true;
    EXPECT_TRUE(f.read_only);
    EXPECT_EQ(ndx::first(f), 1);
    EXPECT_EQ(ndx::insert(f, "CD", 2), ndx::NDX_E_READ_ONLY);
    EXPECT_EQ(ndx::remove(f, "AB", 1), ndx::NDX_E_READ_ONLY);
    std::vector<Pair> all;
    ASSERT_EQ(ndx::entries(f, all), 0);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(Tree, FitMatchesExpressionAndFile) {
    std::vector<ndx::FieldInfo> fields{{"BORN", 'D', 1, 8, 0}, {"NAME", 'C', 9, 10, 0}};
    ndx::Expr d, n;
    std::string err;
    ASSERT_TRUE(ndx::compile("BORN", fields, d, err));
    ASSERT_TRUE(ndx::compile("NAME", fields, n, err));
    ASSERT_EQ(ndx::create(path("D.NDX"), d, false, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("D.NDX")), 0);
    EXPECT_TRUE(ndx::fit(d, f, err)) << err;
    EXPECT_FALSE(d.date_as_text);
    EXPECT_FALSE(ndx::fit(n, f, err));
    EXPECT_FALSE(err.empty());
    // A date index of "YYYYMMDD" character keys, as another tool wrote it.
    ndx::Expr t = char_expr(8, "NAME");
    t.text = "BORN";
    ASSERT_EQ(ndx::create(path("T.NDX"), t, false, {}), 0);
    ndx::File g;
    ASSERT_EQ(ndx::open(g, path("T.NDX")), 0);
    ASSERT_TRUE(ndx::fit(d, g, err)) << err;
    EXPECT_TRUE(d.date_as_text);
    EXPECT_EQ(d.key_type, 0);
    std::string rec = " 19920304NAME      ";
    EXPECT_EQ(ndx::eval(d, rec.data()), "19920304");
    EXPECT_EQ(ndx::key_of_text(d, "19920304"), "19920304");
}

}  // namespace
