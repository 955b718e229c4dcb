// The start-up check of the dictionary's indexes: each index's stamp is
// compared with the table's count when it is opened (one read of its
// header, which the open reads anyway, under a brief lock of the table's
// append byte). Measured on the batch open (open_dict_table) and on the
// open of an entry-screen pass (open_dictionary: the index check, the
// structure check of damaged files, the file-set open), with the check on
// and off, for 30,000 and 99,999 entries; and the walk that an index
// without a stamp costs once.
#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dict/dict_files.h"
#include "dict/interactive.h"
#include "kit/kit.h"
#include "records/dbfdata.h"
#include "records/kitdb.h"

namespace fs = std::filesystem;

namespace {

// The two dictionary sizes; STARTUP_BENCH_ENTRIES gives a smaller pair
// (it and three times it) for a short run.
const long kSmall = benchratio::size("STARTUP_BENCH_ENTRIES", 30000);
const long kLarge = kSmall == 30000 ? 99999 : 3 * kSmall;

struct Scratch {
    fs::path old, dir;
    explicit Scratch(long entries) {
        char tmpl[] = "/tmp/bench_startup_XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        old = fs::current_path();
        dir = tmpl;
        fs::current_path(dir);
        kit_reset();
        // The records first, the indexes built from them after.
        if (kit_use_or_create(DICT_TABLE, DICT_FIELD_COUNT, dict_dbf_fields) < 0 || kit_lock_table(0) != 0) std::abort();
        for (long i = 1; i <= entries; ++i) {
            kit_blank();
            kit_replace_long(kit_field_ref("ENTRYNUM"), i);
            kit_replace_str(kit_field_ref("DBFNAME"), i % 7 ? "ORDERS" : "PARTS");
            kit_replace_str(kit_field_ref("FIELDNAME"), ("F" + std::to_string(i)).c_str());
            kit_replace_str(kit_field_ref("FIELDTYPE"), "C");
            kit_replace_long(kit_field_ref("WIDTH"), 10);
            kit_replace_long(kit_field_ref("DECIMALS"), 0);
            if (kit_append() < 0) std::abort();
        }
        kit_unlock_table();
        kit_close_all();
        if (open_dict_table() < 0) std::abort();
        kit_close_all();
    }
    ~Scratch() {
        kit_close_all();
        fs::current_path(old);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// state.range(0): entries; range(1): the check on (1) or off (0).
void BM_BatchOpen(benchmark::State& state) {
    Scratch s(state.range(0));
    kit_set_index_repair(state.range(1) != 0);
    for (auto _ : state) {
        if (open_dict_table() < 0) state.SkipWithError("open failed");
        kit_close_all();
    }
    kit_set_index_repair(true);
    state.SetLabel(state.range(1) ? "check on" : "check off");
}
BENCHMARK(BM_BatchOpen)->Args({kSmall, 1})->Args({kSmall, 0})->Args({kLarge, 1})->Args({kLarge, 0})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EntryScreenOpen(benchmark::State& state) {
    Scratch s(state.range(0));
    kitdb_install(1);
    kit_set_index_repair(state.range(1) != 0);
    for (auto _ : state) {
        open_dictionary(0);
        close_dictionary();
    }
    kit_set_index_repair(true);
    state.SetLabel(state.range(1) ? "check on" : "check off");
}
BENCHMARK(BM_EntryScreenOpen)->Args({kSmall, 1})->Args({kSmall, 0})->Args({kLarge, 1})->Args({kLarge, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// An index without a stamp (another tool's, or one written before stamps)
// is walked against every record once and stamped.
void BM_WalkWithoutStamp(benchmark::State& state) {
    Scratch s(state.range(0));
    std::string bytes;
    {
        FILE* f = std::fopen("DBFDAT3.NDX", "rb");
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
    }
    bytes.replace(500, 12, std::string(12, '\0'));
    for (auto _ : state) {
        state.PauseTiming();
        FILE* f = std::fopen("DBFDAT3.NDX", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        state.ResumeTiming();
        if (kit_use(DICT_NAME) < 0 || kit_index_open("DBFDAT3") < 0) state.SkipWithError("open failed");
        kit_close_all();
    }
    if (!kit_take_notices().empty()) state.SkipWithError("the walk rebuilt a sound index");
}
BENCHMARK(BM_WalkWithoutStamp)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // What the check adds to each open of the large dictionary.
    const std::string n = std::to_string(kLarge);
    return benchratio::run(
        argc, argv,
        {benchratio::time_ratio("batch open, check on / off", "BM_BatchOpen/" + n + "/1/real_time",
                                "BM_BatchOpen/" + n + "/0/real_time", 1.2),
         benchratio::time_ratio("entry screen open, check on / off", "BM_EntryScreenOpen/" + n + "/1/real_time",
                                "BM_EntryScreenOpen/" + n + "/0/real_time", 1.2)});
}
