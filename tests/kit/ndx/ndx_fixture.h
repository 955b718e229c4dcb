// Shared helpers of the index tests: a scratch directory per test, keys made
// from numbers and texts, and a model of an index's contents.
#pragma once

#include "kit/ndx/ndx.h"
#include "platform/locks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace ndxtest {

using Pair = std::pair<std::string, uint32_t>;

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh directory for each test, removed afterwards; the module settings
// are reset around every test.
class IndexTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        ndx::settings_reset();
        plat::lock_reset();
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/ndx_test_XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ndx::settings_reset();
        plat::lock_reset();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// A clock of the test's own for the snapshot time of shared mode: it stands
// still until the test moves it.
inline int64_t test_clock_now = 1000000000;
inline int64_t test_clock() { return test_clock_now; }
inline void use_test_clock() { ndx::settings().clock_ns = &test_clock; }
// Moves the test clock past the snapshot time.
inline void pass_snapshot_time() { test_clock_now += ndx::settings().snapshot_ns; }

// A compiled expression for a key of the given type and length, over one
// field of that shape, without going through a record.
inline ndx::Expr char_expr(int len, const std::string& text = "NAME") {
    ndx::Expr e;
    std::string err;
    std::vector<ndx::FieldInfo> fields{{"NAME", 'C', 1, len, 0}};
    EXPECT_TRUE(ndx::compile(text, fields, e, err)) << err;
    return e;
}
inline ndx::Expr num_expr() {
    ndx::Expr e;
    std::string err;
    std::vector<ndx::FieldInfo> fields{{"AMOUNT", 'N', 1, 10, 2}};
    EXPECT_TRUE(ndx::compile("AMOUNT", fields, e, err)) << err;
    return e;
}

inline std::string pad(const std::string& s, size_t k) {
    std::string r = s;
    r.resize(k, ' ');
    return r;
}
inline std::string num(double v) { return ndx::key_of_number(v); }
// The number an 8-byte key holds (little-endian IEEE double).
inline double key_value(const std::string& k) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8 && i < k.size(); ++i) bits |= static_cast<uint64_t>(static_cast<unsigned char>(k[i])) << (8 * i);
    return std::bit_cast<double>(bits);
}

// The model's order: (key, record) as the index orders them.
struct PairLess {
    int type;
    bool operator()(const Pair& a, const Pair& b) const {
        int c = ndx::compare(type, a.first, b.first);
        if (c != 0) return c < 0;
        return a.second < b.second;
    }
};
using Model = std::set<Pair, PairLess>;

inline std::vector<Pair> model_list(const Model& m) { return std::vector<Pair>(m.begin(), m.end()); }

// Every entry by next() from first(), and by prev() from last().
inline std::vector<Pair> walk_forward(ndx::File& f) {
    std::vector<Pair> out;
    for (long r = ndx::first(f); r > 0; r = ndx::next(f)) out.emplace_back(f.cur_key, static_cast<uint32_t>(r));
    return out;
}
inline std::vector<Pair> walk_backward(ndx::File& f) {
    std::vector<Pair> out;
    for (long r = ndx::last(f); r > 0; r = ndx::prev(f)) out.emplace_back(f.cur_key, static_cast<uint32_t>(r));
    return out;
}

// The little-endian 32-bit number at a byte offset.
inline uint32_t u32(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Waits for a child process: its exit code, 100 + the signal that ended it,
// or -1.
inline int wait_child(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

inline void expect_sound(ndx::File& f) {
    std::string problem;
    EXPECT_EQ(ndx::check(f, problem), 0) << problem;
}

}  // namespace ndxtest
