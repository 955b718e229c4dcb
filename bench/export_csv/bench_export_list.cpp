// dbfkit list of a table of 1,000,000 records beside dbview (Debian's
// dBASE III viewer) listing the same table, both to /dev/null; prints the
// seconds, the ratio and dbfkit's peak memory with their targets.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_table.h"

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = start_bench("bench_export_list", records);
    RunResult ours = run_command(bench_dbfkit(DBFKIT_PATH) + " list BIG > /dev/null");
    RunResult theirs = run_command("dbview BIG.DBF > /dev/null");
    double ratio = ours.seconds / theirs.seconds;
    bool fits = ratio <= 0.8 && ours.peak_kb <= 16 * 1024;
    std::printf("records:            %ld\n", records);
    std::printf("dbfkit list:        %.2f s, peak %ld KB\n", ours.seconds, ours.peak_kb);
    std::printf("dbview:             %.2f s, peak %ld KB\n", theirs.seconds, theirs.peak_kb);
    std::printf("ours / theirs:      %.3f (target at most 0.800)\n", ratio);
    std::printf("dbfkit peak:        %.1f MB (target at most 16 MB)\n", static_cast<double>(ours.peak_kb) / 1024.0);
    std::printf("within targets:     %s\n", fits ? "yes" : "NO");
    leave_bench_dir(dir);
    return 0;
}
