// The dictionary side of the comparison: DBFDATA's databases, each with
// every one of its entries in entry-number order, as a table would be
// created from them (the shared dictionary reader groups them).
#include <cctype>

#include "kit/kit.h"
#include "platform/files.h"
#include "catalog/dict_table.h"
#include "catalog/dict_read.h"
#include "catalog/compare.h"
#include "catalog/compare_kit.h"

int read_dict_databases(const std::string& dir, std::vector<DictDatabase>& out, std::string& error) {
    out.clear();
    QuietKit quiet;
    std::string path = plat::resolve((dir.empty() ? std::string() : dir + "/") + DICT_TABLE);
    if (!plat::exists(path)) {
        error = "no dictionary " + path;
        return -1;
    }
    ReadTable table;
    if (!table.open(path)) {
        error = "cannot read " + path + ": " + QuietKit::last_error();
        return -1;
    }
    std::vector<DictEntry> entries;
    std::string why;
    if (!dict_read_current(entries, why)) {
        error = path + " is not a dictionary: " + why;
        return -1;
    }
    if (!QuietKit::last_error().empty()) {
        error = "cannot read " + path + ": " + QuietKit::last_error();
        return -1;
    }
    for (const DictDb& db : dict_databases(entries)) {
        DictDatabase d{db.name, {}};
        for (size_t i : db.entries) {
            const DictEntry& e = entries[i];
            CompareField f;
            f.name = kit_trim(e.fieldname.c_str());
            f.type = e.fieldtype == ' ' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(e.fieldtype)));
            f.width = static_cast<int>(e.width);
            f.decimals = static_cast<int>(e.decimals);
            d.fields.push_back(f);
        }
        out.push_back(std::move(d));
    }
    return 0;
}
