// Generation of the benchmark's records, seek keys and appended records.
#include "workload.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Every run starts from this constant, so the data repeats. The state carries on between calls of
// make_workload, so a second table size draws other records than it would alone. It must not be
// zero, because the shifts and xors would then give zero for ever.
uint64_t rng_state = 0x9E3779B97F4A7C15ULL;

uint64_t next_random() {
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 7;
    rng_state ^= rng_state << 17;
    return rng_state;
}

const char* const cities[] = {
    "Aachen", "Berlin", "Bonn", "Bremen", "Chemnitz", "Cologne", "Dortmund", "Dresden",
    "Essen", "Frankfurt", "Freiburg", "Hamburg", "Hanover", "Kiel", "Leipzig", "Mainz",
    "Munich", "Muenster", "Nuremberg", "Potsdam", "Rostock", "Stuttgart", "Ulm", "Wiesbaden",
};

Row random_row() {
    Row r;
    r.name.resize(10);
    for (char& c : r.name) c = static_cast<char>('A' + next_random() % 26);
    // The remainder is made signed before the subtraction. A draw of 12345678 gives -37654322
    // cents, so -376543.22.
    long cents = static_cast<long>(next_random() % 100000000) - 50000000;
    r.amount = double(cents) / 100.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12.2f", r.amount);
    r.amount_text = buf;
    r.city = cities[next_random() % (sizeof cities / sizeof cities[0])];
    r.city += " " + std::to_string(next_random() % 1000);
    return r;
}

}  // namespace

Workload& workload() {
    static Workload w;
    return w;
}

void make_workload() {
    Workload& w = workload();
    if (w.records < 1) w.records = 1;
    w.rows.clear();
    for (long i = 0; i < w.records; ++i) w.rows.push_back(random_row());
    w.new_rows.clear();
    for (long i = 0; i < w.appends; ++i) w.new_rows.push_back(random_row());
    w.seek_keys.clear();
    // Keys are drawn with repetition. The remainder needs a row to exist, which the minimum of one
    // record ensures.
    for (long i = 0; i < w.seeks; ++i)
        w.seek_keys.push_back(w.rows[next_random() % w.rows.size()].name);

    // mkdtemp writes the name it chose over the X's in this same string.
    std::string base = std::filesystem::temp_directory_path() / "kit_vs_sqlite.XXXXXX";
    if (!mkdtemp(base.data())) {
        std::perror("kit_vs_sqlite: mkdtemp");
        std::exit(1);
    }
    w.dir = base;
    std::filesystem::current_path(w.dir);
}

void remove_workload() {
    Workload& w = workload();
    std::error_code ec;
    // Step out first, so that the process is not left in a deleted directory when the next size
    // starts.
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(w.dir, ec);
}
