// Report speed: the structure report of a dictionary of 32,767 entries
// written to the file "File" with the built-in printer, against reading the
// same entries in entry-number order through the kit alone (the index walk
// and the six fields of every record). The report should cost at most
// twice the read.
#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "platform/screen_device_mem.h"
#include "print/device.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "report/report_build.h"
#include "report/report_dbfdata.h"
#include "report/report_settings.h"

namespace fs = std::filesystem;

namespace {

// REPORT_BENCH_ENTRIES: another size (a short run).
const int kEntries = int(benchratio::size("REPORT_BENCH_ENTRIES", 32767));

struct DictDir {
    std::string path;
    ~DictDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// The scratch directory holding DBFDATA, written once through the file set
// (table and three indexes), current from then on.
const std::string& dict_dir() {
    static const DictDir dir{[] {
        char tmpl[] = "/tmp/bench_report_XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        fs::current_path(tmpl);
        kitdb_install(1);
        init_file("dbfdef", "", "", 1);
        ReportDbDesc& d = report_db_desc();
        const int db = open_file("DBFDATA", int(sizeof(DictRecord)), d.keys, d.fields, 20, 1);
        if (db < 0) std::abort();
        for (int i = 1; i <= kEntries; ++i) {
            DictRecord r{};
            r.entrynum = i;
            std::snprintf(r.dbfname, sizeof r.dbfname, "TABLE%04d", (i / 20) % 10000);
            std::snprintf(r.fieldname, sizeof r.fieldname, "FIELD%02d", i % 20);
            r.fieldtype = "CNDLM"[i % 5];
            r.width = int16_t(i % 250 + 1);
            r.decimals = int16_t(i % 5);
            if (add_rec(db, &r) != 0) std::abort();
        }
        close_file(db);
        kit_close_all();
        return std::string(tmpl);
    }()};
    return dir.path;
}

void BM_KitReadInKeyOrder(benchmark::State& state) {
    dict_dir();
    long fields[6];
    long read = 0;
    for (auto _ : state) {
        const int t = kit_use("DBFDATA");
        if (t < 0 || kit_index_open("DBFDAT1") < 0) std::abort();
        for (int f = 0; f < 6; ++f) fields[f] = kit_field_at(f + 1);
        long n = 0;
        for (int r = kit_top(); r == 0; r = kit_skip(1)) {
            // The numbers as numbers, the names as text, as a reader of the
            // entries takes them.
            benchmark::DoNotOptimize(kit_field_long(fields[0]));
            for (int f = 1; f <= 3; ++f) benchmark::DoNotOptimize(kit_field_str(fields[f]));
            benchmark::DoNotOptimize(kit_field_long(fields[4]));
            benchmark::DoNotOptimize(kit_field_long(fields[5]));
            ++n;
        }
        if (n != kEntries) std::abort();
        read += n;
        kit_close_all();
    }
    state.counters["entries/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KitReadInKeyOrder)->Unit(benchmark::kMillisecond);

void BM_ReportToFile(benchmark::State& state) {
    dict_dir();
    // The look for Esc reads the in-memory keyboard, which stays empty.
    plat::mem_reset(25, 80, true);
    plat::use_mem_devices();
    long printed = 0;
    for (auto _ : state) {
        kitdb_install(1);
        init_file("dbfdef", "", "", 1);
        const int db = open_report_db();
        if (db < 0) std::abort();
        report_setup(db);
        prt::open_dev("File", "", "");
        build_report();
        prt::close_dev();
        printed += report_state().printed;
        report_reset();
        close_file(db);
    }
    if (printed != long(kEntries) * long(state.iterations())) std::abort();
    state.counters["entries/s"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(fs::file_size("File"));
}
BENCHMARK(BM_ReportToFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchratio::run(argc, argv,
                           {benchratio::time_ratio("report to a file / reading the same entries", "BM_ReportToFile",
                                                   "BM_KitReadInKeyOrder", 1.5)});
}
