// The rules of table creation: a field list checked and brought within the
// dBASE III PLUS limits, as kit_create writes it and as the programs show
// beforehand what a creation would make of their lists.
#include "kit/kit.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kMaxFields = 128;
constexpr int kMaxRecord = 4000;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The name as given: at most 11 bytes, trailing blanks and zeros removed.
std::string given_name(const KitFieldDef& d) {
    // A name that fills the whole array has no ending zero, so strnlen keeps the read inside it.
    std::string n(d.name, strnlen(d.name, sizeof d.name));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

// Upper case, cut at the first character that is not a letter, digit or
// "_", at most 10 characters.
std::string cut_name(const std::string& given) {
    std::string out;
    // Stops at the first bad character instead of skipping it: "cust-no" becomes CUST, and "-no"
    // becomes empty, which the caller refuses.
    for (size_t k = 0; k < given.size() && k < 10; ++k) {
        const unsigned char c = static_cast<unsigned char>(given[k]);
        if (!std::isalnum(c) && c != '_') break;
        out += upper(given[k]);
    }
    return out;
}

// Takes the list by value, so the result still carries the fields accepted before the problem;
// field counts from 1, and 0 means the list as a whole.
KitFieldList refused(KitFieldList out, KitFieldProblem p, int field = 0, const std::string& name = "") {
    out.problem = p;
    out.field = field;
    out.name = name;
    return out;
}

}  // namespace

// Stops at the first field that cannot be mended; whatever can be is adjusted, and its index,
// counted from 0, goes into changed.
KitFieldList kit_check_fields(int count, const KitFieldDef* defs) {
    KitFieldList out;
    if (count < 1 || !defs) return refused(out, KIT_FIELDS_NONE);
    if (count > kMaxFields) return refused(out, KIT_FIELDS_TOO_MANY);
    // Starts at 1 for the byte before the first field, as header_bytes counts it, so the widths
    // may total 3999.
    int record = 1;
    for (int i = 0; i < count; ++i) {
        const KitFieldDef& d = defs[i];
        const std::string given = given_name(d);
        const std::string name = cut_name(given);
        if (name.empty()) return refused(out, KIT_FIELDS_NO_NAME, i + 1, given);
        if (!std::isalpha(static_cast<unsigned char>(name[0])))
            return refused(out, KIT_FIELDS_NAME_START, i + 1, name);
        // Compared after cutting: CUSTOMER_NA and CUSTOMER_NO both become CUSTOMER_N and clash.
        for (const KitFieldDef& g : out.fields)
            if (name == g.name) return refused(out, KIT_FIELDS_DUPLICATE, i + 1, name);
        const char t = upper(d.type);
        // strchr also finds the ending zero of its string, so a zero type needs the extra test to
        // become C like other unknown types.
        KitFieldDef f = kit_field_def(name.c_str(), std::strchr("DLNMF", t) && t ? t : 'C', d.width, 0);
        switch (f.type) {
        case 'L': f.width = 1; break;
        case 'D': f.width = 8; break;
        case 'M': f.width = 10; break;
        case 'N':
        case 'F': {
            if (f.width < 1) return refused(out, KIT_FIELDS_NO_WIDTH, i + 1, name);
            if (f.width > 19) f.width = 19;
            // Uses the width already cut to 19. Width 5 with 4 decimals keeps 3; width 2 with 1
            // decimal keeps none.
            int dec = d.decimals < 0 ? 0 : d.decimals > 15 ? 15 : d.decimals;
            // Room for a leading digit and the point.
            if (dec > 0 && f.width < dec + 2) dec = f.width >= 3 ? f.width - 2 : 0;
            f.decimals = static_cast<int16_t>(dec);
            break;
        }
        default:
            if (f.width < 1) return refused(out, KIT_FIELDS_NO_WIDTH, i + 1, name);
            if (f.width > 254) f.width = 254;
            break;
        }
        // Compared in upper case, so letter case and trailing blanks alone do not count as a
        // change, but a D field given with width 0 does.
        std::string as_given = given;
        for (char& c : as_given) c = upper(c);
        if (as_given != name || upper(d.type) != f.type || d.width != f.width || d.decimals != f.decimals)
            out.changed.push_back(i);
        record += f.width;
        out.fields.push_back(f);
    }
    // Checked after the loop because it needs the adjusted widths; a problem in a single field is
    // therefore reported first.
    if (record > kMaxRecord) return refused(out, KIT_FIELDS_RECORD);
    return out;
}

std::string kit_fields_problem_text(const KitFieldList& list) {
    const std::string which = "field " + std::to_string(list.field);
    switch (list.problem) {
    case KIT_FIELDS_OK: return "";
    case KIT_FIELDS_NONE: return "no fields";
    case KIT_FIELDS_TOO_MANY: return "more than 128 fields";
    case KIT_FIELDS_NO_NAME: return which + ": empty name";
    case KIT_FIELDS_NAME_START: return which + ": name must start with a letter";
    case KIT_FIELDS_DUPLICATE: return which + ": duplicate name " + list.name;
    case KIT_FIELDS_NO_WIDTH: return which + ": zero width";
    case KIT_FIELDS_RECORD: return "record longer than 4000 bytes";
    }
    return "";
}

// Gives "PRICE N(8,2)", or "NAME C(20)" without decimals; a zero type prints as a blank, keeping a
// zero byte out of the text.
std::string kit_field_text(const KitFieldDef& f) {
    std::string s = given_name(f) + " " + std::string(1, f.type ? f.type : ' ') + "(" + std::to_string(f.width);
    if (f.decimals != 0) s += "," + std::to_string(f.decimals);
    return s + ")";
}
