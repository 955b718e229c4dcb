// What the export benches share: the table of 1,000,000 records they read,
// a scratch directory, the dbfkit under test and the timing of one command
// with the peak memory of the processes it ran.
#pragma once

#include <string>

// Creates the table NAME.DBF in the current directory: text with commas,
// quotes and a few accented letters, numbers with and without decimals,
// dates, logicals, one record in a thousand deleted. False on a failure.
bool make_bench_table(const char* name, long records);

// The dbfkit to time: KORAL_BENCH_DBFKIT when set (to measure another
// build on the same table), else the one built beside the bench.
std::string bench_dbfkit(const char* built);

struct RunResult {
    double seconds = 0;
    long peak_kb = 0;   // the largest resident set of the command's processes
};
// Runs command through /bin/sh; ends the bench when it fails.
RunResult run_command(const std::string& command);

// A fresh directory under /tmp, made current, holding BIG.DBF of that many
// records (the bench ends when it cannot be made); removed by
// leave_bench_dir.
std::string start_bench(const char* what, long records);
void leave_bench_dir(const std::string& dir);

std::string slurp(const std::string& path);
