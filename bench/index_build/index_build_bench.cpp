// Bulk index builds (kit_index_create) over one table of INDEX_BENCH_RECORDS
// records (default 1,000,000): NAME C(10), AMOUNT N(12,2), BORN D and CITY
// C(20), filled with pseudo-random values once for all benchmarks. Prints
// the process's peak memory at the end against the bound a build keeps to
// at any size (64 MB, the table's making included; measure with 10,000,000
// records), as a ratio to it.
#include "kit/kit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

// State of the xorshift generator below, shared by all the values of the table. It must not be
// zero, as shifts and xors would then give zero for ever. The fixed start makes each run of the
// same build fill the table alike.
uint64_t rng = 0x2545F4914F6CDD1DULL;
uint64_t next_random() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
}

long records() {
    const char* e = std::getenv("INDEX_BENCH_RECORDS");
    return e ? std::atol(e) : 1000000;
}

// The table, made on first use in a temporary directory removed at exit.
struct Table {
    std::string dir;
    Table() {
        const long n = records();
        std::string tmpl = (std::filesystem::temp_directory_path() / "index_build.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        // The order here sets the field numbers 0 to 3 that the fill loop passes to the kit.
        const KitFieldDef defs[] = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 12, 2}, {"BORN", 'D', 8, 0},
                                    {"CITY", 'C', 20, 0}};
        if (kit_create((dir + "/T").c_str(), 4, defs, 0) < 0 || kit_use((dir + "/T").c_str()) < 0) std::abort();
        if (kit_lock_table(1) != 0) std::abort();
        char name[11] = {}, amount[32], born[9], city[21];
        for (long i = 0; i < n; ++i) {
            // Only the first ten bytes are written; the eleventh stays zero from the initializer
            // and ends the string.
            for (int c = 0; c < 10; ++c) name[c] = static_cast<char>('A' + next_random() % 26);
            // The remainder is made signed before the subtraction, so amounts run from -500000.00
            // to 499999.99.
            std::snprintf(amount, sizeof amount, "%12.2f", double(long(next_random() % 100000000) - 50000000) / 100.0);
            std::snprintf(born, sizeof born, "%04d%02d%02d", int(1900 + next_random() % 120),
                          int(1 + next_random() % 12), int(1 + next_random() % 28));
            // Only 5,000 different cities, so a million records give about 200 equal keys for
            // each: the case of many duplicates.
            std::snprintf(city, sizeof city, "City %d", int(next_random() % 5000));
            kit_blank();
            kit_replace_str(0, name);
            kit_replace(1, amount);
            kit_replace(2, born);
            kit_replace_str(3, city);
            if (kit_append() < 0) std::abort();
        }
        kit_unlock_table();
    }
    ~Table() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built by the first benchmark that asks for it and kept for the rest; the destructor removes the
// directory at normal exit.
Table& table() {
    static Table t;
    return t;
}

void build(benchmark::State& st, const char* expression, bool locked) {
    const std::string ix = table().dir + "/I";
    for (auto _ : st) {
        if (locked && kit_lock_table(1) != 0) std::abort();
        if (kit_index_create(ix.c_str(), expression, 0, 0) < 0) std::abort();
        if (locked) kit_unlock_table();
    }
}

// The argument chooses the lock: 0 builds without it, 1 with it. The benchmarks registered without
// an argument pass false and must not call range(0).
void BM_BuildChar(benchmark::State& st) { build(st, "NAME", st.range(0) != 0); }
void BM_BuildNumeric(benchmark::State& st) { build(st, "AMOUNT", st.range(0) != 0); }
void BM_BuildDate(benchmark::State& st) { build(st, "BORN", false); }
void BM_BuildCity(benchmark::State& st) { build(st, "CITY", false); }
// The key is calculated from two fields, where the other builds name a single field.
void BM_BuildExpression(benchmark::State& st) { build(st, "UPPER(CITY)+DTOS(BORN)", false); }

// Wall-clock time, so that waiting for the disk counts as well as the processor.
BENCHMARK(BM_BuildChar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildNumeric)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildDate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildCity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildExpression)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // ru_maxrss is the highest resident size over the life of the process, in KB on Linux: 49152
    // gives 48 MB and ratio 0.75. The verdict is only printed; the exit code stays 0 when the
    // bound is missed.
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    const double mb = double(ru.ru_maxrss) / 1024.0, bound = 64.0;
    std::printf("\nindex builds of %ld records: peak memory %.1f MB, ratio %.2f to 64 MB, target <= 1: %s\n",
                records(), mb, mb / bound, mb <= bound ? "met" : "MISSED");
    return 0;
}
