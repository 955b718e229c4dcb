// The table, the scratch directory and the timed commands of the export
// benches.
#include "bench_table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/kit.h"

// Every value is computed from the record number r, so two runs with the same count hold the same
// data and their times can be compared.
bool make_bench_table(const char* name, long records) {
    KitFieldDef f[] = {kit_field_def("ID", 'N', 8), kit_field_def("NAME", 'C', 24), kit_field_def("CITY", 'C', 16),
                       kit_field_def("AMOUNT", 'N', 10, 2), kit_field_def("BORN", 'D', 8), kit_field_def("OK", 'L', 1)};
    if (kit_create(name, 6, f, 0) < 0) return false;
    long id = kit_field_ref("ID"), nm = kit_field_ref("NAME"), city = kit_field_ref("CITY"),
         amount = kit_field_ref("AMOUNT"), born = kit_field_ref("BORN"), ok = kit_field_ref("OK");
    // "M\x81ller": u-umlaut in code page 437.
    static const char* names[] = {"Miller", "O'Brien", "Smith, John", "\"Ace\" Tools", "Zeller", "M\x81ller"};
    // Names and cities are both picked by r % 6, so the pairs are fixed: record 6 is Miller in
    // Bonn. The empty entry leaves CITY blank in one record of six.
    static const char* cities[] = {"Bonn", "Aachen", "Essen", "", "Dortmund", "K\x94ln"};
    char text[32];
    for (long r = 1; r <= records; ++r) {
        kit_blank();
        kit_replace_long(id, r);
        std::snprintf(text, sizeof text, "%s %ld", names[r % 6], r % 1000);
        kit_replace_str(nm, text);
        kit_replace_str(city, cities[r % 6]);
        // For r = 1 this is 37 - 50000 and cents 01, "-49963.01". Whole parts run from -50000 to
        // 49999, so the text fits the ten places of AMOUNT.
        std::snprintf(text, sizeof text, "%ld.%02ld", (r * 37) % 100000 - 50000, r % 100);
        kit_replace(amount, text);
        // The day stays within 1 to 28, so the date is valid in every month: r = 1 gives 19510202.
        // Every seventh record gets an empty date instead.
        std::snprintf(text, sizeof text, "%04ld%02ld%02ld", 1950 + r % 70, 1 + r % 12, 1 + r % 28);
        kit_replace(born, r % 7 == 0 ? "" : text);
        kit_replace(ok, r % 3 == 0 ? "T" : r % 3 == 1 ? "F" : "");
        if (kit_append() != 0) return false;
    }
    // Records 10, 1010, 2010 and so on; a table of fewer than ten has none deleted.
    for (long r = 10; r <= records; r += 1000) kit_delete(r);
    kit_close_all();
    return true;
}

std::string bench_dbfkit(const char* built) {
    const char* other = std::getenv("KORAL_BENCH_DBFKIT");
    return other && *other ? other : built;
}

RunResult run_command(const std::string& command) {
    RunResult r;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Reached past this call only when the shell cannot be started. _exit then leaves without
        // flushing the stdio buffers copied from the parent, and 127 makes the parent's check
        // below fail.
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage use{};
    // wait4 reports the use of this one child and the descendants it waited for, so an earlier
    // command's peak does not carry over into the next result.
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
        std::exit(1);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kb = use.ru_maxrss;
    return r;
}

std::string start_bench(const char* what, long records) {
    // mkdtemp writes the chosen letters over the X's in place, so tmpl holds the real path
    // afterwards.
    std::string tmpl = std::string("/tmp/") + what + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    // Must come before the table is made: the table and the benches' commands use bare names such
    // as BIG.
    std::filesystem::current_path(tmpl);
    if (!make_bench_table("BIG", records)) {
        std::fprintf(stderr, "cannot make the table\n");
        std::exit(1);
    }
    return tmpl;
}

void leave_bench_dir(const std::string& dir) {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}

// Binary, so that outputs can be compared byte for byte; a file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
