// Structure import: the fields of existing .DBF tables become dictionary
// entries (table name, field name, type, width, decimals, entry number).
// Import works on the kit directly; the dictionary table DBFDATA must be
// open with its indexes (open_dict_table), which the appends keep current.
// Entry numbers are one more than the highest in use, taken under the
// append lock, so that several programs importing at once never repeat one.
#pragma once

#include <map>
#include <string>

#include "platform/files.h"

// What an import does with a table the dictionary has entries of already.
enum ImportAgain : int {
    IMPORT_ADD = 1,      // its entries are added again (a line says so)
    IMPORT_REPLACE = 2,  // its entries are removed first (as Excise does), then imported
};

// Kit references of one import run.
struct ImportState {
    int dict_ref = -1;       // the open DBFDATA table of a response-file run
    int imported_ref = -1;   // the table opened by the last single import, -1 = none
    long appended = 0;       // entries appended since the last reset
    // A write to the dictionary failed or no entry number is left: the
    // rest of the import (other tables, lines, arguments) is not done.
    bool stopped = false;
    // What is done with a table that has entries already; the menu's
    // import sets it after asking, for the one table it imports, and holds
    // the dictionary's exclusive use for IMPORT_REPLACE.
    ImportAgain again = IMPORT_ADD;
    // The dictionary's entries counted per database (dict_db_key), for the
    // record count they were counted at (-1 = not counted).
    std::map<std::string, size_t> known;
    long known_at = -1;
    // While an ImportNames lives: for each directory read, and each
    // dictionary name, the first .DBF there in name order that gives it.
    int names_depth = 0;
    std::map<std::string, std::map<std::string, std::string>> first_of_name;
};

// While alive, each directory's table names are read once (for a wildcard
// search or a response file), as plat::ListingScope reads its listing once.
struct ImportNames {
    ImportNames();
    ~ImportNames();
    ImportNames(const ImportNames&) = delete;
    ImportNames& operator=(const ImportNames&) = delete;
    plat::ListingScope listings;
};

ImportState& import_state();
void import_reset();

// Type letter stored for a source field: C, D, F, L, M and N (in either
// case) as upper case, anything else as C.
char dict_type_letter(char type);

// A valid table file name: a letter first, then letters, digits, "." and "_".
bool valid_table_name(const std::string& name);

// DBFDATA.DBF and DBFNAMES.DBF (any case) are never imported by a search.
bool reserved_table_name(const std::string& name);

// The file a single path stands for: the path itself when it exists;
// otherwise, when its file name has no ".", the path with ".DBF" when that
// exists; else "" (skipped silently).
std::string import_target(const std::string& path);

// Imports one table: appends one entry per field of the file the path names
// (see import_target) under its dictionary name (dict_table_name: the base
// name, upper case, at most 13 characters). A field whose width or
// decimals do not fit the dictionary's fields makes the whole table be
// left out, with a message naming table and field; so does another .DBF of
// its directory before it in name order that gives the same name (a line
// names both). A table that has entries already is handled as the again
// setting says. Leaves the imported table open (import_state's imported_ref)
// for the caller to close.
void import_one(const std::string& path);

// Imports the selected path: one table, or with a "*" every matching file
// of its directory, with the entry line, one " NAME " per file and the
// closing line. A path holding "&" is not imported.
void import_wild();

// Imports every line of a response file (the argument, "@name ..." or a
// name). Returns 1 when the whole file was read (it is then renamed to
// ".BAK"), 0 when it could not be opened or a line was too long.
int import_resp(const char* arg);
