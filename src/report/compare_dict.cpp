// The dictionary side of the comparison: DBFDATA's entries gathered into
// databases, each with its first unbroken run of entries in entry-number
// order, as a table would be created from them.
#include <algorithm>
#include <cctype>
#include <map>

#include "kit/kit.h"
#include "platform/files.h"
#include "report/compare.h"
#include "report/compare_kit.h"
#include "util/text.h"

namespace {

struct Entry {
    long entrynum;
    long recno;
    std::string dbfname;
    CompareField field;
};

std::string upper(std::string s) { return str_upper(s); }

std::string trimmed(long fref) { return kit_trim(kit_field_str(fref).c_str()); }

}  // namespace

int read_dict_databases(const std::string& dir, std::vector<DictDatabase>& out, std::string& error) {
    out.clear();
    QuietKit quiet;
    std::string path = plat::resolve((dir.empty() ? std::string() : dir + "/") + "DBFDATA.DBF");
    if (!plat::exists(path)) {
        error = "no dictionary " + path;
        return -1;
    }
    ReadTable table;
    if (!table.open(path)) {
        error = "cannot read " + path + ": " + QuietKit::last_error();
        return -1;
    }
    const char* names[] = {"ENTRYNUM", "DBFNAME", "FIELDNAME", "FIELDTYPE", "WIDTH", "DECIMALS"};
    long ref[6];
    for (int i = 0; i < 6; ++i) {
        ref[i] = kit_field_ref(names[i]);
        if (ref[i] < 0) {
            error = path + " is not a dictionary: it has no field " + names[i];
            return -1;
        }
    }
    std::vector<Entry> entries;
    int rc = kit_top();
    while (rc >= 0 && !kit_eof()) {
        const char* rec = kit_record_buffer();
        bool deleted = rec[0] == '*';
        Entry e;
        e.entrynum = kit_field_long(ref[0]);
        e.recno = kit_recno();
        e.dbfname = trimmed(ref[1]);
        e.field.name = trimmed(ref[2]);
        std::string type = trimmed(ref[3]);
        e.field.type = type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
        e.field.width = static_cast<int>(kit_field_long(ref[4]));
        e.field.decimals = static_cast<int>(kit_field_long(ref[5]));
        bool blank = e.dbfname.empty() && e.field.name.empty() && type.empty() &&
                     trimmed(ref[0]).empty() && trimmed(ref[4]).empty() && trimmed(ref[5]).empty();
        if (!deleted && !blank && !e.dbfname.empty()) entries.push_back(e);
        rc = kit_skip(1);
    }
    if (rc < 0) {
        error = "cannot read " + path + ": " + QuietKit::last_error();
        return -1;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.entrynum < b.entrynum; });

    // A database imported twice has two runs of entries; the first one
    // counts, as it does when a table is created from the dictionary.
    std::map<std::string, size_t> index;   // upper-case name -> place in out
    std::map<std::string, bool> closed;    // its first run has ended
    std::string run;                       // upper-case name of the run going on
    for (const Entry& e : entries) {
        std::string key = upper(e.dbfname);
        if (key != run) {
            if (!run.empty()) closed[run] = true;
            run = key;
        }
        if (closed[key]) continue;
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.emplace(key, out.size()).first;
            out.push_back(DictDatabase{e.dbfname, {}});
        }
        out[it->second].fields.push_back(e.field);
    }
    std::stable_sort(out.begin(), out.end(), [](const DictDatabase& a, const DictDatabase& b) {
        return upper(a.name) < upper(b.name);
    });
    return 0;
}
