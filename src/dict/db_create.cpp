// Creating a table from the dictionary's entries, with the backup chain.
#include "dict/db_create.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "dict/dict_entries.h"
#include "records/dbfdata.h"
#include "dict/menu_say.h"
#include "platform/files.h"
#include "util/text.h"

namespace {

// The memo file that goes with a table or backup extension.
const char* memo_ext(const std::string& ext) {
    if (ext == ".DBF") return ".DBT";
    if (ext == ".DBK") return ".TBK";
    if (ext == ".DB2") return ".TB2";
    return ".TB3";
}

// The table's files share its base name and the case of its extension:
// parcels.dbf has the backups parcels.dbk and parcels.tbk, so that the
// files beside it (a shapefile's .shp, .shx) still find it.
struct TableFiles {
    std::string base;    // directory (if any) and base name, as on disk
    bool lower = false;  // the extension is lower case
};

std::string named(const TableFiles& t, const std::string& ext) {
    std::string e = ext;
    if (t.lower)
        for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plat::resolve(t.base + e);
}

TableFiles files_of(const std::string& table) {
    const plat::PathParts p = plat::split_path(table);
    TableFiles t;
    t.base = p.dir + p.base;
    t.lower = !p.ext.empty() && std::islower(static_cast<unsigned char>(p.ext.back()));
    return t;
}

// Moves base+from (and its memo file) to base+to (and its memo file). A
// memo file already at the target belongs to the table being replaced and
// goes with it, so that a backup is never paired with another's memos. The
// memo file moves first: cut short, the table stays whole and its memos are
// under the new name.
bool move_step(const TableFiles& base, const std::string& from, const std::string& to) {
    const std::string memo_from = named(base, memo_ext(from));
    const std::string memo_to = named(base, memo_ext(to));
    if (plat::exists(memo_to) && !plat::exists(memo_from) && plat::remove_file(memo_to) != 0)
        return false;
    if (plat::exists(memo_from) && plat::rename_file(memo_from, memo_to) != 0) return false;
    return plat::rename_file(named(base, from), named(base, to)) == 0;
}

void remove_backup(const TableFiles& base, const std::string& ext) {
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

// The record count a table's header gives, -1 when it cannot be read.
long header_count(const std::string& table) {
    std::ifstream in(table, std::ios::binary);
    unsigned char h[8] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return -1;
    return long(h[4]) | long(h[5]) << 8 | long(h[6]) << 16 | long(h[7]) << 24;
}

// BASE.DBF to be made when no table file gives the name; "" after a
// message naming the candidates when several do.
std::string table_file(const std::string& base) {
    std::vector<std::string> several;
    const std::string found = find_database_file(base, several);
    if (!found.empty()) return found;
    if (several.empty()) return base + ".DBF";
    say_several(base, several);
    return "";
}

// Create's own sentence for a list the kit refuses.
std::string problem_sentence(const KitFieldList& list, const std::vector<KitFieldDef>& given) {
    const std::string num = std::to_string(list.field);
    std::string shown;
    if (list.field >= 1 && static_cast<size_t>(list.field) <= given.size()) {
        const KitFieldDef& f = given[static_cast<size_t>(list.field - 1)];
        shown.assign(f.name, strnlen(f.name, sizeof f.name));
    }
    switch (list.problem) {
    case KIT_FIELDS_OK: return "";
    case KIT_FIELDS_NONE: return "No Fields!";
    case KIT_FIELDS_TOO_MANY: return "more than 128 fields.";
    case KIT_FIELDS_NO_NAME: return "field " + num + " has no valid name \"" + shown + "\".";
    case KIT_FIELDS_NAME_START: return "field " + num + " name \"" + shown + "\" must begin with a letter.";
    case KIT_FIELDS_DUPLICATE: return "field " + num + " name " + list.name + " is used twice.";
    case KIT_FIELDS_NO_WIDTH: {
        const KitFieldDef& f = given[static_cast<size_t>(list.field - 1)];
        return "field " + num + " (" + list.name + ") width " + std::to_string(f.width) + " is not positive.";
    }
    case KIT_FIELDS_RECORD: return "the record is longer than 4000 bytes.";
    }
    return "";
}

// Every field the limits change, one line each, and the question whether
// to create the table so. At most 12 lines are listed.
bool accept_changes(const std::string& base, const KitFieldList& list, const std::vector<KitFieldDef>& given) {
    if (list.changed.empty()) return true;
    std::string lines;
    for (size_t k = 0; k < list.changed.size() && k < 12; ++k) {
        const size_t i = static_cast<size_t>(list.changed[k]);
        lines += "  " + kit_field_text(given[i]) + " becomes " + kit_field_text(list.fields[i]) + "\n";
    }
    if (list.changed.size() > 12) lines += "  and " + std::to_string(list.changed.size() - 12) + " more\n";
    return menu_yes("A dBASE table cannot hold %zu of the fields of %s as they are:\n%sCreate %s so?",
                    list.changed.size(), base.c_str(), lines.c_str(), base.c_str());
}

}  // namespace

std::string find_database_file(const std::string& name, std::vector<std::string>& several) {
    several.clear();
    std::vector<std::string> found = dict_table_files(plat::find_files("*.DBF"), name);
    if (found.size() == 1) return found[0];
    if (found.size() > 1) several = std::move(found);
    return "";
}

void say_several(const std::string& name, const std::vector<std::string>& several) {
    std::string names;
    for (const std::string& f : several) names += (names.empty() ? "" : ", ") + f;
    menu_say("%s is the name of several tables here (%s): rename all but one.  %s", name.c_str(),
             names.c_str(), "Press Enter.");
}

std::string field_list_problem(const std::vector<KitFieldDef>& fields) {
    return problem_sentence(kit_check_fields(static_cast<int>(fields.size()), fields.data()), fields);
}

int backup_table(const std::string& name) {
    const std::string table = plat::resolve(kit_name_ext(name.c_str(), ".DBF"));
    if (!plat::exists(table)) return 0;
    if (plat::is_dir(table) || !plat::writable(table)) {
        menu_say("Error:  unable to access database to back it up.  %s", "Press Enter.");
        return -1;
    }
    const TableFiles base = files_of(table);
    const plat::PathParts parts = plat::split_path(table);
    if (parts.base.empty()) {
        menu_say("Error: bad database name.  %s", "Press Enter.");
        return -1;
    }
    const std::string shown_name = parts.base + parts.ext;
    // Renaming a table that another program has open would leave its
    // changes in the backup: refuse before anything moves.
    if (kit_in_use(table.c_str()) == 1) {
        menu_say("%s is in use by another program.  %s", shown_name.c_str(), "Press Enter.");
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
    const std::string key = dict_db_key(base);
    if (key == DICT_NAME || key == "DBFNAMES") {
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
    std::vector<KitFieldDef> given;
    for (size_t i : dict_db_entries(entries, base)) given.push_back(dict_field_def(entries[i]));
    if (given.empty()) {
        menu_say("Error creating database %s - No Fields!  Press Enter.", base.c_str());
        return CREATE_REFUSED;
    }
    const KitFieldList list = kit_check_fields(static_cast<int>(given.size()), given.data());
    if (list.problem != KIT_FIELDS_OK) {
        menu_say("Error creating database %s - %s  Press Enter.", base.c_str(),
                 problem_sentence(list, given).c_str());
        return CREATE_REFUSED;
    }
    const std::string file = table_file(base);
    if (file.empty() || !accept_changes(base, list, given)) return CREATE_REFUSED;
    const TableFiles names = files_of(file);
    const std::string existing = plat::resolve(file);
    const bool had_table = plat::exists(existing);
    if (plat::is_regular(existing)) {
        const long records = header_count(existing);
        const plat::PathParts backup = plat::split_path(named(names, ".DBK"));
        const long shown = records < 0 ? 0L : records;
        if (!menu_yes("Create %s from its %zu %s?\nThe table there now, with its %ld %s, becomes %s.", file.c_str(),
                      given.size(), given.size() == 1 ? "entry" : "entries", shown, shown == 1 ? "record" : "records",
                      (backup.base + backup.ext).c_str()))
            return CREATE_REFUSED;
    } else if (!menu_yes("Create %s from its %zu %s?", file.c_str(), given.size(),
                         given.size() == 1 ? "entry" : "entries")) {
        return CREATE_REFUSED;
    }
    if (backup_table(file) != 0) return CREATE_REFUSED;

    const int was = kit_select(-1);
    const int ref = kit_create(file.c_str(), static_cast<int>(given.size()), given.data(), 0);
    int result = CREATE_DONE;
    if (ref < 0) {
        // The old table has moved to its backup name: say where it is.
        if (had_table)
            menu_say("Error creating database: %s.  The old table is now %s.  %s", base.c_str(),
                     named(names, ".DBK").c_str(), "Press Enter.");
        else
            menu_say("Error creating database: %s", base.c_str());
        result = CREATE_FAILED;
    } else {
        kit_close(ref);
    }
    if (was >= 0) kit_select(was);
    return result;
}
