// Structure import speed: every table of a directory of 2,000 tables with 20
// fields each, the same 20 names in every table, imported by one wildcard,
// in fields per second; 2,000 and 20,000 tables of 4 fields, to show that
// the time grows in line with the tables; a response file of 10,000 lower-case
// lines, in lines per second; and, for comparison, python3-dbfread reading
// the same headers in one run. Prints the ratios and their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "dict/dict_files.h"
#include "dict/import.h"
#include "kit/kit.h"
#include "dict/koral_state.h"

namespace fs = std::filesystem;

namespace {

// IMPORT_BENCH_TABLES: tables other than 2,000 (a short run; at least 200,
// the tables a response file names).
int tables_wanted() {
    const char* v = std::getenv("IMPORT_BENCH_TABLES");
    const int n = v ? std::atoi(v) : 0;
    return n >= 200 ? n : 2000;
}
const int kTables = tables_wanted();
constexpr int kFields = 20;
// For the growth: 20,000 tables of 4 fields against 2,000 of them (a
// dictionary holds at most 99,999 entries).
const int kManyTables = 10 * kTables;
constexpr int kFewFields = 4;

// The scratch directories with the source tables, made once for each shape
// and removed at the end of the run.
struct TableDir {
    std::string path;
    ~TableDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// A dBASE III table without records: the header, one descriptor a field,
// the terminator and the end mark, written straight out (many thousands of
// tables are made in a few seconds).
void write_table(const char* name, int fields) {
    const char types[] = {'C', 'N', 'D', 'L', 'N'};
    std::string b(32, '\0');
    b[0] = 0x03;
    b[1] = 126;
    b[2] = 12;
    b[3] = 30;
    int rl = 1;
    for (int f = 0; f < fields; ++f) {
        std::string d(32, '\0');
        char field[16];
        std::snprintf(field, sizeof field, "FIELD%02d", (f + 1) % 100);
        std::memcpy(d.data(), field, std::strlen(field));
        const char t = types[f % 5];
        const int width = t == 'C' ? 20 : t == 'N' ? 10 : t == 'D' ? 8 : 1;
        d[11] = t;
        d[16] = static_cast<char>(width);
        d[17] = static_cast<char>(t == 'N' ? 2 : 0);
        rl += width;
        b += d;
    }
    b += '\r';
    const int hl = static_cast<int>(b.size());
    b[8] = static_cast<char>(hl & 0xFF);
    b[9] = static_cast<char>(hl >> 8);
    b[10] = static_cast<char>(rl & 0xFF);
    b[11] = static_cast<char>(rl >> 8);
    b += '\x1a';
    FILE* out = std::fopen(name, "wb");
    if (!out || std::fwrite(b.data(), 1, b.size(), out) != b.size() || std::fclose(out) != 0) std::abort();
}

const std::string& table_dir(int tables = kTables, int fields = kFields) {
    static std::map<std::pair<int, int>, TableDir> dirs;
    TableDir& dir = dirs[{tables, fields}];
    if (!dir.path.empty()) return dir.path;
    char tmpl[] = "/tmp/bench_import_XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    for (int t = 0; t < tables; ++t) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/T%05d.DBF", tmpl, t);
        write_table(name, fields);
    }
    dir.path = tmpl;
    return dir.path;
}

// The time of each benchmark, for the ratios at the end.
std::map<std::string, double> times_ms;

struct TimeKeeper : benchmark::ConsoleReporter {
    explicit TimeKeeper(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_ms[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// A standard stream sent to /dev/null while this lives: standard output
// while the import writes its progress, standard error for the response
// file's "Using" line.
struct Quiet {
    std::FILE* stream;
    int fd;
    int saved;
    explicit Quiet(std::FILE* s) : stream(s), fd(::fileno(s)) {
        std::fflush(stream);
        saved = ::dup(fd);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, fd);
        ::close(null);
    }
    ~Quiet() {
        std::fflush(stream);
        ::dup2(saved, fd);
        ::close(saved);
    }
};

// The dictionary files of the table directory removed between runs.
void remove_dict() {
    for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) fs::remove(f);
}

void BM_ImportWildcard(benchmark::State& state) {
    const int tables = static_cast<int>(state.range(0));
    const int fields = static_cast<int>(state.range(1));
    const fs::path old = fs::current_path();
    fs::current_path(table_dir(tables, fields));
    for (auto _ : state) {
        state.PauseTiming();
        kit_close_all();
        remove_dict();
        import_reset();
        state.ResumeTiming();
        {
            Quiet quiet(stdout);
            if (open_dict_table() < 0) std::abort();
            koral_state().selected_path = "*.DBF";
            import_wild();
            kit_close_all();
        }
    }
    if (import_state().appended != long(tables) * fields) state.SkipWithError("not every field was imported");
    state.counters["fields/s"] =
        benchmark::Counter(double(tables) * fields, benchmark::Counter::kIsIterationInvariantRate);
    remove_dict();
    fs::current_path(old);
}
BENCHMARK(BM_ImportWildcard)->Args({kTables, kFields})->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ImportWildcard)->Args({kTables, kFewFields})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportWildcard)->Args({kManyTables, kFewFields})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A response file of 10,000 lines in lower case, as typed on DOS: 9,800
// names that match no file and 200 of the directory's tables. Each name is
// resolved against the listing of the 2,000-table directory, read once for
// the whole file; in lines per second.
void BM_ResponseFileLowerCase(benchmark::State& state) {
    const fs::path old = fs::current_path();
    fs::current_path(table_dir());
    constexpr int kLines = 10000;
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        char line[32];
        if (i % 50 == 0)
            std::snprintf(line, sizeof line, "t%05d\n", (i / 50) % kTables);
        else
            std::snprintf(line, sizeof line, "nothere%05d\n", i);
        text += line;
    }
    for (auto _ : state) {
        state.PauseTiming();
        kit_close_all();
        remove_dict();
        import_reset();
        {
            FILE* f = std::fopen("resp.lst", "wb");
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
            std::fclose(f);
        }
        state.ResumeTiming();
        {
            Quiet quiet(stdout);
            Quiet quiet_err(stderr);
            if (import_resp("@resp.lst") != 1) std::abort();
            kit_close_all();
        }
    }
    if (import_state().appended != 200L * kFields) state.SkipWithError("not every named table was imported");
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    std::remove("resp.BAK");
    remove_dict();
    fs::current_path(old);
}
BENCHMARK(BM_ResponseFileLowerCase)->Unit(benchmark::kMillisecond)->Iterations(3);

// python3-dbfread over the same headers; the time is the script's own
// measurement of the reading.
void BM_DbfreadHeaders(benchmark::State& state) {
    const std::string cmd = std::string("/usr/bin/python3 ") + DBFREAD_SCRIPT + " " + table_dir();
    for (auto _ : state) {
        FILE* p = ::popen(cmd.c_str(), "r");
        long fields = 0;
        double seconds = 0;
        const int got = p ? std::fscanf(p, "%ld %lf", &fields, &seconds) : 0;
        if (p) ::pclose(p);
        if (got != 2 || fields != long(kTables) * kFields) {
            state.SkipWithError("python3-dbfread did not read every header");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["fields/s"] =
        benchmark::Counter(double(kTables) * kFields, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DbfreadHeaders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One ratio of two benchmarks' times against its target (at most).
bool print_ratio(const char* label, const std::string& a, const std::string& b, double target) {
    auto x = times_ms.find(a), y = times_ms.find(b);
    if (x == times_ms.end() || y == times_ms.end()) {
        std::printf("  %-58s not run\n", label);
        return true;
    }
    const double ratio = x->second / y->second;
    std::printf("  %-58s ratio %6.2f  target <= %.2f: %s\n", label, ratio, target, ratio <= target ? "met" : "MISSED");
    return ratio <= target;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeKeeper reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                              : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nimport of tables with the same %d field names, ratios of times:\n", kFields);
    const auto name = [](int tables, int fields) {
        return "BM_ImportWildcard/" + std::to_string(tables) + "/" + std::to_string(fields);
    };
    bool ok = print_ratio("2,000 tables: koral '*.DBF' / dbfread reading the headers", name(kTables, kFields),
                          "BM_DbfreadHeaders", 0.2);
    ok = print_ratio("20,000 tables / 2,000 tables of 4 fields (linear: 10)", name(kManyTables, kFewFields),
                     name(kTables, kFewFields), 11.0) &&
         ok;
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
