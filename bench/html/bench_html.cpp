// dbfkit html of a dictionary of 99,999 entries over 2,000 tables, timed
// beside dbfkit compare on the same directory: three runs of each, their
// minimum, median and maximum, the ratio of the medians (target: under 2)
// and the size of the site written. With a directory named, the tables
// are made there and kept (to look at the site, or to profile a run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTables = 2000;
constexpr long kEntries = 99999;

struct Field {
    std::string name;
    char type;
    int width, decimals;
};

// The fields of table t: a few names every table shares (one of them
// disagreeing now and then), the rest its own.
std::vector<Field> fields_of(int t, int count) {
    std::vector<Field> f = {{"ID", 'N', 8, 0}, {"NAME", 'C', 30, 0}, {"CREATED", 'D', 8, 0},
                            {"AMOUNT", 'N', 10, t % 50 ? 2 : 3}, {"NOTE", 'C', 60, 0}};
    for (int i = static_cast<int>(f.size()); i < count; ++i)
        f.push_back({"F" + std::to_string(t) + "_" + std::to_string(i), i % 3 ? 'C' : 'N', 4 + i % 20, 0});
    f.resize(static_cast<size_t>(count));
    return f;
}

bool make_directory() {
    std::vector<KitFieldDef> dict = {kit_field_def("ENTRYNUM", 'N', 5), kit_field_def("DBFNAME", 'C', 13),
                                     kit_field_def("FIELDNAME", 'C', 10), kit_field_def("FIELDTYPE", 'C', 1),
                                     kit_field_def("WIDTH", 'N', 3), kit_field_def("DECIMALS", 'N', 2)};
    long entry = 0;
    std::vector<std::vector<Field>> tables;
    for (int t = 0; t < kTables; ++t) {
        const long left = kEntries - entry;
        const int count = static_cast<int>(std::min<long>(50, left - (kTables - 1 - t)));
        tables.push_back(fields_of(t, count));
        entry += count;
        std::vector<KitFieldDef> defs;
        for (const Field& f : tables.back()) defs.push_back(kit_field_def(f.name.c_str(), f.type, f.width, f.decimals));
        // Every tenth table has one field wider than the dictionary says.
        if (t % 10 == 0) defs.back().width = static_cast<uint16_t>(defs.back().width + 1);
        const std::string name = "T" + std::to_string(t);
        if (kit_create(name.c_str(), static_cast<int>(defs.size()), defs.data(), 0) < 0) return false;
        kit_close_all();
    }
    if (kit_create("DBFDATA", static_cast<int>(dict.size()), dict.data(), 0) < 0) return false;
    long number = 0;
    for (int t = 0; t < kTables; ++t) {
        const std::string name = "T" + std::to_string(t);
        for (const Field& f : tables[static_cast<size_t>(t)]) {
            kit_blank();
            kit_replace_long(kit_field_ref("ENTRYNUM"), ++number);
            kit_replace_str(kit_field_ref("DBFNAME"), name.c_str());
            kit_replace_str(kit_field_ref("FIELDNAME"), f.name.c_str());
            const char type[2] = {f.type, 0};
            kit_replace_str(kit_field_ref("FIELDTYPE"), type);
            kit_replace_long(kit_field_ref("WIDTH"), f.width);
            kit_replace_long(kit_field_ref("DECIMALS"), f.decimals);
            if (kit_append() != 0) return false;
        }
    }
    kit_close_all();
    std::printf("entries:            %ld in %d tables\n", number, kTables);
    return number == kEntries;
}

double run_seconds(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // compare exits 1 when the two differ, as they do here.
    if (rc != 0 && !(WIFEXITED(rc) && WEXITSTATUS(rc) == 1)) {
        std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
        std::exit(1);
    }
    return s;
}

struct Runs {
    double min, median, max;
};

Runs three(const std::string& command) {
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) t.push_back(run_seconds(command));
    std::sort(t.begin(), t.end());
    return {t[0], t[1], t[2]};
}

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench_html_XXXXXX";
    const bool keep = argc > 1;
    if (keep) fs::create_directories(argv[1]);
    else if (!mkdtemp(tmpl)) return 1;
    fs::path dir = keep ? fs::absolute(argv[1]) : fs::path(tmpl);
    fs::current_path(dir);
    if (!make_directory()) {
        std::fprintf(stderr, "cannot make the directory\n");
        return 1;
    }
    const Runs compare = three(std::string(DBFKIT_PATH) + " compare > compare.txt");
    const Runs html = three(std::string(DBFKIT_PATH) + " html -o site > /dev/null");
    uintmax_t bytes = 0, pages = 0;
    for (const auto& e : fs::directory_iterator(dir / "site")) {
        bytes += e.file_size();
        ++pages;
    }
    const double ratio = html.median / compare.median;
    std::printf("dbfkit compare:     min %.2f s, median %.2f s, max %.2f s\n", compare.min, compare.median, compare.max);
    std::printf("dbfkit html:        min %.2f s, median %.2f s, max %.2f s\n", html.min, html.median, html.max);
    std::printf("html / compare:     %.2f (medians; target under 2)\n", ratio);
    std::printf("site:               %ju pages, %.1f MB\n", pages, static_cast<double>(bytes) / 1e6);
    fs::current_path("/");
    if (!keep) fs::remove_all(dir);
    return ratio < 2 ? 0 : 1;
}
