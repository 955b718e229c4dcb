// The dictionary table DBFDATA as the file set sees it: the 32-byte
// in-memory record that the file set moves and its record description
// (six fields, three keys, the entry number unique). The file names, the
// six fields of DBFDATA.DBF and its three indexes are in
// catalog/dict_table.h. The batch phase of koral creates and fills the
// files through the kit with those values; the entry screen and kor_lst
// open them through the file set and the kit adaptor with the description
// here, which makes the same files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalog/dict_table.h"
#include "records/dbdesc.h"

// The file-set definition name of the dictionary.
inline constexpr const char* DICT_FILE_SET = "dbfdef";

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
