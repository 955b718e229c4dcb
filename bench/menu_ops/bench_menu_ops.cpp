// The main menu's table work: Create of a 128-field table from its entries
// (backup chain included), and Pack of a dictionary of 30,000 entries of
// which every tenth is deleted, with its three indexes open and rebuilt, as
// the menu packs it; beside it `dbfkit pack` on the same files (one process
// per pack, as a user would run it).
#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dict/db_create.h"
#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "dict/menu_ops.h"
#include "dict/menu_say.h"
#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

// MENU_BENCH_ENTRIES: another size (a short run).
const int kEntries = int(benchratio::size("MENU_BENCH_ENTRIES", 30000));

struct Scratch {
    fs::path old, dir;
    Scratch() {
        char tmpl[] = "/tmp/bench_menu_XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        old = fs::current_path();
        dir = tmpl;
        fs::current_path(dir);
        kit_reset();
        menu_say_state().show = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
        // Create asks before it starts: Yes.
        menu_say_state().ask = [](const std::string&, const std::vector<std::string>&) { return 0; };
    }
    ~Scratch() {
        kit_close_all();
        fs::current_path(old);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Starts from a blank record, sets the six fields by name and appends it. A failed append ends the
// program, since a short dictionary would falsify the counts.
void append_entry(long num, const char* db, const std::string& field, const char* type, int width) {
    kit_blank();
    kit_replace_long(kit_field_ref("ENTRYNUM"), num);
    kit_replace_str(kit_field_ref("DBFNAME"), db);
    kit_replace_str(kit_field_ref("FIELDNAME"), field.c_str());
    kit_replace_str(kit_field_ref("FIELDTYPE"), type);
    kit_replace_long(kit_field_ref("WIDTH"), width);
    kit_replace_long(kit_field_ref("DECIMALS"), 0);
    if (kit_append() < 0) std::abort();
}

void BM_Create128(benchmark::State& state) {
    Scratch s;
    if (open_dict_table() < 0) std::abort();
    // Each type with a width a dBASE table takes.
    const char* types[] = {"C", "N", "D", "L", "M"};
    const int widths[] = {12, 12, 8, 1, 10};
    for (int i = 1; i <= 128; ++i) append_entry(i, "WIDE", "FIELD" + std::to_string(i), types[i % 5], widths[i % 5]);
    std::string sel;
    for (auto _ : state) {
        sel = "WIDE";
        if (create_db(sel) != CREATE_DONE) state.SkipWithError("create failed");
    }
    state.SetItemsProcessed(state.iterations() * 128);
    state.SetLabel("fields of one table per second");
}
BENCHMARK(BM_Create128)->Unit(benchmark::kMillisecond)->UseRealTime();

// DBFDATA.DBF of 30,000 entries, every tenth deleted, with its indexes, kept
// under PACK.* and copied into place before each pack.
void make_packable() {
    if (open_dict_table() < 0) std::abort();
    for (int i = 1; i <= kEntries; ++i) append_entry(i, i % 7 ? "ORDERS" : "PARTS", "F" + std::to_string(i), "C", 10);
    // Marks records 10, 20 and so on up to 30000, 3,000 in all. Record and entry numbers agree
    // because the table started empty.
    for (int i = 10; i <= kEntries; i += 10) kit_delete(i);
    rebuild_indexes(REBUILD_SILENT);
    // Close before copying, so that the saved files are taken from finished ones.
    kit_close_all();
    for (const char* n : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"})
        fs::copy_file(n, std::string("PACK_") + n, fs::copy_options::overwrite_existing);
}

// Overwrites the working files, so no table may be open on them when this is called.
void restore_packable() {
    for (const char* n : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"})
        fs::copy_file(std::string("PACK_") + n, n, fs::copy_options::overwrite_existing);
}

void BM_MenuPack30000(benchmark::State& state) {
    Scratch s;
    make_packable();
    for (auto _ : state) {
        state.PauseTiming();
        restore_packable();
        kit_use(DICT_TABLE);
        for (const char* ix : {"DBFDAT1", "DBFDAT2", "DBFDAT3"}) kit_index_open(ix);
        state.ResumeTiming();
        // Only the pack itself is timed; restoring, opening, checking and closing happen while the
        // clock is paused.
        if (op_pack() != MENU_CHANGED) state.SkipWithError("pack changed nothing");
        state.PauseTiming();
        // 30000 - 3000 leaves 27000 records.
        if (kit_reccount() != kEntries - kEntries / 10) state.SkipWithError("wrong count");
        kit_close_all();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_MenuPack30000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef DBFKIT
// The child process inherits the current directory and so finds the relative names. Its startup is
// part of the measured time.
void BM_DbfkitPack30000(benchmark::State& state) {
    Scratch s;
    make_packable();
    const std::string cmd = std::string(DBFKIT) +
                            " pack DBFDATA.DBF DBFDAT1.NDX DBFDAT2.NDX DBFDAT3.NDX > /dev/null";
    for (auto _ : state) {
        state.PauseTiming();
        restore_packable();
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("dbfkit pack failed");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
// Wall time is needed because the work is done in a child process, whose CPU time does not count
// as this one's.
BENCHMARK(BM_DbfkitPack30000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
    return benchratio::run(argc, argv,
                           {benchratio::time_ratio("the menu's Pack / dbfkit pack", "BM_MenuPack30000/real_time",
                                                   "BM_DbfkitPack30000/real_time", 1.5)});
}
