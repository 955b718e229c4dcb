// dbfkit sql --dialect sqlite of a table of 1,000,000 records loaded by the
// sqlite3 shell, beside ogr2ogr (GDAL) loading the same table into SQLite;
// both databases must hold the same number of rows. Prints the seconds and
// the ratio with its target.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_table.h"

namespace {

long rows_in(const std::string& db, const std::string& table) {
    RunResult r = run_command("sqlite3 " + db + " 'SELECT count(*) FROM " + table + "' > count.txt");
    (void)r;
    return std::atol(slurp("count.txt").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = start_bench("bench_export_sql", records);
    RunResult ours = run_command(bench_dbfkit(DBFKIT_PATH) + " sql --dialect sqlite BIG | sqlite3 ours.db");
    RunResult theirs = run_command("ogr2ogr -f SQLite theirs.db BIG.DBF");
    long ours_rows = rows_in("ours.db", "\"BIG\""), their_rows = rows_in("theirs.db", "big");
    double ratio = ours.seconds / theirs.seconds;
    std::printf("records:            %ld\n", records);
    std::printf("dbfkit sql|sqlite3: %.2f s\n", ours.seconds);
    std::printf("ogr2ogr -f SQLite:  %.2f s\n", theirs.seconds);
    std::printf("ours / theirs:      %.3f (target at most 0.700)\n", ratio);
    std::printf("rows:               %ld and %ld%s\n", ours_rows, their_rows,
                ours_rows == their_rows ? "" : " (NOT the same)");
    leave_bench_dir(dir);
    return ours_rows == their_rows ? 0 : 1;
}
