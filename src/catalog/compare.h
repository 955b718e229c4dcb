// The comparison of the dictionary with the tables of a directory: every
// database registered in DBFDATA (in database order) is found among the
// .DBF files without regard to case and compared field by field with its
// entries in entry-number order; tables that the dictionary does not know follow.
// Works on the kit and util alone, so that the report program and dbfkit share it.
#pragma once

#include <string>
#include <vector>

// One field as the dictionary or a table header describes it.
struct CompareField {
    std::string name;   // trimmed, as stored
    char type = ' ';
    int width = 0;
    int decimals = 0;
};

// One database of the dictionary: all its entries in entry-number
// order (deleted and all-blank entries left out).
struct DictDatabase {
    std::string name;   // DBFNAME, trimmed, as stored
    std::vector<CompareField> fields;
};

// What one line of the comparison says.
enum class CompareKind {
    Agrees,            // database and table have the same fields
    TableMissing,      // no .DBF of the database's name
    Unreadable,        // the table exists but the kit cannot read it
    OnlyInDictionary,  // a field of the entries that the table lacks
    OnlyInTable,       // a field of the table that the entries lack
    TypeDiffers,
    WidthDiffers,
    DecimalsDiffers,
    PositionDiffers,   // the common fields stand in another order
    NotInDictionary,   // a table of the directory that no database names
};

struct CompareItem {
    CompareKind kind;
    std::string database;   // the database's name; for NotInDictionary the table's base name, upper case
    std::string table;      // the table's file name, "" when missing
    std::string field;      // field items only
    CompareField dict;      // the dictionary's side, where there is one
    CompareField disk;      // the table's side, where there is one
    int dict_position = 0;  // field number among the entries, from 1
    int disk_position = 0;  // field number in the table, from 1
    int field_count = 0;    // Agrees: the fields compared
    std::string error;      // Unreadable: the kit's message
};

// The table of a database as the comparison found it.
struct CompareTable {
    std::string file;                  // its file name, "" when missing
    bool read = false;                 // the kit could read it
    std::vector<CompareField> fields;  // its header's fields
    long records = 0;
    std::vector<int> match;            // for each field of the dictionary, its field here or -1
};

struct Comparison {
    std::vector<CompareItem> items;
    // The databases compared, in database order, and each one's table
    // (dictionary[i] goes with tables[i]), for those who show both sides.
    std::vector<DictDatabase> dictionary;
    std::vector<CompareTable> tables;
    int databases = 0;     // databases compared
    int differing = 0;     // databases with at least one difference
    int unknown = 0;       // tables not in the dictionary
    int unreadable = 0;    // tables that could not be read
    bool agrees() const { return differing == 0 && unknown == 0 && unreadable == 0; }
};

// Reads the databases of DBFDATA.DBF in dir ("" = the current directory),
// in database order (by name, without regard to case). A dictionary open
// already (the report program holds it) is read in place and left open
// where it stood. Returns 0, or -1 with the reason in error.
int read_dict_databases(const std::string& dir, std::vector<DictDatabase>& out, std::string& error);

// The whole comparison of dir. Returns 0 (whether the two agree or not),
// or -1 when the dictionary cannot be read (reason in error). The kit's
// error handler is held off while it runs; errors become items.
int compare_tables(const std::string& dir, Comparison& out, std::string& error);

// One item as a line of plain text (no line end): "ORDERS: field QTY:
// width 5 in the dictionary, 6 in the table".
std::string compare_line(const CompareItem& item);
// What an item says, as the comparison report's column puts it: "agrees",
// "no table", "only in dictionary", "width", ...
const char* compare_what(CompareKind kind);
// A field's type as "C(20)", "N(8,2)", "D(8)".
std::string compare_field_type(const CompareField& f);
// The summary line: "3 databases compared: 1 agrees, 2 differ; 1 table not in the dictionary".
std::string compare_summary(const Comparison& c);
