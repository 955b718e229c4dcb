// The dictionary record: the 32-byte in-memory record that the file-set layer
// moves, its description (fields with offsets and edit pictures, keys with
// their index files), and the six-field layout of DBFDATA.DBF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

// File names of the dictionary, all in the current directory.
inline constexpr const char* DICT_TABLE = "DBFDATA.DBF";
inline constexpr const char* DICT_NAME = "DBFDATA";        // database name, no extension
inline constexpr const char* DICT_RESERVED = "DBFNAMES.DBF"; // reserved, never created or read
inline constexpr const char* DICT_FILE_SET = "dbfdef";      // file-set definition name

// One dictionary entry in memory. Texts are blank padded, not terminated.
struct DictRecord {
    int32_t entrynum;
    char dbfname[13];
    char fieldname[10];
    char fieldtype;
    int16_t width;
    int16_t decimals;
};
static_assert(sizeof(DictRecord) == 32, "the dictionary record is 32 bytes");

// Type codes of in-memory fields.
enum DictTypeCode : int {
    DICT_T_CHARS = 0,   // characters
    DICT_T_INT16 = 1,   // 16-bit integer
    DICT_T_INT32 = 2,   // 32-bit integer
};

// One field of the in-memory record: its name in the .DBF (lower case here),
// type code, bytes in the record, offset, edit picture. For numeric fields
// the picture also gives the .DBF width (see picture_dbf_width).
struct DictFieldDesc {
    const char* name;
    int type;
    int length;
    int offset;
    const char* picture;
};

// One key: a single part (a field of the record), whether several records
// may share it, its index file and the index's key expression. Keys are
// numbered from 1 in table order.
struct DictKeyDesc {
    int field;             // 0-based number of the field entry
    int offset;
    int length;
    int duplicates;        // 1 = several records may share the key
    const char* index_name;
    const char* expression;
};

inline constexpr int DICT_FIELD_COUNT = 6;
inline constexpr int DICT_KEY_COUNT = 3;

inline constexpr DictFieldDesc dict_fields[DICT_FIELD_COUNT] = {
    {"entrynum", DICT_T_INT32, 4, offsetof(DictRecord, entrynum), "zz,zz9"},
    {"dbfname", DICT_T_CHARS, 13, offsetof(DictRecord, dbfname), "XXXXXXXXXXXXX"},
    {"fieldname", DICT_T_CHARS, 10, offsetof(DictRecord, fieldname), "XXXXXXXXXX"},
    {"fieldtype", DICT_T_CHARS, 1, offsetof(DictRecord, fieldtype), "x"},
    {"width", DICT_T_INT16, 2, offsetof(DictRecord, width), "zz9"},
    {"decimals", DICT_T_INT16, 2, offsetof(DictRecord, decimals), "z9"},
};

inline constexpr DictKeyDesc dict_keys[DICT_KEY_COUNT] = {
    {0, offsetof(DictRecord, entrynum), 4, 0, "DBFDAT1", "ENTRYNUM"},
    {1, offsetof(DictRecord, dbfname), 13, 1, "DBFDAT2", "DBFNAME"},
    {2, offsetof(DictRecord, fieldname), 10, 1, "DBFDAT3", "FIELDNAME"},
};

// DBFDATA.DBF: six fields, records of 35 bytes (deletion flag and 34 bytes).
inline constexpr KitFieldDef dict_dbf_fields[DICT_FIELD_COUNT] = {
    {"ENTRYNUM", 'N', 5, 0},
    {"DBFNAME", 'C', 13, 0},
    {"FIELDNAME", 'C', 10, 0},
    {"FIELDTYPE", 'C', 1, 0},
    {"WIDTH", 'N', 3, 0},
    {"DECIMALS", 'N', 2, 0},
};
inline constexpr int DICT_DBF_RECORD_LENGTH = 35;

// The .DBF width of a numeric field: the count of "z", "Z", "9", "." and "$"
// in its picture.
int picture_dbf_width(const char* picture);
