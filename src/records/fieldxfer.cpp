// Field transfer: record comparison and the conversions between record
// fields and edit texts.
#include "records/fieldxfer.h"
#include "records/rawvalue.h"

#include "records/dbdesc.h"
#include "records/tbl.h"

#include "util/datetime.h"
#include "util/numtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint8_t* field_at(const TableCtx& t, const FieldEntry& f) { return static_cast<uint8_t*>(t.rec) + f.offset; }

bool is_text_type(int type) { return type == FT_CHAR || type == FT_DATE || type == FT_MEMO; }

// The value of a date field: "YYMMDD" characters for a field of length 6,
// otherwise a 32-bit date value.
DateTime date_of(const FieldEntry& f, const uint8_t* p) {
    // The length decides the format, not the type code. Six characters fill the field without a
    // terminator, hence the bounded length.
    if (f.length == 6) {
        const char* c = reinterpret_cast<const char*>(p);
        return dt_parse(std::string_view(c, strnlen(c, 6)), "YYMMDD");
    }
    return raw_get<uint32_t>(p);
}

// Copies s into text, which holds width + 1 bytes, cut to width and
// zero-filled behind.
void copy_text(char* text, int width, const std::string& s) {
    // Exactly width + 1 bytes are written: with width 8 and "120", 3 are copied and 6 zeroed.
    const size_t n = std::min(s.size(), size_t(width));
    std::memcpy(text, s.data(), n);
    std::memset(text + n, 0, size_t(width) - n + 1);
}

}  // namespace

// Looks only at bytes covered by a described field, so padding between fields cannot count as a
// change. Without a field list the result is 0.
int rec_changed(const TableCtx& t, const RowNode* node) {
    const auto* a = static_cast<const uint8_t*>(t.rec);
    const uint8_t* b = node->rec();
    for (const FieldEntry* f = t.fields; f && f->name; ++f) {
        const uint8_t* x = a + f->offset;
        const uint8_t* y = b + f->offset;
        const size_t n = size_t(f->length);
        // Text is compared up to the first zero byte, so leftovers behind a terminator are
        // ignored; trailing blanks still count. Other types must match in every byte.
        const bool differ = is_text_type(f->type)
                                ? std::strncmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y), n) != 0
                                : std::memcmp(x, y, n) != 0;
        if (differ) return 1;
    }
    return 0;
}

void fld_to_text(char*& text, const char* picture, int width, const TableCtx& t, const FieldEntry& f) {
    if (width <= 0) width = 80;
    int decimals = pic_decimals(picture);
    if (decimals == 0) decimals = 5;
    uint8_t* p = field_at(t, f);
    if (f.type == FT_CHAR || f.type == FT_MEMO) {
        // Text is not copied: the caller's pointer is turned to the record itself, so edits land
        // there directly. A field filled to its full length has no terminator of its own.
        text = reinterpret_cast<char*>(p);
        return;
    }
    if (!text) return;
    // Integers too long for the width are cut at the right: 12345 in width 3 gives "123".
    const size_t room = size_t(width) + 1;
    switch (f.type) {
    case FT_SHORT: std::snprintf(text, room, "%d", int(raw_get<int16_t>(p))); break;
    case FT_LONG: std::snprintf(text, room, "%ld", long(raw_get<int32_t>(p))); break;
    case FT_FLOAT: num_to_text(text, double(raw_get<float>(p)), width, decimals); break;
    case FT_DOUBLE: num_to_text(text, raw_get<double>(p), width, decimals); break;
    case FT_DATE:
    case FT_LONGNUM: copy_text(text, width, dt_format(date_of(f, p), picture ? picture : "")); break;
    default: break;
    }
}

// The way back from fld_to_text. Character and memo fields need no case, since their edit text
// already is the record field. A null text leaves the field unchanged.
void text_to_fld(const char* text, const char* picture, const TableCtx& t, const FieldEntry& f) {
    if (!text) return;
    uint8_t* p = field_at(t, f);
    switch (f.type) {
    // Text without a leading number stores 0.
    case FT_SHORT: raw_put(p, int16_t(std::strtol(text, nullptr, 10))); break;
    case FT_LONG: raw_put(p, int32_t(std::strtol(text, nullptr, 10))); break;
    case FT_FLOAT: raw_put(p, float(std::strtod(text, nullptr))); break;
    case FT_DOUBLE: raw_put(p, std::strtod(text, nullptr)); break;
    case FT_DATE:
    case FT_LONGNUM: {
        const DateTime v = dt_parse(text, picture ? picture : "");
        if (f.length == 6) {
            const std::string d = dt_format(v, "YYMMDD");
            // Zeroing first leaves no old characters behind if the formatted date is shorter than
            // six.
            std::memset(p, 0, 6);
            std::memcpy(p, d.data(), std::min<size_t>(d.size(), 6));
        } else {
            raw_put(p, uint32_t(v));
        }
        break;
    }
    default: break;
    }
}
