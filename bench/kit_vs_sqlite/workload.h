// The work both engines do in the kit-against-SQLite benchmark: the same
// generated records, the same key types (a 10-character text and a number),
// and a checksum of what each pass saw so that both sides prove they did
// the same work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Row {
    std::string name;      // 10 characters, the character key
    double amount;         // two decimals, the numeric key
    std::string amount_text;   // the same number as the table's N(12,2) text
    std::string city;      // up to 20 characters, the third index of appends
};

struct Workload {
    long records = 1000000;    // table size (set before make_workload)
    long seeks = 100000;
    long appends = 100000;
    std::vector<Row> rows;         // the table's records
    std::vector<Row> new_rows;     // the appended records
    std::vector<std::string> seek_keys;   // names of existing records, random order
    std::string dir;               // working directory of both engines
};
Workload& workload();
// Generates the data (deterministic) and makes the working directory.
void make_workload();
void remove_workload();

// What a pass saw: rows visited, the sum of their amounts and of the first
// letters of their names (so that both fields are read on both sides).
struct Tally {
    long rows = 0;
    double sum = 0;
    long letters = 0;
};

// Each engine: load the table once, then the timed operations.
void kit_load();
void kit_reopen();                 // closes the table and opens it again (no index)
void kit_build_char_index();
void kit_build_num_index();
Tally kit_scan_by_name();
Tally kit_seek_names();
void kit_prepare_appends();        // a copy of the table with three indexes
Tally kit_append_rows();
void kit_finish();
// Under the whole-table lock.
void kit_build_char_index_locked();
void kit_build_num_index_locked();
Tally kit_scan_by_name_locked();
Tally kit_seek_names_locked();
Tally kit_append_rows_locked();
double kit_cache_peak_mb();   // the held indexes' block cache at its largest
double kit_record_cache_peak_mb();   // the held tables' record cache at its largest

void sql_load();
void sql_drop_index(const char* name);
void sql_build_char_index();
void sql_build_num_index();
Tally sql_scan_by_name();
Tally sql_seek_names();
void sql_prepare_appends();
Tally sql_append_rows();
void sql_finish();
