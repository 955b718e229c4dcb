// The cross-reference computed from databases, and its lines of text.
#include "catalog/xref.h"

#include <algorithm>
#include <unordered_map>

#include "util/text.h"

namespace {

// Inverts a list of databases with their fields into a list of field names with their uses, and
// words it as text. The databases are sorted first, then each field is added to the record of its
// name through a hash index, and last the names are sorted and counted. The upper-case form serves
// only for matching and sorting; the spelling shown is the first one met.
std::string upper(std::string s) { return str_upper(s); }

}  // namespace

CrossReference cross_reference(const std::vector<DictDatabase>& databases) {
    // Databases in name order without regard to case, as the comparison
    // lists them; a stable sort keeps the given order among equal names.
    std::vector<std::pair<std::string, const DictDatabase*>> order;
    order.reserve(databases.size());
    for (const DictDatabase& db : databases) order.emplace_back(upper(db.name), &db);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The total of all fields is the most names there can be, so one reservation is enough for all
    // three containers.
    size_t fields = 0;
    for (const DictDatabase& db : databases) fields += db.fields.size();
    std::vector<XrefName> names;
    std::vector<std::string> keys;
    std::unordered_map<std::string, size_t> index;   // upper-case name -> names
    names.reserve(fields);
    keys.reserve(fields);
    index.reserve(fields);
    for (const auto& [db_key, db] : order) {
        for (size_t i = 0; i < db->fields.size(); ++i) {
            const CompareField& f = db->fields[i];
            if (f.name.empty()) continue;
            // Offers the slot a new name would take; when the key is already there, its old slot
            // stays and nothing is added.
            auto [it, added] = index.try_emplace(upper(f.name), names.size());
            if (added) {
                names.emplace_back();
                names.back().name = f.name;
                keys.push_back(it->first);
            }
            XrefName& n = names[it->second];
            // Uses arrive database by database, so comparing with the last one is enough: a name
            // held twice by one database counts it once.
            if (n.uses.empty() || n.uses.back().database != db->name) ++n.tables;
            // Comparing with the first use is enough to find any difference: N(5), N(5), N(6) is
            // marked at the third. The reference must be used before the push_back below, which
            // may move the uses.
            const CompareField& first = n.uses.empty() ? f : n.uses.front().field;
            if (f.type != first.type || f.width != first.width || f.decimals != first.decimals)
                n.disagrees = true;
            n.uses.push_back(XrefUse{db->name, f, static_cast<int>(i) + 1});
        }
    }
    std::vector<size_t> by_key(names.size());
    for (size_t i = 0; i < by_key.size(); ++i) by_key[i] = i;
    // Sorts positions and not the names themselves, because keys and names are tied by position.
    // Keys are unique, so no stable sort is needed.
    std::sort(by_key.begin(), by_key.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    CrossReference c;
    c.names.reserve(names.size());
    for (size_t i : by_key) {
        XrefName& n = names[i];
        if (n.tables > 1) ++c.shared;
        if (n.disagrees) ++c.disagreeing;
        c.names.push_back(std::move(n));
    }
    return c;
}

namespace {

std::string padded(const std::string& s, size_t width) {
    // Text that fills its column or overruns it still gets one blank, so that columns never run
    // together.
    return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

}  // namespace

std::string xref_line(const XrefName& name, const XrefUse& use) {
    std::string line = padded(name.name, 11) + padded(use.database, 14);
    std::string type = compare_field_type(use.field);
    if (!name.disagrees) return line + type;
    return line + padded(type, 9) + "differs";
}

std::string xref_summary(const CrossReference& c) {
    size_t n = c.names.size();
    return std::to_string(n) + (n == 1 ? " field name, " : " field names, ") + std::to_string(c.shared) +
           " used in more than one database, " + std::to_string(c.disagreeing) +
           (c.disagreeing == 1 ? " disagrees" : " disagree");
}
