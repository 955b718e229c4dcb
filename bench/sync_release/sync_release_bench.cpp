// What syncing written files before a lock is released costs per append:
// shared-mode appends (each under the header lock, with one index) with
// the sync off and on, in the directory KORAL_BENCH_DIR names (a local
// disk by default: /tmp; point it at a FUSE mount such as sshfs, or at
// tmpfs, to measure there). On a network mount the kit syncs by itself;
// here the mode is set so that both cases run on the same directory.
#include "kit/kit.h"
#include "platform/sync_release.h"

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

void BM_AppendShared(benchmark::State& state) {
    const std::string dir = bench_dir();
    if (dir.empty()) {
        state.SkipWithError("no directory for the table");
        return;
    }
    kit_reset();
    plat::sync_reset();
    KitFieldDef f[2] = {kit_field_def("ID", 'N', 8), kit_field_def("NAME", 'C', 20)};
    kit_create((dir + "/T").c_str(), 2, f, 0);
    kit_index_create((dir + "/TID").c_str(), "ID", 0, 0);
    plat::sync_state().mode = state.range(0) ? plat::SYNC_ALWAYS : plat::SYNC_NEVER;
    long i = 0;
    for (auto _ : state) {
        kit_blank();
        kit_replace_long(kit_field_at(1), i);
        kit_replace_str(kit_field_at(2), "name");
        if (kit_append() != 0) state.SkipWithError("append failed");
        ++i;
    }
    state.SetItemsProcessed(i);
    state.counters["syncs_per_append"] = i ? double(plat::sync_state().syncs) / double(i) : 0;
    kit_reset();
    plat::sync_reset();
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) perror("rm");
}
BENCHMARK(BM_AppendShared)->ArgName("sync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
