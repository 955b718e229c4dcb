// The dictionary record DBFDATA as the file set sees it: the 32-byte
// in-memory record and its description (six fields, three keys, the first
// unique), built fresh for each use because the adaptor changes the names
// in place.
#pragma once

#include "records/dbdesc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace test {

struct DictRec {
    int32_t entrynum;
    char dbfname[13];
    char fieldname[10];
    char fieldtype;
    int16_t width;
    int16_t decimals;
};
static_assert(sizeof(DictRec) == 32);

struct DictDesc {
    char names[6][12] = {"entrynum", "dbfname", "fieldname", "fieldtype", "width", "decimals"};
    FieldEntry fields[7];
    KeyEntry keys[4];

    DictDesc() {
        fields[0] = {names[0], FT_LONG, 4, int16_t(offsetof(DictRec, entrynum)), "zz,zz9"};
        fields[1] = {names[1], FT_CHAR, 13, int16_t(offsetof(DictRec, dbfname)), "XXXXXXXXXXXXX"};
        fields[2] = {names[2], FT_CHAR, 10, int16_t(offsetof(DictRec, fieldname)), "XXXXXXXXXX"};
        fields[3] = {names[3], FT_CHAR, 1, int16_t(offsetof(DictRec, fieldtype)), "x"};
        fields[4] = {names[4], FT_SHORT, 2, int16_t(offsetof(DictRec, width)), "zz9"};
        fields[5] = {names[5], FT_SHORT, 2, int16_t(offsetof(DictRec, decimals)), "z9"};
        fields[6] = FIELD_END;
        keys[0] = {1, 0, {int16_t(offsetof(DictRec, entrynum))}, {4}, {0}};
        keys[1] = {1, 1, {int16_t(offsetof(DictRec, dbfname))}, {13}, {1}};
        keys[2] = {1, 1, {int16_t(offsetof(DictRec, fieldname))}, {10}, {2}};
        keys[3] = KEY_END;
    }
    DictDesc(const DictDesc&) = delete;
    DictDesc& operator=(const DictDesc&) = delete;
};

// Copies at most n bytes of the text, the rest of the n bytes 0.
inline void fill(char* dst, size_t n, const char* src) {
    std::memset(dst, 0, n);
    std::memcpy(dst, src, std::min(n, std::strlen(src)));
}

inline DictRec dict_rec(int32_t entry, const char* dbf, const char* field, char type, int w, int d) {
    DictRec r{};
    r.entrynum = entry;
    fill(r.dbfname, sizeof r.dbfname, dbf);
    fill(r.fieldname, sizeof r.fieldname, field);
    r.fieldtype = type;
    r.width = int16_t(w);
    r.decimals = int16_t(d);
    return r;
}

inline std::string text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace test
