// Bulk index builds: the files kit_index_create and a rebuild write are
// byte for byte those of a plain reference writer (pairs sorted by the
// index's comparison, the keys made by eval, leaves filled left to right
// and the upper levels shared out evenly) for keys with duplicates,
// blanks, NULs, negative and -0 numbers, unreadable numbers and dates;
// Perl's XBase::Index lists what our reader lists; the one-field key
// shortcuts give eval's bytes; ndx::create of pairs in any order agrees,
// and so does a build sorted in runs through a work file.
#include "kit_fixture.h"
#include "../require_tool.h"
#include "xbase_listing.h"

#include "kit/ndx/build.h"
#include "kit/ndx/ndx.h"

#include <algorithm>
#include <filesystem>
#include <random>

using namespace kittest;

namespace {

// The table of these tests: NAME C(6), AMOUNT N(9,2), BORN D; a record is
// 24 bytes with the fields at 1, 7 and 16.
const std::vector<ndx::FieldInfo> kFields = {{"NAME", 'C', 1, 6, 0}, {"AMOUNT", 'N', 7, 9, 2}, {"BORN", 'D', 16, 8, 0}};
constexpr size_t kRL = 24;

ndx::Expr compiled(const std::string& text) {
    ndx::Expr e;
    std::string err;
    EXPECT_TRUE(ndx::compile(text, kFields, e, err)) << err;
    return e;
}

void put_le32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// What an index of these pairs is, written the plain way from the format:
// sorted by (key, record) with the index's comparison, each pair once (a
// unique index: the lowest record of each key), M entries a leaf, then
// each level of interior nodes over ceil(n / (M + 1)) nodes with the
// children shared out evenly (the earlier nodes one more), the separators
// being each child's largest key; the header last, in block 0.
std::string reference_index(const ndx::Expr& e, bool unique, std::vector<std::pair<std::string, uint32_t>> pairs) {
    const int type = e.key_type;
    std::sort(pairs.begin(), pairs.end(), [type](const auto& a, const auto& b) {
        int c = ndx::compare(type, a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    std::vector<std::pair<std::string, uint32_t>> kept;
    for (const auto& p : pairs) {
        if (!kept.empty() && ndx::compare(type, kept.back().first, p.first) == 0 &&
            (unique || kept.back().second == p.second))
            continue;
        kept.push_back(p);
    }
    const size_t K = size_t(e.key_len), G = (8 + K + 3) / 4 * 4, M = 504 / G;
    std::vector<std::string> blocks(1, std::string(512, '\0'));
    struct Node { uint32_t block; std::string max; };
    std::vector<Node> level;
    size_t i = 0;
    do {
        std::string b(512, '\0');
        size_t n = std::min(M, kept.size() - i);
        put_le32(b, 0, uint32_t(n));
        for (size_t j = 0; j < n; ++j, ++i) {
            put_le32(b, 4 + j * G + 4, kept[i].second);
            b.replace(4 + j * G + 8, K, kept[i].first);
        }
        level.push_back({uint32_t(blocks.size()), n ? kept[i - 1].first : std::string()});
        blocks.push_back(b);
    } while (i < kept.size());
    while (level.size() > 1) {
        size_t groups = (level.size() + M) / (M + 1), at = 0;
        std::vector<Node> up;
        for (size_t g = 0; g < groups; ++g) {
            size_t take = level.size() / groups + (g < level.size() % groups ? 1 : 0);
            std::string b(512, '\0');
            put_le32(b, 0, uint32_t(take - 1));
            for (size_t c = 0; c + 1 < take; ++c) {
                put_le32(b, 4 + c * G, level[at + c].block);
                b.replace(4 + c * G + 8, K, level[at + c].max);
            }
            put_le32(b, 4 + (take - 1) * G, level[at + take - 1].block);
            up.push_back({uint32_t(blocks.size()), level[at + take - 1].max});
            blocks.push_back(b);
            at += take;
        }
        level = up;
    }
    std::string& h = blocks[0];
    put_le32(h, 0, level[0].block);
    put_le32(h, 4, uint32_t(blocks.size()));
    h[12] = char(K);
    h[14] = char(M);
    h[16] = char(type);
    h[18] = char(G);
    h[23] = unique ? 1 : 0;
    h.replace(24, e.text.size(), e.text);
    std::string all;
    for (const std::string& b : blocks) all += b;
    return all;
}

// The reference index of the table file's records, keys made by eval.
std::string reference_of_table(const std::string& dbf, const ndx::Expr& e, bool unique) {
    std::string file = read_file(dbf);
    const size_t count = u32_at(file, 4), hl = u16_at(file, 8);
    EXPECT_EQ(u16_at(file, 10), kRL);
    std::vector<std::pair<std::string, uint32_t>> pairs;
    for (size_t r = 0; r < count; ++r) pairs.emplace_back(ndx::eval(e, file.data() + hl + r * kRL), uint32_t(r + 1));
    // The kit stamps what it builds from a table: "KST", version 1, the
    // records it holds and no change under way, in header bytes 500-511.
    std::string out = reference_index(e, unique, pairs);
    out.replace(500, 4, std::string("KST\x01", 4));
    for (int i = 0; i < 4; ++i) out[504 + i] = char((count >> (8 * i)) & 0xFF);
    return out;
}

// Overwrites the raw bytes of a field of a record in the closed table file.
void patch(std::string& file, size_t rec, size_t offset, const std::string& bytes) {
    const size_t hl = u16_at(file, 8);
    file.replace(hl + (rec - 1) * kRL + offset, bytes.size(), bytes);
}

// Numeric field texts, each as the field holds it (9 bytes), that the
// key shortcuts must read as eval does.
const char* const kNumbers[] = {"         ", "    -0.00", "   -0    ", "       +5", "      .5 ", "    -.25 ",
                                "       5.", "    1.2.3", "      abc", "      - 5", "   12    ", "  0001.50",
                                "999999.99", "-99999.99", "        -", "        .", "   1e5   ", "   0.0001"};
const char* const kDates[] = {"        ", "00000000", "20231345", "19920304", "ABCDEFGH", "2000010 ", "19700101",
                              "20240229", "20230229"};

// Fills T.DBF with 1500 records that repeat keys, then plants blanks,
// NULs, odd numbers and odd dates in the raw file.
void make_table() {
    std::vector<KitFieldDef> defs = {def("NAME", 'C', 6), def("AMOUNT", 'N', 9, 2), def("BORN", 'D', 8)};
    ASSERT_GE(kit_create("T", 3, defs.data(), 1), 0);
    std::mt19937 rng(11);
    char born[9];
    for (int i = 0; i < 1500; ++i) {
        kit_blank();
        std::string name;
        for (int c = 0; c < 1 + int(rng() % 6); ++c) name += char('A' + rng() % 4);
        if (rng() % 25 == 0) name.clear();
        kit_replace_str(kit_field_ref("NAME"), name.c_str());
        std::string amount = std::to_string(long(rng() % 20001) - 10000) + "." + std::to_string(rng() % 10) + "5";
        kit_replace(kit_field_ref("AMOUNT"), amount.c_str());
        std::snprintf(born, sizeof born, "%04d%02d%02d", int(1990 + rng() % 5), int(1 + rng() % 12),
                      int(1 + rng() % 28));
        kit_replace(kit_field_ref("BORN"), born);
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_EQ(kit_close_all(), 0);
    std::string file = read_file("T.DBF");
    size_t rec = 3;
    for (const char* n : kNumbers) patch(file, rec++, 7, n);
    for (const char* d : kDates) patch(file, rec++, 16, d);
    patch(file, rec++, 1, std::string("AB\0\0\0\0", 6));
    patch(file, rec++, 1, std::string("\0\0\0\0\0\0", 6));
    patch(file, rec++, 1, std::string("A\0B   ", 6));
    write_file("T.DBF", file);
}

struct Case {
    const char* expr;
    bool unique;
};
const Case kCases[] = {
    {"NAME", false},          {"NAME", true},         {"AMOUNT", false},
    {"AMOUNT", true},         {"BORN", false},        {"BORN", true},
    {"DTOS(BORN)+NAME", false}, {"UPPER(NAME)+STR(AMOUNT,9,2)", false}, {"SUBSTR(NAME,2,3)", false},
};

}  // namespace

class IndexBuildTest : public KitTest {};

TEST_F(IndexBuildTest, FilesAreThoseOfTheReferenceWriter) {
    ASSERT_NO_FATAL_FAILURE(make_table());
    for (bool locked : {false, true}) {
        ASSERT_GE(kit_use("T"), 0);
        if (locked) {
            ASSERT_EQ(kit_lock_table(0), 0);
        }
        int n = 0;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.expr) + (c.unique ? " unique" : "") + (locked ? " locked" : ""));
            std::string name = "I" + std::to_string(n++);
            ASSERT_GE(kit_index_create(name.c_str(), c.expr, c.unique, 0), 0);
            std::string got = read_file(name + ".NDX");
            std::string want = reference_of_table("T.DBF", compiled(c.expr), c.unique);
            EXPECT_GT(got.size(), 512u * 8);   // a tree of several levels
            EXPECT_TRUE(got == want) << "the files differ (" << got.size() << " and " << want.size() << " bytes)";
        }
        ASSERT_EQ(kit_close_all(), 0);
    }
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(IndexBuildTest, IndependentReaderAgrees) {
    REQUIRE_TOOL(xbase_present(), "XBase::Index (Debian's libdbd-xbase-perl)");
    ASSERT_NO_FATAL_FAILURE(make_table());
    ASSERT_GE(kit_use("T"), 0);
    // The planted NULs in NAME would not survive Perl's printing; its keys
    // are compared through the concatenation, which has no NUL at its end.
    const Case cases[] = {{"AMOUNT", false}, {"AMOUNT", true}, {"BORN", false}, {"DTOS(BORN)+NAME", false},
                          {"UPPER(NAME)+STR(AMOUNT,9,2)", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        std::string name = "X" + std::to_string(n++);
        ASSERT_GE(kit_index_create(name.c_str(), c.expr, c.unique, 0), 0);
        int status = 0;
        const bool numeric = compiled(c.expr).key_type == 1;
        std::string theirs = perl_listing(name + ".NDX", numeric, status);
        ASSERT_EQ(status, 0) << theirs;
        std::string ours = our_listing(name + ".NDX");
        EXPECT_GT(ours.size(), 1000u);
        EXPECT_EQ(theirs, ours);
    }
}

TEST_F(IndexBuildTest, RebuildOfDateIndexWithTextKeysKeepsThem) {
    // An index of a date field whose file holds "YYYYMMDD" character keys
    // (as some tools write it) is rebuilt by a pack in that form.
    ASSERT_NO_FATAL_FAILURE(make_table());
    ndx::Expr text_keys;
    std::string err;
    ASSERT_TRUE(ndx::compile("NAME", {{"NAME", 'C', 1, 8, 0}}, text_keys, err)) << err;
    text_keys.text = "BORN";
    ASSERT_EQ(ndx::create("D.NDX", text_keys, false, {}), 0);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("D"), 0);
    ASSERT_EQ(kit_pack(), 0);
    ASSERT_EQ(kit_close_all(), 0);
    ndx::Expr born = compiled("BORN");
    ndx::File f;
    ASSERT_EQ(ndx::open(f, "D.NDX"), 0);
    ASSERT_TRUE(ndx::fit(born, f, err)) << err;
    ASSERT_TRUE(born.date_as_text);
    ndx::close(f);
    std::string got = read_file("D.NDX");
    EXPECT_GT(got.size(), 512u * 8);
    EXPECT_TRUE(got == reference_of_table("T.DBF", born, false));
}

TEST_F(IndexBuildTest, OneFieldKeysAreEvalsKeys) {
    // Each odd field text in its own record; the build's key of it must be
    // eval's (the shortcuts for one field skip eval).
    struct Field {
        const char* expr;
        size_t offset, width;
        std::vector<std::string> texts;
    };
    std::vector<Field> fields = {
        {"AMOUNT", 7, 9, std::vector<std::string>(std::begin(kNumbers), std::end(kNumbers))},
        {"BORN", 16, 8, std::vector<std::string>(std::begin(kDates), std::end(kDates))},
        {"NAME", 1, 6, {"ABC   ", std::string("AB\0\0\0\0", 6), std::string(6, '\0'), std::string("A\0B\0  ", 6)}},
    };
    for (const Field& f : fields) {
        for (const std::string& text : f.texts) {
            SCOPED_TRACE(std::string(f.expr) + " of \"" + text + "\"");
            std::string record(kRL, ' ');
            record.replace(f.offset, f.width, text);
            ndx::Expr e = compiled(f.expr);
            ndx::BuildKeys keys;
            ndx::build_start(keys, e, 1);
            ndx::build_add(keys, e, record.data(), 7);
            ASSERT_EQ(keys.count, 1u);
            std::string key(size_t(e.key_len), '\0');
            ndx::detail::index_key_of(keys, keys.bytes.data(), reinterpret_cast<unsigned char*>(key.data()));
            EXPECT_EQ(key, ndx::eval(e, record.data()));
        }
    }
}

TEST_F(IndexBuildTest, CreateOfPairsInAnyOrderIsTheReference) {
    // Keys of many lengths, with every byte value, long common prefixes
    // (deep sorting), repeated keys and repeated pairs, shuffled.
    std::mt19937 rng(5);
    for (int K : {1, 3, 10, 100}) {
        for (bool unique : {false, true}) {
            SCOPED_TRACE("K " + std::to_string(K) + (unique ? " unique" : ""));
            std::vector<std::pair<std::string, uint32_t>> pairs;
            for (uint32_t rec = 1; rec <= 3000; ++rec) {
                std::string k(size_t(K), 'P');
                size_t tail = std::min<size_t>(size_t(K), 2);
                for (size_t i = size_t(K) - tail; i < size_t(K); ++i) k[i] = char(rng() % 7 == 0 ? 0xFF : rng() % 256);
                if (rng() % 5 == 0) k[0] = char(rng() % 3);
                pairs.emplace_back(k, rec);
                if (rec % 50 == 0) pairs.emplace_back(k, rec);   // the same pair twice
            }
            std::shuffle(pairs.begin(), pairs.end(), rng);
            ndx::Expr e;
            std::string err;
            ASSERT_TRUE(ndx::compile("NAME", {{"NAME", 'C', 1, K, 0}}, e, err)) << err;
            ASSERT_EQ(ndx::create("P.NDX", e, unique, pairs), 0);
            EXPECT_TRUE(read_file("P.NDX") == reference_index(e, unique, pairs));
        }
    }
    // Numbers: negative, -0 and +0, tiny and huge, repeated.
    std::vector<std::pair<std::string, uint32_t>> pairs;
    const double values[] = {0.0, -0.0, 1.0, -1.0, 1e-300, -1e-300, 1e300, -1e300, 2.5, -2.5, 123456.78};
    for (uint32_t rec = 1; rec <= 2000; ++rec) {
        double v = values[rng() % std::size(values)] * double(1 + rng() % 3);
        pairs.emplace_back(ndx::key_of_number(v), rec);
    }
    std::string negative_zero(8, '\0');
    negative_zero[7] = char(0x80);
    pairs.emplace_back(negative_zero, 2001);   // -0 as the caller gives it
    std::shuffle(pairs.begin(), pairs.end(), rng);
    ndx::Expr e = compiled("AMOUNT");
    for (bool unique : {false, true}) {
        ASSERT_EQ(ndx::create("N.NDX", e, unique, pairs), 0);
        std::vector<std::pair<std::string, uint32_t>> plus_zero = pairs;
        for (auto& p : plus_zero)
            if (p.first == negative_zero) p.first = ndx::key_of_number(0.0);
        EXPECT_TRUE(read_file("N.NDX") == reference_index(e, unique, plus_zero)) << (unique ? "unique" : "");
    }
}

TEST_F(IndexBuildTest, EmptyAndTinyTables) {
    // No record: one empty leaf as root; one record; exactly one full leaf;
    // one key past it (a root over two leaves).
    std::vector<KitFieldDef> defs = {def("NAME", 'C', 6), def("AMOUNT", 'N', 9, 2), def("BORN", 'D', 8)};
    ASSERT_GE(kit_create("T", 3, defs.data(), 1), 0);
    const size_t M = 504 / 16;
    size_t have = 0;
    for (size_t want : {size_t(0), size_t(1), M, M + 1}) {
        SCOPED_TRACE(std::to_string(want) + " records");
        for (; have < want; ++have) {
            kit_blank();
            kit_replace_str(kit_field_ref("NAME"), std::to_string(have % 7).c_str());
            ASSERT_EQ(kit_append(), 0);
        }
        ASSERT_GE(kit_index_create("E", "NAME", 0, 0), 0);
        ASSERT_EQ(kit_flush(-1), 0);
        EXPECT_TRUE(read_file("E.NDX") == reference_of_table("T.DBF", compiled("NAME"), false));
    }
    EXPECT_EQ(file_size("E.NDX"), 512 * 4);
}

TEST_F(IndexBuildTest, ReusedStackGivesFreshKeys) {
    // One stack for several expressions over records of different contents:
    // nothing of an earlier key may stay behind in a later one.
    const char* exprs[] = {"UPPER(NAME)+STR(AMOUNT,9,2)", "SUBSTR(NAME,2,3)", "DTOS(BORN)+NAME",
                           "SUBSTR(NAME+\"xyz\",5)", "AMOUNT", "BORN", "'A'+NAME"};
    std::vector<std::string> records;
    const std::string names[] = {"abcdef", "A     ", std::string("\0\0\0\0\0\0", 6), "zz z  "};
    for (size_t i = 0; i < std::size(names); ++i) {
        std::string r(kRL, ' ');
        r.replace(1, 6, names[i]);
        r.replace(7, 9, kNumbers[i * 3 % std::size(kNumbers)]);
        r.replace(16, 8, kDates[i * 2 % std::size(kDates)]);
        records.push_back(r);
    }
    ndx::EvalStack stack;
    std::string key;
    for (int round = 0; round < 2; ++round)
        for (const char* text : exprs)
            for (const std::string& r : records) {
                SCOPED_TRACE(std::string(text) + " of \"" + r + "\"");
                ndx::Expr e = compiled(text);
                ndx::eval_into(e, r.data(), stack, key);
                ndx::EvalStack fresh;
                std::string alone;
                ndx::eval_into(e, r.data(), fresh, alone);
                EXPECT_EQ(key, alone);
                EXPECT_EQ(key.size(), size_t(e.key_len));
            }
}

namespace {

size_t open_descriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace

TEST_F(IndexBuildTest, RunsSpilledAndMergedGiveTheSameFile) {
    // Builds whose entries go through the work file in runs of 1, 7 and
    // 100 entries, and one run that holds them all: repeated keys and
    // repeated pairs fall in different runs, the last run stays in memory.
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, uint32_t>> chars, numbers;
    for (uint32_t rec = 1; rec <= 1200; ++rec) {
        std::string k(4, 'A');
        k[2] = char('A' + rng() % 3);
        k[3] = char(rng() % 256);
        chars.emplace_back(k, rec);
        numbers.emplace_back(ndx::key_of_number(double(rng() % 40) - 20.0), rec);
        if (rec % 40 == 0) chars.emplace_back(k, rec);
    }
    std::shuffle(chars.begin(), chars.end(), rng);
    ndx::Expr ce;
    std::string err;
    ASSERT_TRUE(ndx::compile("NAME", {{"NAME", 'C', 1, 4, 0}}, ce, err)) << err;
    const ndx::Expr ne = compiled("AMOUNT");
    const size_t before = open_descriptors();
    for (const auto* set : {&chars, &numbers}) {
        const ndx::Expr& e = set == &chars ? ce : ne;
        for (size_t run : {size_t(1), size_t(7), size_t(100), set->size()}) {
            for (bool unique : {false, true}) {
                SCOPED_TRACE(e.text + ", runs of " + std::to_string(run) + (unique ? ", unique" : ""));
                {
                    ndx::BuildKeys keys;
                    keys.run_limit = run * (size_t(e.key_len) + 4);
                    ndx::build_start(keys, e, set->size(), "R.NDX");
                    for (const auto& p : *set) ndx::build_add_key(keys, p.first.data(), p.second);
                    EXPECT_EQ(keys.runs.size(), (set->size() - 1) / run);
                    ASSERT_EQ(ndx::create_from_keys("R.NDX", e, unique, keys), 0);
                    // The work file is gone once the leaves are written.
                    EXPECT_EQ(keys.spill.fd, -1);
                }
                EXPECT_EQ(open_descriptors(), before);
                EXPECT_TRUE(read_file("R.NDX") == reference_index(e, unique, *set));
            }
        }
    }
    // A build that fails after spilling leaves nothing open or named.
    {
        ndx::BuildKeys keys;
        keys.run_limit = 8;
        ndx::build_start(keys, ce, 10, "F.NDX");
        for (const auto& p : chars) ndx::build_add_key(keys, p.first.data(), p.second);
        EXPECT_GT(keys.runs.size(), 0u);
        EXPECT_EQ(ndx::create_from_keys("F.NDX", ne, false, keys), ndx::NDX_E_ARG);
    }
    EXPECT_EQ(open_descriptors(), before);
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_FALSE(std::filesystem::exists("F.NDX"));
}
