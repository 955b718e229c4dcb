// The dictionary table DBFDATA as a dBASE table, described once for
// everyone who reads or writes it: its file names, its six fields, its
// three indexes and the highest entry number. The file set's view of it
// (the in-memory record and its description) is records/dbfdata.h.
#pragma once

#include "kit/kit.h"

// File names of the dictionary, all in the current directory.
inline constexpr const char* DICT_TABLE = "DBFDATA.DBF";
inline constexpr const char* DICT_NAME = "DBFDATA";          // database name, no extension
inline constexpr const char* DICT_RESERVED = "DBFNAMES.DBF";  // reserved, never created or read

inline constexpr int DICT_FIELD_COUNT = 6;
inline constexpr int DICT_KEY_COUNT = 3;

// DBFDATA.DBF: six fields, records of 35 bytes (deletion flag and 34 bytes),
// as the adaptor makes them from the description.
inline constexpr KitFieldDef dict_dbf_fields[DICT_FIELD_COUNT] = {
    {"ENTRYNUM", 'N', 5, 0},
    {"DBFNAME", 'C', 13, 0},
    {"FIELDNAME", 'C', 10, 0},
    {"FIELDTYPE", 'C', 1, 0},
    {"WIDTH", 'N', 3, 0},
    {"DECIMALS", 'N', 2, 0},
};
inline constexpr int DICT_DBF_RECORD_LENGTH = 35;

// The index of each key, in key order: its file (the adaptor's rule: the
// first six characters of the database name and the key number), its key
// expression and whether it is unique (key 1, the entry number).
struct DictIndex {
    const char* name;
    const char* expression;
    bool unique;
};
inline constexpr DictIndex dict_indexes[DICT_KEY_COUNT] = {
    {"DBFDAT1", "ENTRYNUM", true},
    {"DBFDAT2", "DBFNAME", false},
    {"DBFDAT3", "FIELDNAME", false},
};

// The dictionary's fields, looked up by name in the current kit table.
struct DictFieldRefs {
    long entrynum, dbfname, fieldname, fieldtype, width, decimals;
    bool complete() const {
        return entrynum >= 0 && dbfname >= 0 && fieldname >= 0 && fieldtype >= 0 && width >= 0 &&
               decimals >= 0;
    }
};

inline DictFieldRefs dict_field_refs() {
    return {kit_field_ref("ENTRYNUM"), kit_field_ref("DBFNAME"), kit_field_ref("FIELDNAME"),
            kit_field_ref("FIELDTYPE"), kit_field_ref("WIDTH"), kit_field_ref("DECIMALS")};
}

// The highest entry number ENTRYNUM (N 5) holds.
inline constexpr long DICT_MAX_ENTRY = 99999;
