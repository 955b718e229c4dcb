// The tables of a directory read as databases for the cross-reference of
// what the files hold.
#include "catalog/xref.h"

#include "kit/kit.h"
#include "platform/files.h"
#include "catalog/dict_read.h"
#include "catalog/compare_kit.h"

// Reads one table after another and turns each header into a database. A table that cannot be
// opened adds a message and the loop goes on, so the result is 0 even when none could be read.
int read_table_databases(const std::string& dir, std::vector<DictDatabase>& out,
                         std::vector<std::string>& unreadable, std::string& error) {
    out.clear();
    unreadable.clear();
    if (!dir.empty() && !plat::is_dir(dir)) {
        error = "no directory " + dir;
        return -1;
    }
    QuietKit quiet;
    std::string prefix = dir.empty() ? std::string() : dir + "/";
    for (const std::string& file : plat::find_files(prefix + "*.DBF")) {
        if (compare_reserved(file)) continue;
        // Cleared for each file, so that the reason reported below belongs to this table and not
        // to an earlier one.
        QuietKit::clear();
        ReadTable table;
        if (!table.open(prefix + file)) {
            unreadable.push_back(file + ": " + QuietKit::last_error());
            continue;
        }
        out.push_back(DictDatabase{dict_table_name(file), compare_table_fields()});
    }
    return 0;
}
