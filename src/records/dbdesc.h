// Record descriptions: the caller's static description of an in-memory
// record, as field entries and key entries, each list ended by a marker.
#pragma once

#include <cstdint>

// Type codes of field entries.
enum FieldType : int16_t {
    FT_CHAR = 0,      // characters, blank padded in the file, 0-padded in memory
    FT_SHORT = 1,     // 16-bit integer
    FT_LONG = 2,      // 32-bit integer
    FT_FLOAT = 3,     // 4-byte float
    FT_DOUBLE = 4,    // 8-byte double
    FT_DATE = 5,      // the 6 characters "YYMMDD"
    FT_LOGICAL = 6,   // one character
    FT_MEMO = 7,      // memo text
    FT_LONGNUM = 8,   // 32-bit integer stored with a fixed width of 10 (a date field of length 4)
};

// One field of the in-memory record. The list ends with an entry whose name
// is null. The kit adaptor upper-cases the name text in place, so it must be
// writable.
struct FieldEntry {
    char* name;
    int16_t type;
    int16_t length;      // bytes in the in-memory record
    int16_t offset;      // byte offset in the in-memory record
    const char* picture; // edit picture; for numbers also the .DBF width and decimals
};

constexpr int KEY_PARTS = 5;

// One key: seventeen 16-bit values. The list ends with an entry whose part
// count is negative. Keys are numbered from 1 in list order.
struct KeyEntry {
    int16_t parts;                 // 1 to 5
    int16_t dups;                  // 1 = several records may share the key, 0 = unique
    int16_t offset[KEY_PARTS];     // offset of each part in the in-memory record
    int16_t length[KEY_PARTS];     // length of each part in bytes
    int16_t field[KEY_PARTS];      // field entry (0-based) each part belongs to
};

// The end markers.
constexpr FieldEntry FIELD_END{nullptr, 0, 0, 0, nullptr};
constexpr KeyEntry KEY_END{-1, 0, {}, {}, {}};
