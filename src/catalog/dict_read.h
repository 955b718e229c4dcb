// The dictionary read as a whole, for everyone who works on a database's
// entries (create, excise, display, the comparison, the SQL export): every
// active entry of DBFDATA in entry-number order, and one rule for which
// entries belong to which database. A library of its own on the kit alone,
// so that the report program's comparison and dbfkit use it without the
// screens.
#pragma once

#include <string>
#include <vector>

#include "kit/kit.h"

struct DictEntry {
    long recno = 0;
    long entrynum = 0;
    std::string dbfname;     // as stored, trailing blanks removed
    std::string fieldname;   // as stored, trailing blanks removed
    char fieldtype = ' ';    // as stored (blank when empty)
    long width = 0;
    long decimals = 0;
};

// Every active entry of the current kit table, which must have the six
// fields of DBFDATA (else false, with the missing field named in error):
// deleted records, records whose fields are all blank and entries without
// a database name are passed over. In entry-number order, record order
// among equal numbers. The table's position is kept.
bool dict_read_current(std::vector<DictEntry>& out, std::string& error);

// The name under which entries and selections are compared: trailing
// blanks and a ".DBF" extension removed, upper case. Nothing is cut and no
// directory removed: a longer name, or one with a directory, is another
// database.
std::string dict_db_key(const std::string& name);

// The positions in entries of every entry of the database (by dict_db_key),
// in entry-number order.
std::vector<size_t> dict_db_entries(const std::vector<DictEntry>& entries, const std::string& name);

// The databases of the entries, ordered by key: the name as first stored
// and the positions of all its entries in entry-number order.
struct DictDb {
    std::string name;
    std::vector<size_t> entries;
};
std::vector<DictDb> dict_databases(const std::vector<DictEntry>& entries);

// An entry as kit_create takes it (width and decimals held to 16 bits).
KitFieldDef dict_field_def(const DictEntry& e);

// Longest database name the dictionary holds (DBFNAME).
inline constexpr size_t DICT_NAME_LEN = 13;

// The database name a table file gets on import: its base name (no
// directory or extension), upper case, at most DICT_NAME_LEN characters.
std::string dict_table_name(const std::string& file);

// Of the file names given (no directory), the .DBF files (any case) whose
// dictionary name is the database's, in the order given.
std::vector<std::string> dict_table_files(const std::vector<std::string>& files, const std::string& database);
