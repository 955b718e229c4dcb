// Keys compared on the block bytes and leaves edited in place: the probe's
// order against the key order of the index, the edited block against a
// fresh encode of the same entries, and every block a run of changes leaves
// behind against the encode of its own entries.
#include "kit/ndx/tree.h"
#include "ndx_fixture.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

using namespace ndxtest;
using namespace ndx::detail;

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(RawCompare, ProbeOrdersKeysAsTheIndexDoes) {
    struct Case { const char* what; int type; std::string probe; std::string key; int want; };
    const std::string neg_zero = [] {
        double z = -0.0;
        uint64_t bits = std::bit_cast<uint64_t>(z);
        std::string k(8, '\0');
        for (int i = 0; i < 8; ++i) k[i] = static_cast<char>(bits >> (8 * i));
        return k;
    }();
    const Case cases[] = {
        {"equal full keys", 0, "ABC  ", "ABC  ", 0},
        {"a partial key is a prefix", 0, "AB", "ABC  ", 0},
        {"an empty probe matches every key", 0, "", "ZZZZZ", 0},
        {"blank padding sorts before letters", 0, "AB   ", "ABC  ", -1},
        {"the probe's blank counts", 0, "AB ", "ABC  ", -1},
        {"later byte decides", 0, "ABD", "ABC  ", 1},
        {"case matters", 0, "abc", "ABC  ", 1},
        {"bytes are unsigned", 0, "\xE9", "z    ", 1},
        {"NUL below blank", 0, std::string("A\0", 2), "A    ", -1},
        // Keys of more than a word: eight bytes are compared at once.
        {"long: the first word decides against later bytes", 0, "ABCA ZZZZZZZ", "ABCB AAAAAAA", -1},
        {"long: a byte of the first word, unsigned", 0, "ABCDE\xE9GH", "ABCDEzGH", 1},
        {"long: the second word decides", 0, "ABCDEFGH1234", "ABCDEFGH1235", -1},
        {"long: the bytes after the whole words", 0, "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR", -1},
        {"long: equal", 0, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", 0},
        {"long: a partial key of nine bytes is a prefix", 0, "ABCDEFGHI", "ABCDEFGHIJKL", 0},
        {"long: a partial key, later byte decides", 0, "ABCDEFGHJ", "ABCDEFGHIJKL", 1},
        {"numbers: 1 below 2", 1, num(1), num(2), -1},
        {"numbers: -2 below -1 (bytes say otherwise)", 1, num(-2), num(-1), -1},
        {"numbers: -1 below 0.5", 1, num(-1), num(0.5), -1},
        {"numbers: -0.25 above -0.5", 1, num(-0.25), num(-0.5), 1},
        {"numbers: -0 equals +0", 1, neg_zero, num(0), 0},
        {"numbers: +0 equals -0", 1, num(0), neg_zero, 0},
        {"numbers: huge", 1, num(1e300), num(-1e300), 1},
        {"numbers: equal", 1, num(12345.67), num(12345.67), 0},
    };
    for (const Case& c : cases) {
        Probe p(c.type, c.probe);
        EXPECT_EQ(sign(p.against(bytes(c.key))), c.want) << c.what;
        // The same order as the index's own compare of whole strings.
        EXPECT_EQ(sign(ndx::compare(c.type, c.probe, c.key)), c.want) << c.what;
    }
}

// A leaf of the given keys with records 1, 2, ... in a File of key length K.
ndx::File shape(int key_len) {
    ndx::File f;
    f.key_type = 0;
    f.key_len = key_len;
    f.group_len = group_length(key_len);
    f.max_keys = max_keys_of(f.group_len);
    return f;
}

Node leaf_of(int n, int key_len, int skip = -1) {
    Node node;
    for (int i = 0; i < n; ++i) {
        if (i == skip) continue;
        node.keys.push_back(pad("k" + std::to_string(100 + i), static_cast<size_t>(key_len)));
        node.recs.push_back(static_cast<uint32_t>(1000 + i));
    }
    return node;
}

TEST(RawEdit, InsertAndEraseGiveTheBytesOfAFreshEncode) {
    // K = 10 (G = 20, no padding) and K = 5 (G = 16, three padding bytes).
    for (int K : {10, 5}) {
        ndx::File f = shape(K);
        const int M = f.max_keys;
        struct Case { const char* what; int n; int at; };   // n: entries with the one at `at`
        const Case cases[] = {
            {"into an empty leaf", 1, 0},
            {"first place", 6, 0},
            {"middle", 6, 2},
            {"last place", 6, 5},
            {"filling the leaf, first", M, 0},
            {"filling the leaf, last", M, M - 1},
            {"filling the leaf, middle", M, M / 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", K " + std::to_string(K));
            // Before: the leaf without entry `at`; after: with it.
            Node before = leaf_of(c.n, K, c.at), after = leaf_of(c.n, K);
            std::string block = encode(f, before);
            leaf_insert(f, reinterpret_cast<unsigned char*>(block.data()), before.n(), c.at, after.keys[c.at].data(),
                        after.recs[c.at]);
            EXPECT_EQ(block, encode(f, after));
            // And back again.
            leaf_erase(f, reinterpret_cast<unsigned char*>(block.data()), after.n(), c.at);
            EXPECT_EQ(block, encode(f, before));
        }
        // The last entry of a one-entry leaf: an empty leaf.
        Node one = leaf_of(1, K), none;
        std::string block = encode(f, one);
        leaf_erase(f, reinterpret_cast<unsigned char*>(block.data()), 1, 0);
        EXPECT_EQ(block, encode(f, none));
    }
}

TEST(RawEdit, AnotherWritersLeftoversAreWrittenAsEncodeWritesThem) {
    // Garbage in the padding, in the child fields after the first, in the
    // high half of the count and after the last entry: the edited block is
    // still exactly the encode of its entries.
    // Also with another writer's wider stride (G = 24 for K = 5: eleven
    // bytes of padding where the kit leaves three).
    for (int G : {0, 24}) {
        SCOPED_TRACE("G " + std::to_string(G));
        ndx::File f = shape(5);
        if (G) {
            f.group_len = G;
            f.max_keys = max_keys_of(G);
        }
        const int pad = f.group_len - 8 - 5;
        Node before = leaf_of(6, 5, 3), after = leaf_of(6, 5);
        std::string block = encode(f, before);
        auto* b = reinterpret_cast<unsigned char*>(block.data());
        b[2] = 0x77;
        for (int i = 1; i < before.n(); ++i) {
            put32(b + 4 + i * f.group_len, 0xABCD);
            std::memset(b + 4 + i * f.group_len + 8 + 5, 'x', static_cast<size_t>(pad));
        }
        std::memset(b + 4 + before.n() * f.group_len, 0x55, 40);
        leaf_insert(f, b, before.n(), 3, after.keys[3].data(), after.recs[3]);
        EXPECT_EQ(block, encode(f, after));
    }
}

class RawFile : public IndexTest {};

// Every node block of the file is exactly the encode of what it holds.
void expect_blocks_canonical(ndx::File& f, const std::string& p) {
    std::string all;
    int fd = ::open(p.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[4096];
    ssize_t r;
    while ((r = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(r));
    ::close(fd);
    const uint32_t count = static_cast<uint32_t>(all.size() / 512);
    for (uint32_t b = 1; b < count; ++b) {
        Node n;
        std::string block = all.substr(size_t(b) * 512, 512);
        ASSERT_EQ(decode(f, count, b, bytes(block), n), 0) << "block " << b;
        EXPECT_EQ(block, encode(f, n)) << "block " << b;
    }
}

TEST_F(RawFile, DuplicateRunsAcrossLeavesEditedInPlaceMatchHeldMode) {
    // Runs of equal keys many leaves long (K = 8 characters: 25 a node),
    // entries added and taken out inside the runs, at their ends and at the
    // ends of leaves, once step by step and once held with a small cache.
    std::vector<Pair> in;
    for (uint32_t r = 1; r <= 600; ++r) in.emplace_back(pad(r % 3 == 0 ? "SAME" : "K" + std::to_string(r % 7), 8), r);
    std::vector<std::pair<bool, Pair>> ops;
    std::mt19937 rng(23);
    for (int i = 0; i < 700; ++i) {
        bool add = rng() % 3 != 0;
        uint32_t rec = add ? 600 + static_cast<uint32_t>(rng() % 900) : 1 + static_cast<uint32_t>(rng() % 1500);
        std::string key = rec % 3 == 0 ? "SAME" : "K" + std::to_string(rec % 7);
        ops.push_back({add, {pad(key, 8), rec}});
    }
    Model model{PairLess{0}};
    for (const Pair& e : in) model.insert(e);
    std::string files[2];
    for (int held = 0; held < 2; ++held) {
        const std::string p = path(held ? "H.NDX" : "S.NDX");
        ASSERT_EQ(ndx::create(p, char_expr(8), false, in), 0);
        ndx::settings().cache_blocks = 6;
        ndx::File f;
        ASSERT_EQ(ndx::open(f, p), 0);
        if (held) {
            ASSERT_EQ(ndx::hold(f), 0);
        }
        for (const auto& [add, e] : ops) {
            int r = add ? ndx::insert(f, e.first, e.second) : ndx::remove(f, e.first, e.second);
            ASSERT_GE(r, 0);
            if (!held) {
                EXPECT_EQ(r, add || model.count(e) ? 0 : 1);
                if (add)
                    model.insert(e);
                else
                    model.erase(e);
            }
        }
        if (held) {
            ASSERT_EQ(ndx::let_go(f), 0);
        }
        EXPECT_EQ(ndx::cache_use().blocks, 0u);
        std::vector<Pair> all;
        ASSERT_EQ(ndx::entries(f, all), 0);
        EXPECT_EQ(all, model_list(model));
        expect_sound(f);
        expect_blocks_canonical(f, p);
        int fd = ::open(p.c_str(), O_RDONLY);
        char buf[4096];
        ssize_t r;
        while ((r = ::read(fd, buf, sizeof buf)) > 0) files[held].append(buf, static_cast<size_t>(r));
        ::close(fd);
    }
    EXPECT_EQ(files[0], files[1]) << "held mode wrote other bytes than the step-by-step changes";
}

// A full leaf under a parent with room splits into exactly the nodes the
// rule gives: the lower half (one more when the count is odd) stays in the
// block, the upper half goes to a new block at the end of the file, and the
// parent gets the left half's largest key before the old separator; at the
// very end of the tree the left block keeps a full leaf. The expected blocks
// are worked out here from decoded nodes; the file is written by hand, with
// another writer's leftovers in the fields readers ignore, and changed once
// step by step and once held.
TEST_F(RawFile, AFullLeafSplitsIntoTheNodesOfTheRule) {
    // K = 20 (M = 18) splits an odd number of entries.
    for (int K : {10, 5, 20}) {
        const ndx::File form = shape(K);
        const int G = form.group_len, M = form.max_keys;
        // Root (block 1) over three full leaves: "a000".., "b000".., "c000"..
        std::vector<Node> leaves(3);
        for (int l = 0; l < 3; ++l)
            for (int i = 0; i < M; ++i) {
                char key[16];
                std::snprintf(key, sizeof key, "%c%03d", 'a' + l, i);
                leaves[l].keys.push_back(pad(key, static_cast<size_t>(K)));
                leaves[l].recs.push_back(static_cast<uint32_t>(100 * (l + 1) + i));
            }
        Node root;
        root.leaf = false;
        root.keys = {leaves[0].keys.back(), leaves[1].keys.back()};
        root.kids = {2, 3, 4};
        struct Case { const char* what; std::string key; uint32_t rec; int leaf; };
        const Case cases[] = {
            {"first child, middle", pad("a0125", static_cast<size_t>(K)), 900, 0},
            {"middle child, first place", pad("b", static_cast<size_t>(K)), 900, 1},
            {"middle child, after a run of one key", leaves[1].keys[12], 900, 1},
            {"trailing child, middle", leaves[2].keys[5], 900, 2},
            {"the very end of the tree", pad("z", static_cast<size_t>(K)), 900, 2},
        };
        for (const Case& c : cases) {
            for (int held = 0; held < 2; ++held) {
                SCOPED_TRACE(std::string(c.what) + ", K " + std::to_string(K) + (held ? ", held" : ", step by step"));
                Header h;
                h.root = 1;
                h.count = 5;
                h.key_len = K;
                h.max_keys = M;
                h.group_len = G;
                h.expr = "NAME";
                std::string blocks[6] = {build_header(h), encode(form, root)};
                for (int l = 0; l < 3; ++l) blocks[2 + l] = encode(form, leaves[l]);
                // Leftovers: record fields and padding of the root's entries,
                // bytes after its trailing child, child fields after a
                // leaf's first entry, bytes after a leaf's last entry.
                auto* r = reinterpret_cast<unsigned char*>(blocks[1].data());
                for (int i = 0; i <= 2; ++i) put32(r + 4 + i * G + 4, 0x1234);
                r[4 + 3 * G + 4] = 0x55;
                if (G > 8 + K) r[4 + 8 + K] = 'x';
                for (int l = 2; l <= 4; ++l) put32(reinterpret_cast<unsigned char*>(blocks[l].data()) + 4 + G, 0xABCD);
                std::string file;
                for (int b = 0; b < 5; ++b) file += blocks[b];
                const std::string p = path("SPLIT.NDX");
                {
                    std::ofstream out(p, std::ios::binary | std::ios::trunc);
                    out << file;
                }
                // What the rule makes of it.
                Node leaf = leaves[c.leaf];
                size_t at = 0;
                while (at < leaf.keys.size() && compare_pair(0, leaf.keys[at], leaf.recs[at], c.key, c.rec) < 0) ++at;
                const bool rightmost = c.leaf == 2 && at == leaf.keys.size();
                leaf.keys.insert(leaf.keys.begin() + static_cast<long>(at), c.key);
                leaf.recs.insert(leaf.recs.begin() + static_cast<long>(at), c.rec);
                const int keep = rightmost ? M : (M + 2) / 2;
                Node left, right;
                left.keys.assign(leaf.keys.begin(), leaf.keys.begin() + keep);
                left.recs.assign(leaf.recs.begin(), leaf.recs.begin() + keep);
                right.keys.assign(leaf.keys.begin() + keep, leaf.keys.end());
                right.recs.assign(leaf.recs.begin() + keep, leaf.recs.end());
                Node parent = root;
                parent.keys.insert(parent.keys.begin() + c.leaf, left.keys.back());
                parent.kids.insert(parent.kids.begin() + c.leaf + 1, 5);

                ndx::File f;
                ASSERT_EQ(ndx::open(f, p), 0);
                if (held) {
                    ASSERT_EQ(ndx::hold(f), 0);
                }
                ASSERT_EQ(ndx::insert(f, c.key, c.rec), 0);
                if (held) {
                    ASSERT_EQ(ndx::let_go(f), 0);
                }
                ndx::close(f);
                const std::string now = read_file(p);
                ASSERT_EQ(now.size(), size_t(6 * 512));
                EXPECT_EQ(u32(now, 0), 1u);
                EXPECT_EQ(u32(now, 4), 6u);
                EXPECT_EQ(now.substr(512, 512), encode(form, parent)) << "the parent";
                EXPECT_EQ(now.substr(size_t(2 + c.leaf) * 512, 512), encode(form, left)) << "the left half";
                EXPECT_EQ(now.substr(5 * 512, 512), encode(form, right)) << "the right half";
                for (int l = 0; l < 3; ++l) {
                    if (l != c.leaf) {
                        EXPECT_EQ(now.substr(size_t(2 + l) * 512, 512), blocks[2 + l]) << "leaf " << l;
                    }
                }
                ASSERT_EQ(ndx::open(f, p), 0);
                expect_sound(f);
                ndx::close(f);
            }
        }
    }
}

}  // namespace
