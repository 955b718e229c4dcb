// The kit adaptor's view of a record description: .DBF fields, record
// length, index names, key expressions, seek texts and in-memory numbers.
#include "records/kitdb_internal.h"

#include "kit/kit.h"
#include "util/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Translates a record description into .DBF terms and moves numbers in and out of the in-memory
// record. Column widths come from the field type, or for most numbers from the display picture,
// and the record length, key expressions and seek texts build on them. key_expression and
// seek_text walk the same key parts in the same order and must be changed together, since a seek
// finds a record only when its text has the form the index expression yields.
int pic_width(const char* picture) {
    int n = 0;
    // Only characters that take a place in the number count: "zz,zz9.99" gives 8, because the
    // comma is left out. A null picture gives 0.
    for (const char* p = picture; p && *p; ++p)
        if (std::strchr("zZ9.$", *p)) ++n;
    return n;
}

DbfField dbf_field(const FieldEntry& f) {
    switch (f.type) {
    case FT_CHAR: return {'C', f.length, 0};
    case FT_SHORT:
    case FT_LONG:
    case FT_FLOAT:
    case FT_DOUBLE: return {'N', pic_width(f.picture), pic_decimals(f.picture)};
    // Dates, logicals and memos have a fixed width in the table, whatever length the in-memory
    // field has.
    case FT_DATE: return {'D', 8, 0};
    case FT_LOGICAL: return {'L', 1, 0};
    case FT_MEMO: return {'M', 10, 0};
    case FT_LONGNUM: return {'N', 10, 0};
    default: return {'C', f.length, 0};
    }
}

int dbf_record_length(const DbSlot& s) {
    // Starts at 1 for the deletion mark: a 20-character field and a date give 1 + 20 + 8 = 29.
    int n = 1;
    for (int i = 0; i < s.field_count; ++i) n += dbf_field(s.fields[i]).width;
    return n;
}

std::string index_name(const char* db_name, int key) {
    const std::string name = db_name;
    const size_t slash = name.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    char buf[32];
    // Only the first six characters of the base name are used: "data/customer" with key 2 gives
    // "data/custom2.NDX".
    std::snprintf(buf, sizeof buf, "%.6s%d%s", base.c_str(), key, ".NDX");
    return dir + buf;
}

bool is_integer_type(int type) { return type == FT_SHORT || type == FT_LONG || type == FT_LONGNUM; }

namespace {

bool is_number_type(int type) { return is_integer_type(type) || type == FT_FLOAT || type == FT_DOUBLE; }

std::string str_part(const char* name, int width, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ",%d,%d)", width, decimals);
    return std::string("STR(") + name + buf;
}

}  // namespace

std::string key_expression(const DbSlot& s, const KeyEntry& k) {
    // A single field is indexed under its bare name and keeps its own type, which is why kdb_find
    // seeks such numeric keys by value.
    if (k.parts == 1) return s.fields[k.field[0]].name;
    std::string expr;
    for (int p = 0; p < k.parts; ++p) {
        const FieldEntry& f = s.fields[k.field[p]];
        std::string part;
        if (f.type == FT_CHAR) {
            if (k.offset[p] == f.offset && k.length[p] == f.length) {
                part = f.name;
            } else {
                char buf[64];
                // SUBSTR counts from 1: a part at record offset 12 of a field at offset 10, 3
                // long, becomes ",3,3)".
                std::snprintf(buf, sizeof buf, ",%d,%d)", k.offset[p] - f.offset + 1, int(k.length[p]));
                part = std::string("SUBSTR(") + f.name + buf;
            }
        } else if (f.type == FT_LONGNUM) {
            part = str_part(f.name, 10, 0);
        } else if (is_number_type(f.type)) {
            part = str_part(f.name, pic_width(f.picture), pic_decimals(f.picture));
        } else if (f.type == FT_DATE) {
            // DTOS puts the year first, so dates joined to other parts still sort by time.
            part = std::string("DTOS(") + f.name + ")";
        }
        if (part.empty()) continue;   // logical and memo parts add nothing
        if (!expr.empty()) expr += "+";
        expr += part;
    }
    return expr;
}

double get_number(const FieldEntry& f, const char* rec) {
    const char* p = rec + f.offset;
    switch (f.type) {
    case FT_SHORT: {
        // Copied bytewise because the field may lie at an unaligned address.
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case FT_LONG:
    case FT_LONGNUM: {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case FT_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case FT_DOUBLE: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: return 0;
    }
}

namespace {

template <typename T>
T clamped(double v) {
    // NaN fails both comparisons below, so it has to be caught before the rounding.
    if (std::isnan(v)) return 0;
    // Limits are tested before the conversion, which would otherwise be undefined for values out
    // of range. For 16 bits 40000 gives 32767, while 2.5 rounds away from zero to 3.
    if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(std::llround(v));
}

}  // namespace

void put_number(const FieldEntry& f, char* rec, double value) {
    char* p = rec + f.offset;
    switch (f.type) {
    case FT_SHORT: {
        const int16_t v = clamped<int16_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case FT_LONG:
    case FT_LONGNUM: {
        const int32_t v = clamped<int32_t>(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case FT_FLOAT: {
        const float v = float(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case FT_DOUBLE: std::memcpy(p, &value, sizeof value); break;
    // Types that are not numbers leave the record unchanged.
    default: break;
    }
}

std::string seek_text(const DbSlot& s, const void* rec) {
    const KeyEntry& k = s.keys[s.cur_key];
    const char* r = static_cast<const char*>(rec);
    std::string text;
    for (int p = 0; p < k.parts; ++p) {
        const FieldEntry& f = s.fields[k.field[p]];
        if (f.type == FT_CHAR) {
            // Padded with blanks to the key length, as the table stores text: "AB" in a 4-byte
            // part is followed by two blanks. A zero byte ends the copy.
            std::string part(size_t(k.length[p]), ' ');
            for (int i = 0; i < k.length[p] && r[k.offset[p] + i]; ++i) part[size_t(i)] = r[k.offset[p] + i];
            text += part;
        } else if (f.type == FT_DATE) {
            std::string date(r + f.offset, size_t(std::min<int>(f.length, 6)));
            date.resize(6, '\0');
            // A date of blanks or zero bytes is sought as "19000101", so the key part keeps its
            // eight characters.
            const bool empty = date.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
            text += "19" + (empty ? std::string("000101") : date);
        } else if (is_number_type(f.type)) {
            // Width and decimals must equal those of the STR part in key_expression.
            const int w = f.type == FT_LONGNUM ? 10 : pic_width(f.picture);
            const int d = f.type == FT_LONGNUM ? 0 : pic_decimals(f.picture);
            text += kit_dtoa(get_number(f, r), w, d);
        }
    }
    return text;
}

// Cuts integer keys to the digits their column can hold, so that finds and writes agree on the
// value. Only the first field of each key without duplicates is treated.
void normalise_keys(const DbSlot& s, void* rec) {
    char* r = static_cast<char*>(rec);
    for (int k = 0; k < s.key_count; ++k) {
        const KeyEntry& key = s.keys[k];
        if (key.dups != 0) continue;
        const FieldEntry& f = s.fields[key.field[0]];
        if (!is_integer_type(f.type)) continue;
        const int w = f.type == FT_LONGNUM ? 10 : pic_width(f.picture);
        char text[32];
        std::snprintf(text, sizeof text, "%ld", long(get_number(f, r)));
        // The leading characters stay, a minus sign included: 12345 in width 3 becomes 123, and
        // -1234 in width 4 becomes -123. Width 0 leaves an empty text, which reads back as 0.
        if (int(std::strlen(text)) > w) text[w > 0 ? w : 0] = '\0';
        put_number(f, r, double(std::strtol(text, nullptr, 10)));
    }
}
