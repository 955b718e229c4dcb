// Creating a table from the dictionary's entries, with the backup chain.
#include "dict/db_create.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dict/dict_entries.h"
#include "records/dbfdata.h"
#include "dict/menu_say.h"
#include "platform/files.h"
#include "util/text.h"

namespace {

constexpr int MAX_FIELDS = 128;
constexpr int MAX_RECORD = 4000;

// The name a field gets in the table: upper case, cut at the first
// character that is not a letter, digit or "_", at most 10 characters.
std::string cut_name(const char* name) {
    std::string out;
    for (int k = 0; k < 10 && name[k]; ++k) {
        const unsigned char c = static_cast<unsigned char>(name[k]);
        if (!std::isalnum(c) && c != '_') break;
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

// Width the field takes in the record under the kit's limits.
int stored_width(const KitFieldDef& f) {
    switch (std::toupper(static_cast<unsigned char>(f.type))) {
    case 'L': return 1;
    case 'D': return 8;
    case 'M': return 10;
    case 'N':
    case 'F': return f.width > 19 ? 19 : f.width;
    default: return f.width > 254 ? 254 : f.width;
    }
}

bool has_width(const KitFieldDef& f) {
    const int t = std::toupper(static_cast<unsigned char>(f.type));
    return t == 'L' || t == 'D' || t == 'M' || f.width >= 1;
}

// The memo file that goes with a table or backup extension.
const char* memo_ext(const std::string& ext) {
    if (ext == ".DBF") return ".DBT";
    if (ext == ".DBK") return ".TBK";
    if (ext == ".DB2") return ".TB2";
    return ".TB3";
}

std::string named(const std::string& base, const std::string& ext) {
    return plat::resolve(base + ext);
}

// Moves base+from (and its memo file) to base+to (and its memo file). A
// memo file already at the target belongs to the table being replaced and
// goes with it, so that a backup is never paired with another's memos. The
// memo file moves first: cut short, the table stays whole and its memos are
// under the new name.
bool move_step(const std::string& base, const std::string& from, const std::string& to) {
    const std::string memo_from = named(base, memo_ext(from));
    const std::string memo_to = named(base, memo_ext(to));
    if (plat::exists(memo_to) && !plat::exists(memo_from) && plat::remove_file(memo_to) != 0)
        return false;
    if (plat::exists(memo_from) && plat::rename_file(memo_from, memo_to) != 0) return false;
    return plat::rename_file(named(base, from), named(base, to)) == 0;
}

void remove_backup(const std::string& base, const std::string& ext) {
    if (plat::exists(named(base, ext))) plat::remove_file(named(base, ext));
    if (plat::exists(named(base, memo_ext(ext)))) plat::remove_file(named(base, memo_ext(ext)));
}

bool usable(const std::string& name) { return plat::exists(name) && plat::writable(name); }

// The dictionary's entries, read under its table lock when that can be had
// at once (records and indexes then come from memory, and the lock lasts
// only as long as the read); otherwise read step by step, so that nobody
// editing the dictionary in another copy waits.
std::vector<DictEntry> read_entries_held() {
    const int dict = kit_ref(DICT_TABLE);
    const int was = dict >= 0 ? kit_select(dict) : -1;
    const bool locked = dict >= 0 && kit_table_locked() == 0 && kit_lock_table(0) == 0;
    std::vector<DictEntry> entries = read_dict_entries();
    if (locked) kit_unlock_table();
    if (dict >= 0) kit_select(was);
    return entries;
}

}  // namespace

std::string field_list_problem(const std::vector<KitFieldDef>& fields) {
    if (fields.empty()) return "No Fields!";
    if (fields.size() > MAX_FIELDS) return "more than 128 fields.";
    std::vector<std::string> names;
    int record = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const KitFieldDef& f = fields[i];
        char raw[12] = {};
        std::memcpy(raw, f.name, 11);
        const std::string shown = raw;
        const std::string num = std::to_string(i + 1);
        const std::string name = cut_name(f.name);
        if (name.empty()) return "field " + num + " has no valid name \"" + shown + "\".";
        if (!std::isalpha(static_cast<unsigned char>(name[0])))
            return "field " + num + " name \"" + shown + "\" must begin with a letter.";
        for (const std::string& n : names)
            if (n == name) return "field " + num + " name " + name + " is used twice.";
        names.push_back(name);
        if (!has_width(f))
            return "field " + num + " (" + name + ") width " + std::to_string(f.width) +
                   " is not positive.";
        record += stored_width(f);
    }
    if (record > MAX_RECORD) return "the record is longer than 4000 bytes.";
    return "";
}

int backup_table(const std::string& base) {
    const std::string table = named(base, ".DBF");
    if (!plat::exists(table)) return 0;
    if (plat::is_dir(table) || !plat::writable(table)) {
        menu_say("Error:  unable to access database to back it up.  %s", "Press Enter.");
        return -1;
    }
    if (base.empty()) {
        menu_say("Error: bad database name.  %s", "Press Enter.");
        return -1;
    }
    // Renaming a table that another program has open would leave its
    // changes in the backup: refuse before anything moves.
    if (kit_in_use(table.c_str()) == 1) {
        menu_say("%s.DBF is in use by another program.  %s", base.c_str(), "Press Enter.");
        return -1;
    }
    bool ok = true;
    if (usable(named(base, ".DBK"))) {
        if (plat::exists(named(base, ".DB2"))) {
            remove_backup(base, ".DB3");
            ok = move_step(base, ".DBK", ".DB3");
        } else {
            ok = move_step(base, ".DBK", ".DB2");
        }
    }
    ok = ok && move_step(base, ".DBF", ".DBK");
    if (!ok) {
        menu_say("Error creating database back-up file.  %s", "Press Enter.");
        return -1;
    }
    return 0;
}

int create_db(std::string& selected) {
    selected = entry_base(selected);
    const std::string base = selected;
    if (base.empty()) {
        menu_say("Error: bad database name.  %s", "Press Enter.");
        return CREATE_REFUSED;
    }
    std::string upper = base;
    str_upper(upper);
    if (upper == "DBFDATA" || upper == "DBFNAMES") {
        menu_say("%s is the dictionary's own name; it is not created.  %s", base.c_str(),
                 "Press Enter.");
        return CREATE_REFUSED;
    }
    if (kit_ref(DICT_TABLE) < 0) {
        menu_say("Error getting database name.  %s", "Press Enter.");
        return CREATE_REFUSED;
    }
    // The field list is built and checked before the old table is touched,
    // so that a list the kit would refuse leaves everything as it was.
    const std::vector<DictEntry> entries = read_entries_held();
    std::vector<KitFieldDef> fields;
    for (size_t i : first_run(entries, base)) {
        const DictEntry& e = entries[i];
        fields.push_back(kit_field_def(e.fieldname.c_str(), e.fieldtype, int(std::clamp<long>(e.width, -32768, 32767)),
                                       int(std::clamp<long>(e.decimals, 0, 99))));
    }
    if (fields.empty()) {
        menu_say("Error creating database %s - No Fields!  Press Enter.", base.c_str());
        return CREATE_REFUSED;
    }
    const std::string problem = field_list_problem(fields);
    if (!problem.empty()) {
        menu_say("Error creating database %s - %s  Press Enter.", base.c_str(), problem.c_str());
        return CREATE_REFUSED;
    }
    const bool had_table = plat::exists(named(base, ".DBF"));
    if (backup_table(base) != 0) return CREATE_REFUSED;

    const int was = kit_select(-1);
    const int ref = kit_create(base.c_str(), static_cast<int>(fields.size()), fields.data(), 0);
    int result = CREATE_DONE;
    if (ref < 0) {
        // The old table has moved to its backup name: say where it is.
        if (had_table)
            menu_say("Error creating database: %s.  The old table is now %s.  %s", base.c_str(),
                     named(base, ".DBK").c_str(), "Press Enter.");
        else
            menu_say("Error creating database: %s", base.c_str());
        result = CREATE_FAILED;
    } else {
        kit_close(ref);
    }
    if (was >= 0) kit_select(was);
    return result;
}
