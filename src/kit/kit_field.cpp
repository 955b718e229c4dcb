// Fields of a table by reference: a reference names the table and the
// field (table * 4096 + field index), so it stays valid whatever table is
// current. Values are read from and written into the table's record buffer.
#include "kit/kit_state.h"
#include "platform/calendar.h"

#include <cctype>
#include <cstring>

namespace kit {

namespace {

// The field of a reference, or nullptr after reporting.
const Field* field_of(long fref, Table*& t, const char* op) {
    // The quotient is the table's slot and the remainder its field index, so with 4096 fields per
    // slot 8195 gives slot 2, index 3. The sign is tested first because division truncates toward
    // zero: -1, which a failed kit_field_ref returns, would otherwise land in slot 0.
    t = fref >= 0 ? table_at(static_cast<int>(fref / kMaxFieldsRef)) : nullptr;
    if (!t) {
        fail(fref < 0 ? KIT_E_FIELD : KIT_E_NO_TABLE, op);
        return nullptr;
    }
    size_t i = static_cast<size_t>(fref % kMaxFieldsRef);
    // A reference carries a slot number and no identity of the table, so the index is checked
    // against the fields of whatever table fills that slot now.
    if (i >= t->fields.size()) {
        fail(KIT_E_FIELD, std::string(op) + " in " + t->path);
        return nullptr;
    }
    return &t->fields[i];
}

// The inverse of the split in field_of. The table must be an element of the state's table array,
// since ref_of takes its slot from the pointer difference.
long ref_for(const Table* t, size_t i) { return long(ref_of(t)) * kMaxFieldsRef + long(i); }

void put(Table& t, const Field& f, const std::string& text) {
    char* p = t.buf.data() + f.offset;
    // Blanking the whole field first pads short text on the right and removes the old value: "ab"
    // in a width of 5 becomes "ab" and three spaces. Longer text is cut at the width, so callers
    // that must not lose digits check the length beforehand.
    std::memset(p, ' ', static_cast<size_t>(f.width));
    std::memcpy(p, text.data(), text.size() < size_t(f.width) ? text.size() : size_t(f.width));
}

bool valid_date(const std::string& s) {
    if (s.size() != 8) return false;
    // With eight digits assured, the std::stoi calls below cannot throw.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(4, 2)), d = std::stoi(s.substr(6, 2));
    return y >= 1 && d >= 1 && d <= plat::days_in_month(m, plat::leap_year(y));
}

}  // namespace

}  // namespace kit

using namespace kit;

long kit_field_ref(const char* name) {
    Table* t = current_table("field");
    if (!t) return -1;
    std::string want = kit_trim(name ? name : "");
    for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < t->fields.size(); ++i) {
        // Names read from a file keep their letter case, so both sides are folded before
        // comparing.
        std::string n = t->fields[i].name;
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n == want) return ref_for(t, i);   // the first of equal names wins
    }
    return fail(KIT_E_FIELD, "field " + want + " in " + t->path);
}

long kit_field_at(int number) {
    Table* t = current_table("field");
    if (!t) return -1;
    // Numbers count from 1. Zero has to be refused here, as number - 1 would wrap to a huge index.
    if (number < 1 || size_t(number) > t->fields.size())
        return fail(KIT_E_FIELD, "field number " + std::to_string(number) + " in " + t->path);
    return ref_for(t, size_t(number - 1));
}

int kit_field_count() {
    Table* t = current_table("field count");
    return t ? static_cast<int>(t->fields.size()) : -1;
}

std::string kit_field_name(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field name");
    return f ? f->name : std::string();
}

char kit_field_type(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field type");
    return f ? f->type : 0;
}

int kit_field_width(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field width");
    return f ? f->width : -1;
}

int kit_field_decimals(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field decimals");
    return f ? f->decimals : -1;
}

std::string kit_field_str(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field text");
    if (!f) return std::string();
    // The text comes back with its padding. A C field whose decimals byte served as the high byte
    // of its width can exceed 256 (44 + 256 * 1 = 300), and then only the first 256 bytes are
    // returned.
    return std::string(t->buf.data() + f->offset, size_t(f->width < 256 ? f->width : 256));
}

long kit_field_long(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field value");
    // A bad reference also yields 0, after the error has been reported.
    return f ? kit_atol(t->buf.data() + f->offset, f->width) : 0;
}

double kit_field_double(long fref) {
    Table* t;
    const Field* f = field_of(fref, t, "field value");
    return f ? kit_atod(t->buf.data() + f->offset, f->width) : 0.0;
}

int kit_replace_str(long fref, const char* text) {
    Table* t;
    const Field* f = field_of(fref, t, "replace");
    if (!f) return -1;
    // The bytes go in as given, without the type checks or number alignment of kit_replace.
    put(*t, *f, text ? text : "");
    return 0;
}

int kit_replace_long(long fref, long value) {
    Table* t;
    const Field* f = field_of(fref, t, "replace");
    if (!f) return -1;
    // Formatted from the integer itself: a double would lose digits past 2^53.
    int decimals = f->type == 'N' || f->type == 'F' ? f->decimals : 0;
    // With width 8 and 2 decimals, 42 becomes "42.00" and gets three leading spaces. A value that
    // is too long is refused before put, leaving the old one in the buffer.
    std::string text = std::to_string(value) + (decimals > 0 ? "." + std::string(size_t(decimals), '0') : "");
    if (static_cast<int>(text.size()) <= f->width)
        text.insert(0, size_t(f->width) - text.size(), ' ');
    else
        return fail(KIT_E_FIELD, "replace " + f->name + ": " + std::to_string(value) + " does not fit");
    put(*t, *f, text);
    return 0;
}

int kit_replace(long fref, const char* text) {
    Table* t;
    const Field* f = field_of(fref, t, "replace");
    if (!f) return -1;
    std::string s = text ? text : "";
    std::string v = kit_trim(s.c_str());
    std::string out;
    // Each case either fills out or returns an error before the buffer is touched. Where out stays
    // empty, put blanks the field.
    switch (f->type) {
    case 'N':
    case 'F':
    case 'M':
        if (v.empty()) break;   // an empty number (or no memo)
        if (!format_number(kit_atod(v.c_str(), -1), f->width, f->type == 'M' ? 0 : f->decimals, out))
            return fail(KIT_E_FIELD, "replace " + f->name + ": " + v + " does not fit");
        break;
    case 'D':
        if (v.empty()) break;
        if (!valid_date(v)) return fail(KIT_E_FIELD, "replace " + f->name + ": " + v + " is not a date");
        out = v;
        break;
    case 'L': {
        // Only the first character after trimming counts, so "Yes" stores T.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(v.empty() ? ' ' : v[0])));
        if (c == 'T' || c == 'Y') out = "T";
        else if (c == 'F' || c == 'N') out = "F";
        else if (c == ' ' || c == '?') out = " ";
        else return fail(KIT_E_FIELD, "replace " + f->name + ": " + v + " is not a logical value");
        break;
    }
    default:
        // The untrimmed text is stored, which keeps leading spaces.
        out = s;
        break;
    }
    put(*t, *f, out);
    return 0;
}
