// Structure import of one table and of a wildcard path.
#include "dict/import.h"

#include <cctype>
#include <utility>
#include <vector>

#include "records/dbfdata.h"
#include "catalog/dict_read.h"
#include "platform/files.h"
#include "kit/kit.h"
#include "kit/kit_selection.h"
#include "dict/koral_state.h"
#include "dict/plain_out.h"
#include "util/text.h"

namespace {

std::string file_part(const std::string& path) {
    const std::string p = plat::dos_path(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "Entry # n" shows the dictionary's record count, 1 while it is empty.
void entry_line(int dict, const std::string& path) {
    kit_select(dict);
    const long count = kit_reccount();
    say_out("\n\tEntry # %ld\t%s", count > 0 ? count : 1L, shown(path).c_str());
}

// The largest value a numeric field of that width holds (no sign, no
// decimals).
long largest(int width) {
    long v = 0;
    for (int i = 0; i < width && v < 100000000L; ++i) v = v * 10 + 9;
    return v;
}

// One field of a source table, as it becomes an entry.
struct Source {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

// The entries the dictionary (the current kit table) has of the database,
// counted once for the whole run and kept current by the appends.
size_t entries_of(const std::string& table) {
    ImportState& is = import_state();
    if (is.known_at != kit_reccount()) {
        is.known.clear();
        std::vector<DictEntry> entries;
        std::string error;
        dict_read_current(entries, error);
        for (const DictEntry& e : entries) ++is.known[dict_db_key(e.dbfname)];
        is.known_at = kit_reccount();
    }
    const auto it = is.known.find(dict_db_key(table));
    return it == is.known.end() ? 0 : it->second;
}

// For each dictionary name, the first .DBF of the directory (in name
// order) that gives it.
std::map<std::string, std::string> first_of_names(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& f : plat::find_files(dir + "*.DBF")) out.emplace(dict_table_name(f), f);
    return out;
}

// Another .DBF of the file's directory, before it in name order, that
// gives the same dictionary name; "" when none.
std::string earlier_namesake(const std::string& real, const std::string& table) {
    const plat::PathParts p = plat::split_path(real);
    ImportState& is = import_state();
    std::map<std::string, std::string> own;
    const std::map<std::string, std::string>* names = &own;
    if (is.names_depth > 0) {
        auto at = is.first_of_name.find(p.dir);
        if (at == is.first_of_name.end()) at = is.first_of_name.emplace(p.dir, first_of_names(p.dir)).first;
        names = &at->second;
    } else {
        own = first_of_names(p.dir);
    }
    const auto it = names->find(table);
    return it == names->end() || it->second == p.base + p.ext ? "" : it->second;
}

// Removes the table's entries before it is imported again (the caller
// holds the dictionary's exclusive use). As Excise does, they leave with
// the pack that publishes the table without them, in one step.
void excise_before(const std::string& table) {
    std::vector<DictEntry> entries;
    std::string error;
    if (!dict_read_current(entries, error)) return;
    std::vector<long> drop;
    for (size_t i : dict_db_entries(entries, table)) drop.push_back(entries[i].recno);
    kit_pack_except(std::move(drop));
    import_state().known_at = -1;
}

}  // namespace

ImportNames::ImportNames() { ++import_state().names_depth; }

ImportNames::~ImportNames() {
    if (--import_state().names_depth == 0) import_state().first_of_name.clear();
}

ImportState& import_state() {
    static ImportState s;
    return s;
}

void import_reset() { import_state() = ImportState(); }

char dict_type_letter(char type) {
    const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
    switch (t) {
    case 'C': case 'D': case 'F': case 'L': case 'M': case 'N':
        return t;
    default:
        return 'C';
    }
}

bool valid_table_name(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != '.' && c != '_') return false;
    }
    return true;
}

bool reserved_table_name(const std::string& name) {
    const std::string f = file_part(name);
    return plat::same_name(f, DICT_TABLE) || plat::same_name(f, DICT_RESERVED);
}

std::string import_target(const std::string& path) {
    if (path.empty()) return "";
    if (plat::exists(path) && !plat::is_dir(path)) return path;
    if (file_part(path).find('.') != std::string::npos) return "";
    const std::string with_ext = path + ".DBF";
    if (plat::exists(with_ext) && !plat::is_dir(with_ext)) return with_ext;
    return "";
}

namespace {

// The fields of the source table (the reference ref) as entries, when
// every value fits its dictionary field: an entry is never stored with a
// blank width or decimals. False (said why) when one does not.
bool import_sources(int ref, const std::string& table, const DictFieldRefs& d, std::vector<Source>& fields) {
    const long width_max = largest(kit_field_width(d.width));
    const long decimals_max = largest(kit_field_width(d.decimals));
    const KitSelection on_source(ref);
    const int count = kit_field_count();
    for (int i = 1; i <= count; ++i) {
        const long f = kit_field_at(i);
        if (f < 0) continue;
        Source src;
        src.name = kit_field_name(f).substr(0, 10);
        str_upper(src.name);
        src.type = dict_type_letter(kit_field_type(f));
        src.width = kit_field_width(f);
        src.decimals = kit_field_decimals(f);
        const char* what = src.width < 0 || src.width > width_max             ? "width"
                           : src.decimals < 0 || src.decimals > decimals_max ? "decimals"
                                                                              : nullptr;
        if (what) {
            say_err("\n\tTable %s, field %s: the %s %d does not fit the dictionary; the table is not imported.\t",
                    shown(table).c_str(), shown(src.name).c_str(), what,
                    what[0] == 'w' ? src.width : src.decimals);
            return false;
        }
        fields.push_back(src);
    }
    return true;
}

// Appends the entries of the table to the dictionary (the current table).
// The entries go in under the dictionary's whole-table lock when it can be
// had at once (faster, and written back when it is released); while another
// copy holds a lock in it, one at a time in shared mode.
void append_entries(const std::string& table, const DictFieldRefs& d, const std::vector<Source>& fields) {
    ImportState& is = import_state();
    const bool locked = kit_lock_table(0) == 0;
    size_t added = 0;
    for (const Source& src : fields) {
        kit_blank();
        const char type[2] = {src.type, 0};
        kit_replace_str(d.dbfname, table.c_str());
        kit_replace_str(d.fieldname, src.name.c_str());
        kit_replace_str(d.fieldtype, type);
        kit_replace_long(d.width, src.width);
        kit_replace_long(d.decimals, src.decimals);
        if (kit_append_serial(d.entrynum) >= 0) {
            ++is.appended;
            ++added;
            continue;
        }
        // A full disk or a damaged dictionary would fail every later
        // append the same way: the kit has said why once, and the import
        // ends here.
        if (kit_error() == KIT_E_NO_NUMBER)
            say_err("\n\tNo entry number is left above %ld: the import stops.\t",
                    largest(kit_field_width(d.entrynum)));
        is.stopped = true;
        break;
    }
    // The counts follow, at the count of now (ours alone while locked);
    // after a failed append they are counted again when next needed.
    if (is.stopped) {
        is.known_at = -1;
    } else if (added > 0 && is.known_at >= 0) {
        is.known[dict_db_key(table)] += added;
        is.known_at = kit_reccount();
    }
    // Index changes held under the lock go to disk (and, on a network
    // mount, are synced) at its release: a failure there stops the import.
    if (locked && kit_unlock_table() != 0) is.stopped = true;
}

}  // namespace

namespace {

void not_accessible() {
    say_err("\n The target file is not accessable.  Press a key to continue.");
    koral_wait_key();
}

// Imports the table file real (a path as plat::resolve gives it) into the
// open dictionary dict.
void import_file(int dict, const std::string& real) {
    ImportState& is = import_state();
    // From the opening of the table on, the dictionary is current at the end.
    const KitSelection on_dict(KitSelection::ending_on, dict);
    const int ref = kit_use(real.c_str());
    if (ref < 0) {
        say_err("\nUnable to open the specified file.  Press a key to continue.");
        koral_wait_key();
        return;
    }
    // The dictionary itself may be named; it stays open for the caller.
    if (ref != dict) is.imported_ref = ref;

    const std::string table = dict_table_name(real);
    // The table name is stored and shown later: a file name with control
    // bytes in it must not become one.
    if (shown(table) != table) {
        say_err("\n\tThe name %s holds control characters; the table is not imported.\t", shown(table).c_str());
        return;
    }
    kit_select(dict);
    const DictFieldRefs d = dict_field_refs();
    if (!d.complete()) return;   // not the dictionary's layout: append nothing
    std::vector<Source> fields;
    if (!import_sources(ref, table, d, fields)) return;

    const std::string namesake = earlier_namesake(real, table);
    if (!namesake.empty()) {
        say_err("\n\t%s and %s both give the name %s; %s is not imported.\t", shown(namesake).c_str(),
                shown(file_part(real)).c_str(), shown(table).c_str(), shown(file_part(real)).c_str());
        return;
    }
    const size_t already = entries_of(table);
    if (already > 0) {
        if (is.again == IMPORT_REPLACE) excise_before(table);
        else say_out("\n\t%s had %zu entries already: its entries were added again.\t", shown(table).c_str(), already);
    }
    append_entries(table, d, fields);
}

// Imports a file of the directory listing of a search: dir as resolved,
// name as listed (an existing file then). When it is no longer readable it
// is handled as a path typed (it may have gone meanwhile).
void import_listed(int dict, const std::string& dir, const std::string& name) {
    import_state().imported_ref = -1;
    const std::string file = dir + name;
    if (plat::readable(file)) {
        import_file(dict, file);
    } else if (!import_target(file).empty()) {
        not_accessible();
    }
}

}  // namespace

void import_one(const std::string& path) {
    import_state().imported_ref = -1;
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return;   // no dictionary to append to
    const std::string file = import_target(path);
    if (file.empty()) return;
    if (!plat::readable(file)) {
        not_accessible();
        return;
    }
    import_file(dict, plat::resolve(file));
}

void import_wild() {
    KoralState& st = koral_state();
    const std::string path = st.selected_path;
    if (path.find('&') != std::string::npos || import_state().stopped) return;
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return;
    if (path.find('*') == std::string::npos) {
        entry_line(dict, path);
        import_one(path);
        return;
    }
    // The directory is read once for the search and the name checks.
    ImportNames names;
    const std::vector<std::string> matches = plat::find_files(path);
    if (matches.empty()) {
        if (path.size() > 54) {
            say_err("\a\a");
        } else {
            say_err("\n%s was not found.  Tap a key to continue. ", shown(path).c_str());
            koral_wait_key();
        }
        return;
    }
    entry_line(dict, path);
    // The directory as the listing's names are found in, resolved once.
    std::string dir = plat::split_path(path).dir;
    if (!dir.empty()) dir = plat::resolve(dir);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (size_t i = 0; i < matches.size(); ++i) {
        const std::string& name = matches[i];
        st.current_db = name;
        if (reserved_table_name(name)) continue;
        // A first match that is no table name ends the whole search.
        if (i == 0 && !valid_table_name(name)) return;
        say_out(" %s ", shown(name).c_str());
        import_listed(dict, dir, name);
        ImportState& is = import_state();
        if (is.imported_ref >= 0) {
            kit_select(is.imported_ref);
            kit_close(is.imported_ref);
            is.imported_ref = -1;
        }
        if (is.stopped) break;
    }
    kit_select(kit_ref(DICT_TABLE));
    const long count = kit_reccount();
    say_out("\n\t %ld entries.\t", count > 0 ? count : 0L);
    st.selected_path.clear();
}
