// The kit adaptor: a database type of the file set over our dBASE-file kit.
// It turns in-memory records into .DBF records and back, derives the table
// and its .NDX indexes from the record description, creates missing tables,
// checks existing ones and maps kit errors to the file set's codes.
#pragma once

#include "records/fileset.h"

#include <array>
#include <vector>

// Per-database area.
struct KitDbArea {
    long cur_rec = 0;            // kit record last read or written; 0 while an add is pending
    long saved_rec = 0;          // the current record before the last move (for reread)
    int expected_len = 0;        // record length derived from the description
    std::vector<long> field_refs;   // kit field of each field entry, by position
    std::vector<int> widths;        // .DBF width of each field entry, by position
    std::vector<int> index_refs;    // kit index of each key entry
};

struct KitDbState {
    std::array<KitDbArea, DB_MAX> areas{};
    bool skip_deleted = false;   // reads pass over deleted records (set by init)
    bool retried = false;        // the duplicate-key recovery of the current write has run
};

inline KitDbState& kitdb_state() {
    static KitDbState s;
    return s;
}
void kitdb_reset();

// Fills the operation table of the database type (normally 1).
void kitdb_install(int type);

// Packs the table of an open database, its position kept on the same record
// (the record numbers of the adaptor follow the records). 0, DB_DUPLICATE
// when the current record is deleted itself (nothing packed), or the kit's
// failure (KIT_E_IN_USE while another user has the table open; nothing
// changed). The kit's error handler has seen a kit failure.
int kitdb_pack(int db);
