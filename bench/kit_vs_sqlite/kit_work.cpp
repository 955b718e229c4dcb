// The kit's side of the benchmark: the table BENCH (NAME C(10), AMOUNT
// N(12,2), CITY C(20)) with the indexes BNAME and BAMOUNT, and the copy APPS
// that takes the appended records under three open indexes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kit/kit.h"
#include "kit/ndx/ndx.h"
#include "workload.h"

namespace {

// Carries out the load, index builds, scan, seeks and appends through the kit's calls. kit_load
// must run first; after that the work functions act on whichever table is current and on the field
// references in side, so kit_reopen or kit_prepare_appends has to come before them. Scans, seeks
// and appends return a Tally that can be checked against the other engine's. The locked variants
// run the same functions between taking and releasing the table lock, and a failed kit call ends
// the process through die.
struct KitSide {
    long f_name = -1, f_amount = -1, f_city = -1;
};
KitSide side;

void report(int number, const char* text) {
    std::fprintf(stderr, "kit_vs_sqlite: kit error %d: %s\n", number, text ? text : "");
}

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "kit_vs_sqlite: %s failed (kit error %d: %s)\n", what, kit_error(),
                 kit_error_text(kit_error()));
    std::exit(1);
}

// Closing everything first also drops indexes opened by earlier work. The references are looked up
// again because they belong to the table now current.
void use(const char* table) {
    kit_close_all();
    if (kit_use(table) < 0) die("kit_use");
    side.f_name = kit_field_ref("NAME");
    side.f_amount = kit_field_ref("AMOUNT");
    side.f_city = kit_field_ref("CITY");
    if (side.f_name < 0 || side.f_amount < 0 || side.f_city < 0) die("kit_field_ref");
}

// The amount goes in as prepared text, so no number formatting is timed here. kit_blank comes
// first to start a new record.
void append_row(const Row& r) {
    kit_blank();
    kit_replace_str(side.f_name, r.name.c_str());
    kit_replace(side.f_amount, r.amount_text.c_str());
    kit_replace_str(side.f_city, r.city.c_str());
    if (kit_append() < 0) die("kit_append");
}

}  // namespace

// A cache megabyte is 2048 blocks of 512 bytes, so a setting of 64 means 131072 blocks; the record
// cache is set in bytes instead. The indexes are built only after all rows are in, which makes
// them bulk builds.
void kit_load() {
    kit_set_error_handler(report);
    // KIT_BENCH_CACHE_MB bounds the locked mode's block cache (default 64).
    if (const char* mb = std::getenv("KIT_BENCH_CACHE_MB"))
        ndx::settings().cache_blocks = size_t(std::atol(mb)) * 2048;
    // KIT_BENCH_RECORD_CACHE_MB bounds the locked mode's record cache (default 64).
    if (const char* mb = std::getenv("KIT_BENCH_RECORD_CACHE_MB"))
        kit_set_record_cache(std::atol(mb) << 20);
    const KitFieldDef defs[] = {{"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 12, 2}, {"CITY", 'C', 20, 0}};
    if (kit_create("BENCH", 3, defs, 0) < 0) die("kit_create");
    use("BENCH");
    for (const Row& r : workload().rows) append_row(r);
    // A count that differs from the workload would spoil every later comparison, so it stops the
    // run.
    if (kit_reccount() != workload().records) die("loading the table");
    kit_build_char_index();
    kit_build_num_index();
    kit_close_all();
}

// Leaves BENCH open without an index, so a timed build or scan starts from the same state each
// time.
void kit_reopen() { use("BENCH"); }

void kit_build_char_index() {
    if (kit_index_create("BNAME", "NAME", 0, 0) < 0) die("kit_index_create NAME");
}

void kit_build_num_index() {
    if (kit_index_create("BAMOUNT", "AMOUNT", 0, 0) < 0) die("kit_index_create AMOUNT");
}

Tally kit_scan_by_name() {
    Tally t;
    if (kit_index_open("BNAME") < 0) die("kit_index_open");
    int rc = kit_top();
    while (rc == 0) {
        ++t.rows;
        t.sum += kit_field_double(side.f_amount);
        // Byte 0 of a DBF record is the deletion mark, so the first field starts at byte 1.
        t.letters += kit_record_buffer()[1];   // the first letter of NAME
        rc = kit_skip(1);
    }
    // A positive code is the normal end of the table; only a negative one is an error.
    if (rc < 0) die("kit_skip");
    return t;
}

Tally kit_seek_names() {
    Tally t;
    if (kit_index_open("BNAME") < 0) die("kit_index_open");
    for (const std::string& key : workload().seek_keys) {
        int rc = kit_seek(key.c_str());
        if (rc < 0) die("kit_seek");
        // A positive code means the key was not found. It adds nothing to the tally, so a missed
        // key shows up as a lower row count.
        if (rc == 0) {
            ++t.rows;
            t.sum += kit_field_double(side.f_amount);
            t.letters += kit_record_buffer()[1];
        }
    }
    return t;
}

// BENCH is closed before its file is copied. Overwriting APPS and creating its indexes anew gives
// each run the same starting rows, and the three indexes stay open for the appends to update.
void kit_prepare_appends() {
    kit_close_all();
    std::filesystem::copy_file("BENCH.DBF", "APPS.DBF",
                               std::filesystem::copy_options::overwrite_existing);
    use("APPS");
    if (kit_index_create("ANAME", "NAME", 0, 0) < 0 ||
        kit_index_create("AAMOUNT", "AMOUNT", 0, 0) < 0 ||
        kit_index_create("ACITY", "CITY", 0, 0) < 0)
        die("kit_index_create for the appends");
}

Tally kit_append_rows() {
    Tally t;
    // The row count comes from the table's growth rather than from the loop, so it confirms that
    // the records arrived. Sum and letters come from the source rows.
    long before = kit_reccount();
    for (const Row& r : workload().new_rows) {
        append_row(r);
        t.sum += r.amount;
        t.letters += r.name[0];
    }
    t.rows = kit_reccount() - before;
    return t;
}

void kit_finish() { kit_close_all(); }

// The same work under the whole-table lock, its release (which writes the
// index changes back) included in the time.
namespace {
// The result is held until the lock is released, so a failed release stops the run before any
// tally is returned.
template <typename Work>
auto locked(Work work) {
    if (kit_lock_table(0) != 0) die("kit_lock_table");
    auto result = work();
    if (kit_unlock_table() != 0) die("kit_unlock_table");
    return result;
}
}  // namespace

Tally kit_scan_by_name_locked() { return locked(kit_scan_by_name); }
Tally kit_seek_names_locked() { return locked(kit_seek_names); }
Tally kit_append_rows_locked() { return locked(kit_append_rows); }
void kit_build_char_index_locked() {
    // The lambda returns 0 because locked stores the result of the work in a variable, which a
    // void call cannot supply.
    locked([] { kit_build_char_index(); return 0; });
}
void kit_build_num_index_locked() {
    locked([] { kit_build_num_index(); return 0; });
}

// The peak is counted in 512-byte blocks, so 2048 blocks print as 1.0 MB. The record cache below
// reports bytes.
double kit_cache_peak_mb() { return double(ndx::cache_use().peak) * 512 / (1024.0 * 1024.0); }
double kit_record_cache_peak_mb() { return double(kit_record_cache_peak()) / (1024.0 * 1024.0); }
