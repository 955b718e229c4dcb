// Creating a table from the dictionary: the fields of every entry of the
// selected database, in entry-number order, become a new, empty table (with
// a memo file when it has memo fields) in the current directory, under the
// name of the table file the import found (any case; else NAME.DBF). The
// table it replaces is kept as the newest of three backups, each with its
// memo file beside it, in the case of the table's extension:
//   X.DBF, X.DBT  ->  X.DBK, X.TBK  ->  X.DB2, X.TB2  or  X.DB3, X.TB3
// Fields the dBASE limits would change are listed and the user asked; so
// is the creation itself (No preselected).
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
// to its name (no path, no ".DBF"; nothing cut). The
// dictionary must be open in the kit; its current table and position are
// kept. Every refusal shows its message (menu_say).
int create_db(std::string& selected);

// The backup step alone, for a table (".DBF" added when it has no
// extension; found in any case): moves it and the older backups one step
// along the chain, memo files with them. Returns 0 (also when there is no
// such table), or -1 after a message.
int backup_table(const std::string& table);

// What is wrong with a field list that the kit would refuse (empty after
// cutting, not starting with a letter, a duplicate, a zero or negative
// width, more than 128 fields, a record over 4000 bytes), as a sentence
// naming the field; "" when the kit takes it.
std::string field_list_problem(const std::vector<KitFieldDef>& fields);

// The table file of a database in the current directory: the one .DBF
// (any case) whose base name gives the database's name as the import gives
// names. "" when none does, and "" with them in several when more than one.
std::string find_database_file(const std::string& name, std::vector<std::string>& several);
// The message naming several table files that give one name.
void say_several(const std::string& name, const std::vector<std::string>& several);
