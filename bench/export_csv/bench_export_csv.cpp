// dbfkit csv of a table of 1,000,000 records (text with commas, quotes and
// accented letters, numbers with and without decimals, dates, logicals,
// some deleted), timed beside a python3-dbfread script that writes the same
// CSV; both outputs must be equal byte for byte. Prints seconds and the
// ratio with its target.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_table.h"

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = start_bench("bench_export_csv", records);
    RunResult ours = run_command(bench_dbfkit(DBFKIT_PATH) + " csv BIG > ours.csv");
    RunResult theirs = run_command(std::string("/usr/bin/python3 ") + DBFREAD_SCRIPT + " BIG.DBF theirs.csv");
    bool same = slurp("ours.csv") == slurp("theirs.csv");
    std::printf("records:            %ld\n", records);
    std::printf("dbfkit csv:         %.2f s, peak %ld KB\n", ours.seconds, ours.peak_kb);
    std::printf("python3-dbfread:    %.2f s\n", theirs.seconds);
    std::printf("ours / theirs:      %.3f (target at most 0.200)\n", ours.seconds / theirs.seconds);
    std::printf("same CSV:           %s\n", same ? "yes" : "NO");
    leave_bench_dir(dir);
    return same ? 0 : 1;
}
