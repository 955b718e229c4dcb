// What syncing written files before a lock is released costs per append:
// shared-mode appends (each under the header lock, with one index) with
// the sync off and on, in the directory KORAL_BENCH_DIR names (a local
// disk by default: /tmp; point it at a FUSE mount such as sshfs, or at
// tmpfs, to measure there). On a network mount the kit syncs by itself;
// here the mode is set so that both cases run on the same directory.
#include "kit/kit.h"
#include "platform/sync_release.h"

#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string bench_dir() {
    const char* d = std::getenv("KORAL_BENCH_DIR");
    std::string tmpl = std::string(d && *d ? d : "/tmp") + "/sync_bench_XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// A table with one index in a fresh directory, current in the kit, with
// the sync mode of the benchmark's argument; removed at the end.
struct SyncTable {
    std::string dir;
    explicit SyncTable(benchmark::State& state) : dir(bench_dir()) {
        kit_reset();
        plat::sync_reset();
        if (dir.empty()) return;
        KitFieldDef f[2] = {kit_field_def("ID", 'N', 8), kit_field_def("NAME", 'C', 20)};
        kit_create((dir + "/T").c_str(), 2, f, 0);
        kit_index_create((dir + "/TID").c_str(), "ID", 0, 0);
        plat::sync_state().mode = state.range(0) ? plat::SYNC_ALWAYS : plat::SYNC_NEVER;
    }
    ~SyncTable() {
        kit_reset();
        plat::sync_reset();
        const std::string cmd = "rm -rf '" + dir + "'";
        if (!dir.empty() && std::system(cmd.c_str()) != 0) perror("rm");
    }
    static bool append(long i) {
        kit_blank();
        kit_replace_long(kit_field_at(1), i);
        kit_replace_str(kit_field_at(2), "name");
        return kit_append() == 0;
    }
};

void report(benchmark::State& state, long appends) {
    state.SetItemsProcessed(appends);
    state.counters["syncs_per_append"] = appends ? double(plat::sync_state().syncs) / double(appends) : 0;
}

// One append at a time in shared mode: each under the header lock.
void BM_AppendShared(benchmark::State& state) {
    SyncTable t(state);
    if (t.dir.empty()) return state.SkipWithError("no directory for the table");
    long i = 0;
    for (auto _ : state)
        if (!SyncTable::append(i++)) state.SkipWithError("append failed");
    report(state, i);
}
BENCHMARK(BM_AppendShared)->ArgName("sync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100 appends under the whole-table lock, as an import makes them: the
// sync comes once, when the lock is released.
void BM_AppendHeld100(benchmark::State& state) {
    SyncTable t(state);
    if (t.dir.empty()) return state.SkipWithError("no directory for the table");
    long i = 0;
    for (auto _ : state) {
        kit_lock_table(0);
        for (int k = 0; k < 100; ++k)
            if (!SyncTable::append(i++)) state.SkipWithError("append failed");
        kit_unlock_table();
    }
    report(state, i);
}
BENCHMARK(BM_AppendHeld100)->ArgName("sync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // What a sync costs is the disk's; what the kit decides is how many it
    // makes. Under the whole-table lock the syncs come once for 100
    // appends, one per file written, against those of every single append.
    return benchratio::run(argc, argv,
                           {benchratio::counter_ratio("syncs per append: 100 held / one at a time", "syncs_per_append",
                                                      "BM_AppendHeld100/sync:1", "BM_AppendShared/sync:1", 0.01)});
}
