// Benchmarks of the kit's table side: appending records (with and without
// an open index), walking a table in record and index order, random reads
// by record number, and seeks.
#include "kit/kit.h"

#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// KIT_BENCH_TABLE: the records of the walked tables other than 10,000.
const long kRecords = benchratio::size("KIT_BENCH_TABLE", 10000);

// A fresh directory holding a table of n records, current in the kit.
struct BenchTable {
    std::string dir;
    // The kit's current table is shared state, so only one BenchTable should live at a time. The
    // index is made while the table is still empty, so every append has to keep it up to date.
    explicit BenchTable(long n, bool index = false) {
        char tmpl[] = "/tmp/kit_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        kit_reset();
        // Zeroed, so the decimals of ID and NAME are 0 without being set.
        KitFieldDef f[3] = {};
        std::strcpy(f[0].name, "ID");
        f[0].type = 'N';
        f[0].width = 8;
        std::strcpy(f[1].name, "NAME");
        f[1].type = 'C';
        f[1].width = 20;
        std::strcpy(f[2].name, "AMOUNT");
        f[2].type = 'N';
        f[2].width = 10;
        f[2].decimals = 2;
        kit_create((dir + "/T").c_str(), 3, f, 0);
        if (index) kit_index_create((dir + "/TNAME").c_str(), "NAME", 0, 0);
        for (long i = 0; i < n; ++i) append(i);
    }
    ~BenchTable() {
        kit_reset();
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) perror("rm");
    }
    // Writes to whatever table is current in the kit, which is why it can be static; a BenchTable
    // must be alive.
    static void append(long i) {
        kit_blank();
        kit_replace_long(kit_field_at(1), i);
        // Both numbers are prime, so the names come in scattered order and do not repeat for i
        // below 100003: 1 gives name7919, 13 gives name2944.
        std::string name = "name" + std::to_string((i * 7919) % 100003);
        kit_replace_str(kit_field_at(2), name.c_str());
        kit_replace(kit_field_at(3), std::to_string(i % 1000).c_str());
        kit_append();
    }
};

// The table starts empty and grows with each pass, so the time is an average over its sizes.
// Argument 1 keeps an index open, 0 none.
void BM_Append(benchmark::State& state) {
    BenchTable t(0, state.range(0) != 0);
    long i = 0;
    for (auto _ : state) BenchTable::append(i++);
    state.SetItemsProcessed(i);
}
BENCHMARK(BM_Append)->Arg(0)->Arg(1);

void BM_WalkRecordOrder(benchmark::State& state) {
    BenchTable t(kRecords);
    for (auto _ : state) {
        long sum = 0;
        // The kit's calls return 0 while there is a record to stand on; any other result ends the
        // walk.
        for (int r = kit_top(); r == 0; r = kit_skip(1)) sum += kit_field_long(kit_field_at(1));
        benchmark::DoNotOptimize(sum);
    }
    // Counts records, not walks, so the rate printed is records per second.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkRecordOrder);

// Same loop as the walk in record order, but with the index open and without reading a field.
void BM_WalkIndexOrder(benchmark::State& state) {
    BenchTable t(kRecords, true);
    for (auto _ : state) {
        long n = 0;
        for (int r = kit_top(); r == 0; r = kit_skip(1)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkIndexOrder);

void BM_RandomGo(benchmark::State& state) {
    BenchTable t(kRecords);
    long r = 1;
    for (auto _ : state) {
        // The remainder plus 1 keeps r within 1 to kRecords. With 10,000 records, 1 leads to 8272
        // and that to 7713.
        r = (r * 48271) % kRecords + 1;
        kit_go(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomGo);

void BM_Seek(benchmark::State& state) {
    BenchTable t(kRecords, true);
    long i = 0;
    for (auto _ : state) {
        // Same formula as in append. With 10,000 records, i up to 9,999 asks for names that were
        // appended, and from there to 100,002 for names that were not.
        std::string key = "name" + std::to_string((i++ * 7919) % 100003);
        benchmark::DoNotOptimize(kit_seek(key.c_str()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Seek);

}  // namespace

int main(int argc, char** argv) {
    // The names must match the registered ones, with the argument after the slash.
    return benchratio::run(
        argc, argv,
        {benchratio::time_ratio("append with an index open / without", "BM_Append/1", "BM_Append/0", 3.0),
         benchratio::time_ratio("walk in index order / in record order", "BM_WalkIndexOrder", "BM_WalkRecordOrder",
                                2.0)});
}
