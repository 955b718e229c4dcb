// Program-wide state of the dictionary program: what the command line sets up
// and the later phases read (pending index rebuilds, first pass, program name,
// the path being imported and the selected database).
#pragma once

#include <string>

// Longest path the import dialog takes. The command line and response-file
// lines may hand longer paths (up to a whole response-file line); the
// selected path holds them uncut, since a cut path could name other files.
inline constexpr int SELECTED_PATH_LEN = 75;
inline constexpr int CURRENT_DB_LEN = 13;   // the whole of DBFNAME

struct KoralState {
    // Batch operations that changed the dictionary; the next open of the
    // dictionary rebuilds its indexes when it is non-zero (10 = silently).
    int pending_rebuild = 0;
    int first_pass = 1;
    std::string program_name;    // upper case, at most 8 characters
    std::string selected_path;   // the path being imported
    std::string current_db;      // database selected on the entry screen
    // Waits for one key in the plain-text phase; tests replace it.
    int (*wait_key)() = nullptr;
};

KoralState& koral_state();
void koral_reset();

// Waits for a key through the state's key wait.
void koral_wait_key();
