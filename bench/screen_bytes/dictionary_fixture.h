// For the entry screen's benchmarks: a dictionary of n entries made in a
// scratch directory, and the full-screen phase set up on it.
#pragma once

#include "dict/dict_files.h"
#include "dict/entry_state.h"
#include "dict/interactive.h"
#include "kit/kit.h"
#include "records/dbfdata.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "records/tbl.h"
#include "screen/screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A scratch directory that is the current directory while it lives.
struct ScratchDir {
    std::filesystem::path dir, old;
    ScratchDir() {
        dir = std::filesystem::temp_directory_path() /
              ("koral_bench_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

// DBFDATA with entries 1..n (twelve fields a table) and its indexes.
inline void make_dictionary(long n) {
    for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) std::remove(f);
    if (open_dict_table() < 0) std::exit(1);
    const DictFieldRefs f = dict_field_refs();
    char text[32];
    for (long i = 1; i <= n; ++i) {
        kit_blank();
        kit_replace_long(f.entrynum, i);
        std::snprintf(text, sizeof text, "T%04ld", i / 12);
        kit_replace_str(f.dbfname, text);
        std::snprintf(text, sizeof text, "F%ld", i);
        kit_replace_str(f.fieldname, text);
        kit_replace_str(f.fieldtype, "C");
        kit_replace_long(f.width, 10);
        kit_replace_long(f.decimals, 0);
        if (kit_append() != 0) std::exit(1);
    }
    if (rebuild_indexes(REBUILD_SILENT) != 0) std::exit(1);
    kit_close_all();
}

// The full-screen phase on the devices in use, the dictionary open, the
// first page shown.
inline void open_entry_screen() {
    fileset_reset();
    kitdb_reset();
    entry_reset();
    interactive_setup();
    open_dictionary(0);
    EntryState& e = entry_state();
    tbl_top(e.tc, &e.head, &e.cur, 1, ROW_RECORD);
    refresh_w();
}

inline void close_entry_screen() {
    close_dictionary();
    kit_close_all();
}

using EntryOp = int (*)(TableCtx&, RowNode**, RowNode**, int, int);

inline int entry_op(EntryOp f) {
    EntryState& e = entry_state();
    return f(e.tc, &e.head, &e.cur, 1, ROW_RECORD);
}
