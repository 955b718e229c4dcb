// The cross-reference computed from databases, and its lines of text.
#include "report/xref.h"

#include <algorithm>
#include <map>

#include "util/text.h"

namespace {

std::string upper(std::string s) { return str_upper(s); }

}  // namespace

// Gathers the uses of each field name over all databases, then counts the shared and disagreeing
// names. The map is keyed by the upper-case name, so "Id" and "ID" become one entry and the result
// comes out in key order.
CrossReference cross_reference(const std::vector<DictDatabase>& databases) {
    // Databases in name order without regard to case, as the comparison
    // lists them; a stable sort keeps the given order among equal names.
    std::vector<const DictDatabase*> order;
    // Only pointers are sorted, so the databases are neither copied nor reordered for the caller.
    order.reserve(databases.size());
    for (const DictDatabase& db : databases) order.push_back(&db);
    std::stable_sort(order.begin(), order.end(), [](const DictDatabase* a, const DictDatabase* b) {
        return upper(a->name) < upper(b->name);
    });
    std::map<std::string, XrefName> names;
    for (const DictDatabase* db : order) {
        for (size_t i = 0; i < db->fields.size(); ++i) {
            const CompareField& f = db->fields[i];
            if (f.name.empty()) continue;
            std::string key = upper(f.name);
            XrefName& n = names[key];
            // The spelling shown is that of the first use in database order.
            if (n.uses.empty()) n.name = f.name;
            // Looking at the last use is enough to count a database once, because its fields are
            // added one after another.
            if (n.uses.empty() || n.uses.back().database != db->name) ++n.tables;
            // The first use is the yardstick for later ones; being a reference into uses, it must
            // be read before the push_back below can move the elements. A first use is compared
            // with itself and never disagrees.
            const CompareField& first = n.uses.empty() ? f : n.uses.front().field;
            if (f.type != first.type || f.width != first.width || f.decimals != first.decimals)
                n.disagrees = true;
            // The position counts from 1 and includes the nameless fields skipped above.
            n.uses.push_back(XrefUse{db->name, f, static_cast<int>(i) + 1});
        }
    }
    CrossReference c;
    c.names.reserve(names.size());
    for (auto& [key, n] : names) {
        if (n.tables > 1) ++c.shared;
        if (n.disagrees) ++c.disagreeing;
        c.names.push_back(std::move(n));
    }
    return c;
}

namespace {

std::string padded(const std::string& s, size_t width) {
    // At least one blank always follows, so a name of 11 or more characters pushes the columns
    // right but never touches the next one.
    return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

}  // namespace

std::string xref_line(const XrefName& name, const XrefUse& use) {
    std::string line = padded(name.name, 11) + padded(use.database, 14);
    std::string type = compare_field_type(use.field);
    if (!name.disagrees) return line + type;
    // The mark belongs to the name, so every use carries it, including the first.
    return line + padded(type, 9) + "differs";
}

std::string xref_summary(const CrossReference& c) {
    size_t n = c.names.size();
    return std::to_string(n) + (n == 1 ? " field name, " : " field names, ") + std::to_string(c.shared) +
           " used in more than one database, " + std::to_string(c.disagreeing) +
           (c.disagreeing == 1 ? " disagrees" : " disagree");
}
