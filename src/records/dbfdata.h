// The dictionary table DBFDATA, described once for everyone who touches it:
// the 32-byte in-memory record that the file set moves, its record
// description for the file set (six fields, three keys, the entry number
// unique), the six fields of DBFDATA.DBF and its three indexes. The batch
// phase of koral creates and fills the files through the kit with these
// values; the entry screen and kor_lst open them through the file set and
// the kit adaptor with the description, which makes the same files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "records/dbdesc.h"

// File names of the dictionary, all in the current directory.
inline constexpr const char* DICT_TABLE = "DBFDATA.DBF";
inline constexpr const char* DICT_NAME = "DBFDATA";          // database name, no extension
inline constexpr const char* DICT_RESERVED = "DBFNAMES.DBF";  // reserved, never created or read
inline constexpr const char* DICT_FILE_SET = "dbfdef";        // file-set definition name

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

inline constexpr int DICT_FIELD_COUNT = 6;
inline constexpr int DICT_KEY_COUNT = 3;

// The record description of DictRecord for the file set. The adaptor
// upper-cases the field names in place, so each user builds its own.
struct DictDesc {
    char names[DICT_FIELD_COUNT][12] = {"entrynum", "dbfname", "fieldname", "fieldtype", "width", "decimals"};
    FieldEntry fields[DICT_FIELD_COUNT + 1];
    KeyEntry keys[DICT_KEY_COUNT + 1];

    DictDesc() {
        fields[0] = {names[0], FT_LONG, 4, int16_t(offsetof(DictRecord, entrynum)), "zz,zz9"};
        fields[1] = {names[1], FT_CHAR, 13, int16_t(offsetof(DictRecord, dbfname)), "XXXXXXXXXXXXX"};
        fields[2] = {names[2], FT_CHAR, 10, int16_t(offsetof(DictRecord, fieldname)), "XXXXXXXXXX"};
        fields[3] = {names[3], FT_CHAR, 1, int16_t(offsetof(DictRecord, fieldtype)), "x"};
        fields[4] = {names[4], FT_SHORT, 2, int16_t(offsetof(DictRecord, width)), "zz9"};
        fields[5] = {names[5], FT_SHORT, 2, int16_t(offsetof(DictRecord, decimals)), "z9"};
        fields[6] = FIELD_END;
        keys[0] = {1, 0, {int16_t(offsetof(DictRecord, entrynum))}, {4}, {0}};
        keys[1] = {1, 1, {int16_t(offsetof(DictRecord, dbfname))}, {13}, {1}};
        keys[2] = {1, 1, {int16_t(offsetof(DictRecord, fieldname))}, {10}, {2}};
        keys[3] = KEY_END;
    }
    DictDesc(const DictDesc&) = delete;
    DictDesc& operator=(const DictDesc&) = delete;
};

// Copies the description into arrays of the caller's. The adaptor
// upper-cases field names in place, so a program keeps its own names and
// its own description pointing at them.
inline void dict_describe(char (&names)[DICT_FIELD_COUNT][12], FieldEntry (&fields)[DICT_FIELD_COUNT + 1],
                          KeyEntry (&keys)[DICT_KEY_COUNT + 1]) {
    const DictDesc d;
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        std::memcpy(names[i], d.names[i], sizeof names[i]);
        fields[i] = d.fields[i];
        fields[i].name = names[i];
    }
    fields[DICT_FIELD_COUNT] = FIELD_END;
    for (int k = 0; k <= DICT_KEY_COUNT; ++k) keys[k] = d.keys[k];
}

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
