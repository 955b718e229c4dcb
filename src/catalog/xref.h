// The field cross-reference, the where-used list of the dictionary: every
// field name, in name order, with each database that holds it and the
// field's type, width and decimals there; a name whose uses do not all
// have one type, width and decimals disagrees. Built from databases as the
// dictionary or the table headers of a directory describe them, on the kit
// alone, so that the report program and dbfkit share it.
#pragma once

#include <string>
#include <vector>

#include "catalog/compare.h"

// One use of a name: the database and its field there.
struct XrefUse {
    std::string database;
    CompareField field;
    int position = 0;   // field number in the database, from 1
};

struct XrefName {
    std::string name;   // as first met; names are the same without regard to case
    std::vector<XrefUse> uses;   // in database order, then field order
    int tables = 0;              // databases holding the name
    bool disagrees = false;      // the uses differ in type, width or decimals
};

struct CrossReference {
    std::vector<XrefName> names;   // in name order
    int shared = 0;                // names used in more than one database
    int disagreeing = 0;
};

// The cross-reference of the databases (fields without a name are left out).
CrossReference cross_reference(const std::vector<DictDatabase>& databases);

// The names the predicate keeps, with the counts made again over them.
template <class Keep>
CrossReference xref_filter(const CrossReference& all, Keep keep) {
    CrossReference c;
    for (const XrefName& n : all.names) {
        if (!keep(n)) continue;
        c.names.push_back(n);
        if (n.tables > 1) ++c.shared;
        if (n.disagrees) ++c.disagreeing;
    }
    return c;
}

// A use as one line of plain text: name, database and type in columns,
// "differs" at the end of every use of a name that disagrees:
// "CUSTNO     CUSTOMER      N(5)     differs".
std::string xref_line(const XrefName& name, const XrefUse& use);
// The closing count: "3 field names, 2 used in more than one database, 1 disagrees".
std::string xref_summary(const CrossReference& c);

// The tables of dir ("" = the current directory) as databases: every .DBF
// file but the dictionary's own, named as the dictionary names a table it
// imports, with the fields of its header, in name order. Tables the kit
// cannot read are named in unreadable ("FILE.DBF: reason"). Returns 0, or
// -1 when the directory cannot be listed (reason in error).
int read_table_databases(const std::string& dir, std::vector<DictDatabase>& out,
                         std::vector<std::string>& unreadable, std::string& error);
