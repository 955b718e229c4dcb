// The ratio lines of the benches (see bench_ratio.h).
#include "bench_ratio.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace benchratio {

namespace {

struct Seen {
    double seconds = 0;   // real time per iteration
    std::map<std::string, double> counters;
};

// Keeps each run's result while the console reporter prints as usual.
struct Keeper : benchmark::ConsoleReporter {
    // Keyed by the full benchmark name, suffixes such as /real_time included, so a ratio line must
    // spell it that way. A repeated run overwrites the earlier one.
    std::map<std::string, Seen> seen;
    explicit Keeper(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Aggregates and failed runs are left out; a benchmark that only failed therefore
            // shows as not run.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            Seen& s = seen[r.benchmark_name()];
            // The accumulated time is in seconds whatever unit the console shows: 0.5 s over 10
            // iterations gives 0.05.
            s.seconds = r.iterations > 0 ? r.real_accumulated_time / double(r.iterations) : 0;
            for (const auto& [name, c] : r.counters) s.counters[name] = c.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// An empty counter name asks for the time. On false, out is left untouched.
bool value_of(const Keeper& k, const std::string& run, const std::string& counter, double& out) {
    auto it = k.seen.find(run);
    if (it == k.seen.end()) return false;
    if (counter.empty()) {
        out = it->second.seconds;
        return true;
    }
    auto c = it->second.counters.find(counter);
    if (c == it->second.counters.end()) return false;
    out = c->second;
    return true;
}

}  // namespace

// Initialize takes its own flags out of argv first, so whatever remains is an error. A missed
// target is only printed and does not change the exit code.
int run(int argc, char** argv, const std::vector<Line>& lines) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Keeper keeper(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                        : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    std::printf("\n");
    for (const Line& l : lines) {
        // Without a bottom benchmark the 1 stays, and the scale alone is the divisor: 0.4 s with a
        // scale of 0.5 gives 0.8.
        double top = 0, bottom = 1;
        if (!value_of(keeper, l.top, l.counter, top) ||
            (!l.bottom.empty() && !value_of(keeper, l.bottom, l.counter, bottom))) {
            std::printf("  %-52s not run\n", l.label.c_str());
            continue;
        }
        bottom *= l.scale;
        const double ratio = bottom != 0 ? top / bottom : 0;
        std::printf("  %-52s ratio %7.3f  target <= %.2f: %s\n", l.label.c_str(), ratio, l.target,
                    ratio <= l.target ? "met" : "MISSED");
    }
    return 0;
}

// Unset, non-numeric, zero and negative values all give the standard size.
long size(const char* name, long standard) {
    const char* v = std::getenv(name);
    const long n = v ? std::atol(v) : 0;
    return n > 0 ? n : standard;
}

}  // namespace benchratio
