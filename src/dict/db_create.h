// Creating a table from the dictionary: the fields of the selected
// database's first run of entries, in entry-number order, become a new,
// empty .DBF (with a .DBT when it has memo fields) in the current directory.
// The table it replaces is kept as the newest of three backups, each with
// its memo file beside it:
//   X.DBF, X.DBT  ->  X.DBK, X.TBK  ->  X.DB2, X.TB2  or  X.DB3, X.TB3
#pragma once

#include <string>
#include <vector>

#include "kit/kit.h"

// Outcomes of create_db.
enum CreateResult : int {
    CREATE_DONE = 0,
    CREATE_REFUSED = -1,    // nothing renamed, nothing created (a message was shown)
    CREATE_FAILED = -2,     // the old table is under its backup name, no new table
};

// Creates the table of the selected database. selected is reduced in place
// to its base name (no path, no extension, at most 8 characters). The
// dictionary must be open in the kit; its current table and position are
// kept. Every refusal shows its message (menu_say).
int create_db(std::string& selected);

// The backup step alone, for the base name (current directory): moves
// X.DBF and the older backups one step along the chain, memo files with
// them. Returns 0 (also when there is no X.DBF), or -1 after a message.
int backup_table(const std::string& base);

// What is wrong with a field list that the kit would refuse (empty after
// cutting, not starting with a letter, a duplicate, a zero or negative
// width, more than 128 fields, a record over 4000 bytes), as a sentence
// naming the field; "" when the kit takes it.
std::string field_list_problem(const std::vector<KitFieldDef>& fields);
