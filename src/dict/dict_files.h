// The dictionary's files on the kit: checking and rebuilding the three
// indexes, deleting the dictionary files, creating the empty table.
#pragma once

// Mode value of rebuild_indexes (and pending rebuild count) for a rebuild
// without progress lines.
inline constexpr int REBUILD_SILENT = 10;

// Called before the dictionary is opened for a pass: when DBFDATA.DBF
// exists, opens it and rebuilds the indexes if one of the three index files
// is missing or the pending rebuild count is non-zero (with the count as the
// mode value); then closes every kit table. Does nothing when DBFDATA.DBF is
// missing (the open creates table and indexes).
void check_indexes(int pending);

// Rebuilds DBFDAT1.NDX, DBFDAT2.NDX and DBFDAT3.NDX for the open DBFDATA
// table (which becomes the current table), overwriting existing files.
// Progress lines go to standard error unless the mode is REBUILD_SILENT.
// Returns 0, or a negative kit result (DBFDATA not open, an index failed;
// the kit has reported it).
int rebuild_indexes(int mode);

// Removes DBFDATA.DBF and its three index files; missing files are fine.
void delete_dict_files();

// Creates an empty DBFDATA.DBF (safety on: fails while it is open or
// exists); the new table is open and current. Returns its kit reference or
// a negative kit result.
int create_dict_table();

// Opens DBFDATA for a batch import and makes it current, creating the empty
// table first when the file is missing. Returns the kit reference or a
// negative kit result.
int open_dict_table();

// The command line's "-zap": closes DBFDATA if it is open, deletes the
// dictionary files and creates the empty table, which stays open.
// Returns the kit reference of the new table or a negative kit result.
int zap_dict();
