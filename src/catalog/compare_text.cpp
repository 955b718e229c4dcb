// The comparison's items as lines of plain text, for dbfkit compare and for
// the lines of the comparison report.
#include "catalog/compare.h"

// Puts the results of a comparison into English for plain-text output. One function words a single
// item: it switches on the item's kind and uses the members that go with that kind, with a field's
// type written as in a declaration. Another turns the totals into one closing sentence. The
// functions only read what they are given and return new text, so the lines can be made in any
// order once the comparison has filled its items and counts.
std::string compare_field_type(const CompareField& f) {
    std::string t(1, f.type);
    t += '(';
    t += std::to_string(f.width);
    // Decimals appear only when they are not zero: type N, width 8 and decimals 2 give "N(8,2)",
    // while type C, width 13 and decimals 0 give "C(13)".
    if (f.decimals != 0) {
        t += ',';
        t += std::to_string(f.decimals);
    }
    t += ')';
    return t;
}

// The results are string literals, so a caller may keep the pointer and must not free it. A kind
// outside the cases gives an empty text, not null.
const char* compare_what(CompareKind kind) {
    switch (kind) {
    case CompareKind::Agrees: return "agrees";
    case CompareKind::TableMissing: return "no table";
    case CompareKind::Unreadable: return "cannot be read";
    case CompareKind::OnlyInDictionary: return "only in dictionary";
    case CompareKind::OnlyInTable: return "only in table";
    case CompareKind::TypeDiffers: return "type";
    case CompareKind::WidthDiffers: return "width";
    case CompareKind::DecimalsDiffers: return "decimals";
    case CompareKind::PositionDiffers: return "position";
    case CompareKind::NotInDictionary: return "not in dictionary";
    }
    return "";
}

namespace {

std::string both(const char* what, const std::string& dict, const std::string& disk) {
    return std::string(what) + " " + dict + " in the dictionary, " + disk + " in the table";
}

}  // namespace

std::string compare_line(const CompareItem& it) {
    std::string head = it.database + ": ";
    std::string field = head + "field " + it.field;
    switch (it.kind) {
    case CompareKind::Agrees:
        return head + "agrees with " + it.table + " (" + std::to_string(it.field_count) +
               (it.field_count == 1 ? " field)" : " fields)");
    case CompareKind::TableMissing:
        return head + "no table " + it.database + ".DBF";
    case CompareKind::Unreadable:
        return head + it.table + " cannot be read: " + it.error;
    case CompareKind::OnlyInDictionary:
        return field + " " + compare_field_type(it.dict) + " only in the dictionary";
    case CompareKind::OnlyInTable:
        return field + " " + compare_field_type(it.disk) + " only in the table";
    case CompareKind::TypeDiffers:
        return field + ": " + both("type", std::string(1, it.dict.type), std::string(1, it.disk.type));
    case CompareKind::WidthDiffers:
        return field + ": " +
               both("width", std::to_string(it.dict.width), std::to_string(it.disk.width));
    case CompareKind::DecimalsDiffers:
        return field + ": " +
               both("decimals", std::to_string(it.dict.decimals), std::to_string(it.disk.decimals));
    case CompareKind::PositionDiffers:
        return field + ": " +
               both("position", std::to_string(it.dict_position), std::to_string(it.disk_position));
    case CompareKind::NotInDictionary:
        // Begins with the file, not with head, because no database of the dictionary stands behind
        // this item; its database name is only derived from the file name.
        return it.table + ": table not in the dictionary";
    }
    return head;
}

std::string compare_summary(const Comparison& c) {
    // A database without a table is counted in differing, an unreadable one only in unreadable, so
    // no database is subtracted twice: 5 databases, 1 differing and 1 unreadable leave 3 that
    // agree. Unknown tables are no databases and stay out of this sum.
    int agree = c.databases - c.differing - c.unreadable;
    std::string s = std::to_string(c.databases) + (c.databases == 1 ? " database" : " databases") +
                    " compared: " + std::to_string(agree) + (agree == 1 ? " agrees, " : " agree, ") +
                    std::to_string(c.differing) + (c.differing == 1 ? " differs" : " differ");
    if (c.unreadable)
        s += ", " + std::to_string(c.unreadable) +
             (c.unreadable == 1 ? " table cannot be read" : " tables cannot be read");
    s += "; " + std::to_string(c.unknown) +
         (c.unknown == 1 ? " table not in the dictionary" : " tables not in the dictionary");
    return s;
}
