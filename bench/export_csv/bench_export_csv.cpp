// dbfkit csv of a table of 1,000,000 records (text with commas and quotes,
// numbers with and without decimals, dates, logicals, some deleted), timed
// beside a python3-dbfread script that writes the same CSV; both outputs
// must be equal byte for byte. Prints seconds and the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

// Builds a table in a new temporary directory, lets two outside commands turn it into ours.csv and
// theirs.csv, then compares the two files. The current directory is shared state: main enters the
// temporary directory before make_table, so the bare table name, the shell redirect and slurp all
// resolve there. The timings cover the commands alone, not the table build or the comparison. The
// exit status depends on equal output, while the target ratio is only printed.
bool make_table(const char* name, long records) {
    KitFieldDef f[] = {kit_field_def("ID", 'N', 8), kit_field_def("NAME", 'C', 24), kit_field_def("CITY", 'C', 16),
                       kit_field_def("AMOUNT", 'N', 10, 2), kit_field_def("BORN", 'D', 8), kit_field_def("OK", 'L', 1)};
    if (kit_create(name, 6, f, 0) < 0) return false;
    long id = kit_field_ref("ID"), nm = kit_field_ref("NAME"), city = kit_field_ref("CITY"),
         amount = kit_field_ref("AMOUNT"), born = kit_field_ref("BORN"), ok = kit_field_ref("OK");
    static const char* names[] = {"Miller", "O'Brien", "Smith, John", "\"Ace\" Tools", "Zeller"};
    static const char* cities[] = {"Bonn", "Aachen", "Essen", "", "Dortmund"};
    char text[32];
    for (long r = 1; r <= records; ++r) {
        kit_blank();
        kit_replace_long(id, r);
        // Record 1 gives "O'Brien 1" and record 2 "Smith, John 2", so commas and quotes keep
        // coming up in the text.
        std::snprintf(text, sizeof text, "%s %ld", names[r % 5], r % 1000);
        kit_replace_str(nm, text);
        kit_replace_str(city, cities[r % 5]);
        // Record 1 gives 37 - 50000, hence "-49963.01". The longest text, such as "-50000.00", has
        // 9 characters and fits the field's width of 10.
        std::snprintf(text, sizeof text, "%ld.%02ld", (r * 37) % 100000 - 50000, r % 100);
        kit_replace(amount, text);
        // Days stop at 28, so the date exists in every month; record 1 gives 19510202.
        std::snprintf(text, sizeof text, "%04ld%02ld%02ld", 1950 + r % 70, 1 + r % 12, 1 + r % 28);
        kit_replace(born, r % 7 == 0 ? "" : text);
        kit_replace(ok, r % 3 == 0 ? "T" : r % 3 == 1 ? "F" : "");
        if (kit_append() != 0) return false;
    }
    // Marks records 10, 1010, 2010 and so on, which makes 1000 deleted records in a table of a
    // million.
    for (long r = 10; r <= records; r += 1000) kit_delete(r);
    kit_close_all();
    return true;
}

// std::system waits for the shell to finish, so the time includes starting the shell and the
// program.
double run_seconds(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) {
        std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
        std::exit(1);
    }
    return s;
}

// Binary mode leaves line endings untouched, which a comparison byte for byte needs.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    char tmpl[] = "/tmp/bench_export_csv_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    fs::path dir = tmpl;
    fs::current_path(dir);
    if (!make_table("BIG", records)) {
        std::fprintf(stderr, "cannot make the table\n");
        return 1;
    }
    double ours = run_seconds(std::string(DBFKIT_PATH) + " csv BIG > ours.csv");
    double theirs = run_seconds(std::string("/usr/bin/python3 ") + DBFREAD_SCRIPT + " BIG.DBF theirs.csv");
    bool same = slurp("ours.csv") == slurp("theirs.csv");
    std::printf("records:            %ld\n", records);
    std::printf("dbfkit csv:         %.2f s\n", ours);
    std::printf("python3-dbfread:    %.2f s\n", theirs);
    std::printf("ours / theirs:      %.3f (target at most 0.200)\n", ours / theirs);
    std::printf("same CSV:           %s\n", same ? "yes" : "NO");
    // Steps out of the directory before it is removed.
    fs::current_path("/");
    fs::remove_all(dir);
    return same ? 0 : 1;
}
