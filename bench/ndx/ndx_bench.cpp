// Speed of the index part on a 100,000-entry index: building it by inserts
// and in one go, one insert into it, seeks and a full walk.
#include "kit/ndx/ndx.h"

#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// NDX_BENCH_ENTRIES: another size (a short run; the names still say 100k).
const uint32_t kEntries = uint32_t(benchratio::size("NDX_BENCH_ENTRIES", 100000));
// The field width in expr() and the digits printed by key() must both agree with this.
constexpr int kKeyLen = 10;

// A scratch directory for the benchmark's files, removed at the end.
struct Scratch {
    std::string dir;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/ndx_bench_XXXXXX";
        if (!::mkdtemp(dir.data())) std::abort();
    }
    ~Scratch() {
        std::error_code ec;
        // The error code form does not throw on a failed removal, which matters in a destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

ndx::Expr expr() {
    ndx::Expr e;
    std::string err;
    if (!ndx::compile("NAME", {{"NAME", 'C', 1, kKeyLen, 0}}, e, err)) std::abort();
    return e;
}

// Zero padding makes text order follow number order: 42 becomes 0000000042 and sorts before
// 0000000100. The largest uint32_t has ten digits, so the key is never cut.
std::string key(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010u", v);
    return std::string(buf, kKeyLen);
}

// Keys may repeat, but record numbers run from 1 to kEntries without repeats, so each pair is
// distinct. The same seed gives the same list.
std::vector<std::pair<std::string, uint32_t>> random_entries(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::pair<std::string, uint32_t>> v;
    v.reserve(kEntries);
    for (uint32_t r = 1; r <= kEntries; ++r) v.emplace_back(key(uint32_t(rng() % 1000000000u)), r);
    return v;
}

void BM_InsertRandom100k(benchmark::State& state) {
    Scratch s;
    auto in = random_entries(1);
    for (auto _ : state) {
        ndx::File f;
        // The entry list is empty here, so all entries arrive through insert. Creating and opening
        // the file count in the measured time.
        if (ndx::create(s.path("I.NDX"), expr(), false, {}) != 0 || ndx::open(f, s.path("I.NDX")) != 0) std::abort();
        for (const auto& [k, r] : in)
            if (ndx::insert(f, k, r) != 0) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_InsertRandom100k)->Unit(benchmark::kMillisecond);

void BM_AppendInOrder100k(benchmark::State& state) {
    Scratch s;
    for (auto _ : state) {
        ndx::File f;
        if (ndx::create(s.path("A.NDX"), expr(), true, {}) != 0 || ndx::open(f, s.path("A.NDX")) != 0) std::abort();
        // Keys rise with the record number, so each insert belongs after all earlier ones.
        for (uint32_t r = 1; r <= kEntries; ++r)
            if (ndx::insert(f, key(r), r) != 0) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_AppendInOrder100k)->Unit(benchmark::kMillisecond);

void BM_Create100k(benchmark::State& state) {
    Scratch s;
    auto in = random_entries(2);
    // The same kind of random list as the insert benchmark, handed over unsorted in one call, so
    // the two times compare for equal numbers of entries.
    for (auto _ : state)
        if (ndx::create(s.path("C.NDX"), expr(), false, in) != 0) std::abort();
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_Create100k)->Unit(benchmark::kMillisecond);

// Operations on one built 100k-entry index.
struct Built {
    // Declared before the index file so that it is destroyed after it: the directory goes only
    // once f is gone.
    Scratch s;
    ndx::File f;
    std::vector<std::pair<std::string, uint32_t>> in = random_entries(3);
    Built() {
        if (ndx::create(s.path("B.NDX"), expr(), false, in) != 0 || ndx::open(f, s.path("B.NDX")) != 0) std::abort();
    }
};

void BM_InsertRemoveOn100k(benchmark::State& state) {
    Built b;
    std::mt19937 rng(4);
    for (auto _ : state) {
        std::string k = key(uint32_t(rng() % 1000000000u));
        // Taking the entry out again keeps the index at kEntries entries however many iterations
        // run. The record number is one past those built, so the pair is new even when the random
        // key already exists.
        if (ndx::insert(b.f, k, kEntries + 1) != 0 || ndx::remove(b.f, k, kEntries + 1) != 0) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InsertRemoveOn100k);

void BM_SeekOn100k(benchmark::State& state) {
    Built b;
    std::mt19937 rng(5);
    bool found = false;
    for (auto _ : state) {
        // Keys come from the built entries, so each seek looks for one that exists.
        const auto& e = b.in[rng() % b.in.size()];
        benchmark::DoNotOptimize(ndx::seek(b.f, e.first, found));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekOn100k);

void BM_WalkOn100k(benchmark::State& state) {
    Built b;
    for (auto _ : state) {
        long n = 0;
        // Any result not above zero ends the walk, and the count below then tells a full walk from
        // one that stopped early.
        for (long r = ndx::first(b.f); r > 0; r = ndx::next(b.f)) ++n;
        if (n != kEntries) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_WalkOn100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A walk iteration covers all entries but a seek iteration only one, so the last argument
    // multiplies the seek time. With 100,000 entries, a 10 ms walk against 2 us seeks is 10 / 200
    // = 0.05, within 0.1.
    return benchratio::run(
        argc, argv,
        {benchratio::time_ratio("one build / as many random inserts", "BM_Create100k", "BM_InsertRandom100k", 0.2),
         benchratio::time_ratio("a walk / as many seeks", "BM_WalkOn100k", "BM_SeekOn100k", 0.1, double(kEntries))});
}
