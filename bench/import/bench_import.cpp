// Structure import speed: every table of a directory of 2,000 tables with 20
// fields each imported by one wildcard, in fields per second; a response
// file of 10,000 lower-case lines, in lines per second; and, for
// comparison, python3-dbfread reading the same headers in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "dict/dict_files.h"
#include "dict/import.h"
#include "kit/kit.h"
#include "dict/koral_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTables = 2000;
constexpr int kFields = 20;

// The scratch directory with the source tables, made once and removed at
// the end of the run.
struct TableDir {
    std::string path;
    ~TableDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const std::string& table_dir() {
    static const TableDir dir{[] {
        char tmpl[] = "/tmp/bench_import_XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        const fs::path old = fs::current_path();
        fs::current_path(tmpl);
        KitFieldDef fields[kFields];
        const char types[] = {'C', 'N', 'D', 'L', 'N'};
        for (int f = 0; f < kFields; ++f) {
            std::snprintf(fields[f].name, sizeof fields[f].name, "FIELD%02d", f + 1);
            fields[f].type = types[f % 5];
            fields[f].width = fields[f].type == 'C' ? 20 : fields[f].type == 'N' ? 10 : fields[f].type == 'D' ? 8 : 1;
            fields[f].decimals = fields[f].type == 'N' ? 2 : 0;
        }
        for (int t = 0; t < kTables; ++t) {
            char name[16];
            std::snprintf(name, sizeof name, "T%05d", t);
            if (kit_create(name, kFields, fields, 1) < 0) std::abort();
            kit_close_all();
        }
        fs::current_path(old);
        return std::string(tmpl);
    }()};
    return dir.path;
}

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
    const fs::path old = fs::current_path();
    fs::current_path(table_dir());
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
    if (import_state().appended != kTables * kFields) state.SkipWithError("not every field was imported");
    state.counters["fields/s"] =
        benchmark::Counter(double(kTables) * kFields, benchmark::Counter::kIsIterationInvariantRate);
    remove_dict();
    fs::current_path(old);
}
BENCHMARK(BM_ImportWildcard)->Unit(benchmark::kMillisecond)->Iterations(5);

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

}  // namespace

BENCHMARK_MAIN();
