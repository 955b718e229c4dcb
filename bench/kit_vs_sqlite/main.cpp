// The kit against SQLite on the same work in one run: index builds over the
// table (a 10-character key and a numeric key), a scan of every record in
// index order, 100,000 seeks of random existing keys, and 100,000 appends
// with three indexes open. Prints each time and the ratios kit/SQLite.
//
// Run on an unsanitized release build, e.g.
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKORAL_BENCH=ON -DKORAL_TESTS=OFF
//   cmake --build build-bench -j8 --target kit_vs_sqlite
//   build-bench/bench/kit_vs_sqlite/kit_vs_sqlite
// It runs at 10,000, 32,767 and 1,000,000 records, each size with its own
// table of ratios; KIT_BENCH_RECORDS sets one size instead. The files live
// in a temporary directory (TMPDIR) that is removed at the end; KIT_BENCH_OPS
// sets the number of seeks and appends (the labels still say 100,000).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <map>
#include <string>

#include "workload.h"

namespace {

struct Results {
    std::map<std::string, double> ms;       // real time per iteration
    std::map<std::string, Tally> tallies;   // what the last iteration saw
};
Results results;

// Keeps the time of each benchmark for the ratio table while the console
// reporter prints as usual.
struct TimeKeeper : benchmark::ConsoleReporter {
    explicit TimeKeeper(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                results.ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

template <void (*Build)()>
void build_kit(benchmark::State& st, const std::string&) {
    for (auto _ : st) {
        st.PauseTiming();
        kit_reopen();
        st.ResumeTiming();
        Build();
    }
}

void build_char_sql(benchmark::State& st, const std::string&) {
    for (auto _ : st) {
        st.PauseTiming();
        sql_drop_index("t_name");
        st.ResumeTiming();
        sql_build_char_index();
    }
}
void build_num_sql(benchmark::State& st, const std::string&) {
    for (auto _ : st) {
        st.PauseTiming();
        sql_drop_index("t_amount");
        st.ResumeTiming();
        sql_build_num_index();
    }
}

template <Tally (*Work)(), bool Kit>
void tallied(benchmark::State& st, const std::string& name) {
    Tally t;
    for (auto _ : st) {
        if (Kit) {
            st.PauseTiming();
            kit_reopen();
            st.ResumeTiming();
        }
        t = Work();
        benchmark::DoNotOptimize(t);
    }
    results.tallies[name] = t;
}

template <Tally (*Work)()>
void append_kit(benchmark::State& st, const std::string& name) {
    Tally t;
    for (auto _ : st) {
        st.PauseTiming();
        kit_prepare_appends();
        st.ResumeTiming();
        t = Work();
    }
    results.tallies[name] = t;
}
void append_sql(benchmark::State& st, const std::string& name) {
    Tally t;
    for (auto _ : st) {
        st.PauseTiming();
        sql_prepare_appends();
        st.ResumeTiming();
        t = sql_append_rows();
    }
    results.tallies[name] = t;
}

struct Pair {
    const char* name;     // benchmark name without "/kit" or "/sqlite"
    const char* label;
    double target;        // the kit's time at most target times SQLite's; 0 = none
    int iterations;
    // Each runs one side; the name given is the benchmark's, for its tally.
    void (*kit)(benchmark::State&, const std::string&);
    void (*sql)(benchmark::State&, const std::string&);
};

// Shared mode (the kit's step-by-step rules) and locked mode (the
// whole-table lock held around the work) against the same SQLite work.
const Pair pairs[] = {
    {"index_build_char", "index build, character key (10)", 1.0, 3, build_kit<kit_build_char_index>, build_char_sql},
    {"index_build_num", "index build, numeric key", 1.0, 3, build_kit<kit_build_num_index>, build_num_sql},
    {"index_build_char_locked", "locked: index build, character key", 0.5, 3,
     build_kit<kit_build_char_index_locked>, build_char_sql},
    {"index_build_num_locked", "locked: index build, numeric key", 0.5, 3,
     build_kit<kit_build_num_index_locked>, build_num_sql},
    {"ordered_scan", "scan of all records in index order", 1.5, 3,
     tallied<kit_scan_by_name, true>, tallied<sql_scan_by_name, false>},
    {"ordered_scan_locked", "locked: scan in index order", 0.5, 3,
     tallied<kit_scan_by_name_locked, true>, tallied<sql_scan_by_name, false>},
    {"seek_100k", "100,000 seeks of random keys", 1.5, 3, tallied<kit_seek_names, true>,
     tallied<sql_seek_names, false>},
    {"seek_100k_locked", "locked: 100,000 seeks", 1.0, 3, tallied<kit_seek_names_locked, true>,
     tallied<sql_seek_names, false>},
    {"append_100k_3_indexes", "100,000 appends, three indexes open", 2.0, 1,
     append_kit<kit_append_rows>, append_sql},
    {"append_100k_3_indexes_locked", "locked: 100,000 appends, 3 indexes", 0.8, 1,
     append_kit<kit_append_rows_locked>, append_sql},
};

// Both sides must have seen the same rows; a difference makes the figures
// meaningless, so it fails the run.
bool same_work(const Pair& p) {
    auto k = results.tallies.find(std::string(p.name) + "/kit");
    auto s = results.tallies.find(std::string(p.name) + "/sqlite");
    if (k == results.tallies.end() || s == results.tallies.end()) return true;
    const Tally& a = k->second;
    const Tally& b = s->second;
    bool same = a.rows == b.rows && a.letters == b.letters &&
                std::fabs(a.sum - b.sum) <= 1e-6 * (1 + std::fabs(b.sum));
    if (!same)
        std::printf("  %s: DIFFERENT WORK: kit %ld rows (sum %.2f, letters %ld), "
                    "SQLite %ld rows (sum %.2f, letters %ld)\n",
                    p.name, a.rows, a.sum, a.letters, b.rows, b.sum, b.letters);
    return same;
}

bool print_ratios() {
    bool ok = true;
    std::printf("\nkit against SQLite, %ld records (ratio = kit time / SQLite time; "
                "below 1 the kit is faster)\n",
                workload().records);
    for (const Pair& p : pairs) {
        auto k = results.ms.find(std::string(p.name) + "/kit");
        auto s = results.ms.find(std::string(p.name) + "/sqlite");
        if (k == results.ms.end() || s == results.ms.end()) {
            std::printf("  %-38s not run\n", p.label);
            continue;
        }
        double ratio = k->second / s->second;
        std::printf("  %-38s kit %9.1f ms  SQLite %9.1f ms  ratio %5.2f", p.label, k->second,
                    s->second, ratio);
        if (p.target > 0)
            std::printf("  target <= %.1f: %s", p.target, ratio <= p.target ? "met" : "MISSED");
        std::printf("\n");
        ok = same_work(p) && ok;
    }
    std::printf("  locked mode's index block cache at its peak: %.1f MB\n", kit_cache_peak_mb());
    std::printf("  locked mode's record cache at its peak:      %.1f MB\n", kit_record_cache_peak_mb());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A dictionary's size, the largest count a 16-bit program counts to, and
    // a large table; KIT_BENCH_RECORDS runs one size of its own.
    std::vector<long> sizes = {10000, 32767, 1000000};
    if (const char* n = std::getenv("KIT_BENCH_RECORDS")) sizes = {std::max(1L, std::atol(n))};
    // KIT_BENCH_OPS: seeks and appends other than 100,000 (a short run).
    if (const char* n = std::getenv("KIT_BENCH_OPS")) workload().seeks = workload().appends = std::max(1L, std::atol(n));
    bool ok = true;
    for (long size : sizes) {
        results = Results{};
        workload().records = size;
        make_workload();
        std::fprintf(stderr, "loading %ld records into both engines in %s\n", workload().records,
                     workload().dir.c_str());
        kit_load();
        sql_load();
        benchmark::ClearRegisteredBenchmarks();
        for (const Pair& p : pairs) {
            std::string kit = std::string(p.name) + "/kit";
            std::string sql = std::string(p.name) + "/sqlite";
            benchmark::RegisterBenchmark(kit.c_str(), p.kit, kit)
                ->Unit(benchmark::kMillisecond)->Iterations(p.iterations)->UseRealTime();
            benchmark::RegisterBenchmark(sql.c_str(), p.sql, sql)
                ->Unit(benchmark::kMillisecond)->Iterations(p.iterations)->UseRealTime();
        }
        TimeKeeper reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        ok = print_ratios() && ok;
        kit_finish();
        sql_finish();
        remove_workload();
    }
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
