// Test helpers for the dictionary record DBFDATA (records/dbfdata.h): filling
// and reading its text fields.
#pragma once

#include "records/dbfdata.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace test {

// The one description of the dictionary, under the names these tests use.
using DictRec = DictRecord;
using DictDesc = ::DictDesc;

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
