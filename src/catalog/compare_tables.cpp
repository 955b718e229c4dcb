// The comparison itself: each database of the dictionary held against its
// table, field by field, then the tables that no database names.
#include <algorithm>
#include <cctype>
#include <set>

#include "kit/kit.h"
#include "platform/files.h"
#include "catalog/dict_read.h"
#include "catalog/compare.h"
#include "catalog/compare_kit.h"
#include "util/text.h"

namespace {

std::string upper(std::string s) { return str_upper(s); }

// The table file of a database among the directory's .DBF names: of the
// files whose dictionary name is the database's, the name in upper case
// when it exists, else another spelling of it, else the one file whose
// longer name gives the database's (none when several do). The database
// name is never made into a path, so a name holding "/" finds nothing.
std::string find_table(const std::vector<std::string>& files, const std::string& database) {
    if (database.find_first_of("/\\") != std::string::npos) return "";
    const std::vector<std::string> found = dict_table_files(files, database);
    std::string wanted = upper(database) + ".DBF";
    for (const std::string& f : found)
        if (f == wanted) return f;
    for (const std::string& f : found)
        if (plat::same_name(f, wanted)) return f;
    return found.size() == 1 ? found[0] : "";
}

// Which entries (match[i] = the table field paired with entry i, or -1)
// belong to a longest common subsequence of the two field orders.
std::vector<bool> fields_in_order(const std::vector<int>& match) {
    std::vector<int> seq;   // table positions of the paired entries, in entry order
    std::vector<size_t> entry;
    for (size_t i = 0; i < match.size(); ++i)
        if (match[i] >= 0) {
            seq.push_back(match[i]);
            entry.push_back(i);
        }
    // The longest increasing run of table positions (n is at most a few
    // hundred fields, so the quadratic way is plenty).
    size_t n = seq.size();
    std::vector<int> length(n, 1), prev(n, -1);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < a; ++b)
            if (seq[b] < seq[a] && length[b] + 1 > length[a]) {
                length[a] = length[b] + 1;
                prev[a] = static_cast<int>(b);
            }
    std::vector<bool> in_order(match.size(), false);
    int best = -1;
    for (size_t a = 0; a < n; ++a)
        if (best < 0 || length[a] > length[static_cast<size_t>(best)]) best = static_cast<int>(a);
    for (int a = best; a >= 0; a = prev[static_cast<size_t>(a)]) in_order[entry[static_cast<size_t>(a)]] = true;
    return in_order;
}

// The field-by-field items of one database against its table's fields.
// Returns the pairing: for each entry, its table field or -1.
std::vector<int> compare_fields(const DictDatabase& db, const std::string& file,
                                const std::vector<CompareField>& disk, std::vector<CompareItem>& items) {
    const std::vector<CompareField>& dict = db.fields;
    // Fields pair by name without regard to case; a name the entries hold
    // twice pairs once, and the second entry is only in the dictionary.
    std::vector<int> match(dict.size(), -1);
    std::vector<bool> used(disk.size(), false);
    for (size_t i = 0; i < dict.size(); ++i) {
        for (size_t j = 0; j < disk.size(); ++j) {
            if (!used[j] && upper(dict[i].name) == upper(disk[j].name)) {
                match[i] = static_cast<int>(j);
                used[j] = true;
                break;
            }
        }
    }
    // A field counts as moved when it is not among the longest run of
    // common fields that both sides hold in the same order, so that one
    // field moved, added or missing reports that field and no other.
    std::vector<bool> in_order = fields_in_order(match);
    auto item = [&](CompareKind kind, size_t i, int j) {
        CompareItem it;
        it.kind = kind;
        it.database = db.name;
        it.table = file;
        if (i < dict.size()) {
            it.dict = dict[i];
            it.dict_position = static_cast<int>(i) + 1;
            it.field = dict[i].name;
        }
        if (j >= 0) {
            it.disk = disk[static_cast<size_t>(j)];
            it.disk_position = j + 1;
            if (it.field.empty()) it.field = disk[static_cast<size_t>(j)].name;
        }
        items.push_back(it);
    };
    for (size_t i = 0; i < dict.size(); ++i) {
        int j = match[i];
        if (j < 0) {
            item(CompareKind::OnlyInDictionary, i, -1);
            continue;
        }
        const CompareField& a = dict[i];
        const CompareField& b = disk[static_cast<size_t>(j)];
        if (a.type != b.type) item(CompareKind::TypeDiffers, i, j);
        if (a.width != b.width) item(CompareKind::WidthDiffers, i, j);
        if (a.decimals != b.decimals) item(CompareKind::DecimalsDiffers, i, j);
        if (!in_order[i]) item(CompareKind::PositionDiffers, i, j);
    }
    for (size_t j = 0; j < disk.size(); ++j)
        if (!used[j]) item(CompareKind::OnlyInTable, dict.size(), static_cast<int>(j));
    return match;
}

}  // namespace

int compare_tables(const std::string& dir, Comparison& out, std::string& error) {
    out = Comparison{};
    std::vector<DictDatabase> databases;
    if (read_dict_databases(dir, databases, error) < 0) return -1;
    QuietKit quiet;
    std::string prefix = dir.empty() ? std::string() : dir + "/";
    std::vector<std::string> files = plat::find_files(prefix + "*.DBF");
    std::set<std::string> known;

    for (const DictDatabase& db : databases) {
        ++out.databases;
        size_t first = out.items.size();
        std::string file = find_table(files, db.name);
        CompareTable& found = out.tables.emplace_back();
        if (file.empty() || compare_reserved(file)) {
            CompareItem it;
            it.kind = CompareKind::TableMissing;
            it.database = db.name;
            out.items.push_back(it);
            ++out.differing;
            continue;
        }
        known.insert(file);
        found.file = file;
        std::vector<CompareField> disk;
        {
            QuietKit::clear();
            ReadTable table;
            if (!table.open(prefix + file)) {
                CompareItem it;
                it.kind = CompareKind::Unreadable;
                it.database = db.name;
                it.table = file;
                it.error = QuietKit::last_error();
                out.items.push_back(it);
                ++out.unreadable;
                continue;
            }
            disk = compare_table_fields();
            found.read = true;
            found.records = kit_reccount();
            found.fields = disk;
        }
        found.match = compare_fields(db, file, disk, out.items);
        if (out.items.size() == first) {
            CompareItem it;
            it.kind = CompareKind::Agrees;
            it.database = db.name;
            it.table = file;
            it.field_count = static_cast<int>(disk.size());
            out.items.push_back(it);
        } else {
            ++out.differing;
        }
    }
    for (const std::string& file : files) {
        if (known.count(file) || compare_reserved(file)) continue;
        CompareItem it;
        it.kind = CompareKind::NotInDictionary;
        // The name the dictionary would give it on import.
        it.database = dict_table_name(file);
        it.table = file;
        out.items.push_back(it);
        ++out.unknown;
    }
    out.dictionary = std::move(databases);
    return 0;
}
