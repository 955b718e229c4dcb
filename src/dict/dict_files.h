// The dictionary's files on the kit: opening DBFDATA with its three indexes
// for the batch phase (creating what is missing), checking and rebuilding
// the indexes, and emptying the dictionary. Whatever deletes or replaces
// the files first makes sure that no other program has the dictionary
// open; otherwise it says so and changes nothing.
#pragma once

#include "records/dbfdata.h"

#include <string>

// The file of one of the dictionary's indexes ("DBFDAT1.NDX", ...).
std::string index_file(const DictIndex& ix);

// Mode value of rebuild_indexes (and pending rebuild count) for a rebuild
// without progress lines.
inline constexpr int REBUILD_SILENT = 10;

// Called before the dictionary is opened for a pass: when DBFDATA.DBF
// exists, opens it and rebuilds the indexes if one of the three index files
// is missing or the pending rebuild count is non-zero (with the count as the
// mode value); then closes every kit table. Does nothing when DBFDATA.DBF is
// missing (the open creates table and indexes).
void check_indexes(int pending);

// Rebuilds DBFDAT1.NDX (unique), DBFDAT2.NDX and DBFDAT3.NDX for the open
// DBFDATA table (which becomes the current table), replacing the files.
// Only while no other program has the dictionary open: otherwise the
// message of dict_in_use_message, the missing indexes are created and the
// others left as they are. Progress lines go to standard error unless the
// mode is REBUILD_SILENT. Returns 0, 1 when the dictionary was in use, or
// a negative kit result (the kit has reported it).
int rebuild_indexes(int mode);

// Opens DBFDATA with its three indexes and makes it current, creating the
// table and any missing index (an import of another program doing the same
// at once is met: the files one of them creates are used by both). Unique
// errors are on, so that DBFDAT1 refuses a number in use. Returns the kit
// reference or a negative kit result.
int open_dict_table();

// Removes DBFDATA.DBF and its three index files, all while no other
// program can have the dictionary open; missing files are fine. Returns 0,
// -2 when another program has the dictionary open (nothing removed, no
// message), or a negative kit result. Our own handle must be closed first.
int delete_dict_files();

// The command line's "-zap": closes our own DBFDATA if it is open and, when
// no other program has the dictionary open, deletes the dictionary files
// and makes an empty table with its three (empty) indexes, which stays
// open. Returns the kit reference of the new table, -2 when the dictionary
// is in use (message shown, nothing changed), or a negative kit result.
int zap_dict();

// The message shown when another program has the dictionary open; what
// names the work that was not done ("emptied", "re-indexed").
void dict_in_use_message(const char* what);
