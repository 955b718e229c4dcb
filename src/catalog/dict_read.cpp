// Reading DBFDATA's entries and grouping them into databases.
#include "catalog/dict_read.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "catalog/dict_table.h"

namespace {

// Turns the raw records of the dictionary table into a sorted list of entries and answers which
// entries and which files belong to a database. The reading function works on the kit's current
// table and moves its position while it runs; the grouping functions work only on the list it
// returns and refer to entries by their index there. Those indexes hold only while the list is
// neither sorted again nor changed. Names meet through one normalised key, so that spelling and
// extension do not split a database.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Starts at byte 1 because byte 0 of a dBASE record is the deletion flag and not field data.
bool all_blank(const char* rec, int length) {
    for (int i = 1; i < length; ++i)
        if (rec[i] != ' ') return false;
    return true;
}

}  // namespace

bool dict_read_current(std::vector<DictEntry>& out, std::string& error) {
    out.clear();
    const DictFieldRefs f = dict_field_refs();
    // The names run parallel to refs below, so that the index of a missing field also finds its
    // name for the message; both must keep the same order and DICT_FIELD_COUNT elements.
    const char* names[] = {"ENTRYNUM", "DBFNAME", "FIELDNAME", "FIELDTYPE", "WIDTH", "DECIMALS"};
    const long refs[] = {f.entrynum, f.dbfname, f.fieldname, f.fieldtype, f.width, f.decimals};
    for (int i = 0; i < DICT_FIELD_COUNT; ++i)
        if (refs[i] < 0) {
            error = std::string("it has no field ") + names[i];
            return false;
        }
    const long here = kit_recno();
    const int length = kit_record_length();
    const long count = kit_reccount();
    for (long r = 1; r <= count; ++r) {
        if (kit_go(r) != 0) break;
        const char* rec = kit_record_buffer();
        if (!rec || rec[0] == '*' || all_blank(rec, length)) continue;
        DictEntry e;
        e.recno = r;
        e.entrynum = kit_field_long(f.entrynum);
        e.dbfname = rtrim(kit_field_str(f.dbfname));
        if (e.dbfname.empty()) continue;
        e.fieldname = rtrim(kit_field_str(f.fieldname));
        const std::string t = kit_field_str(f.fieldtype);
        e.fieldtype = t.empty() ? ' ' : t[0];
        e.width = kit_field_long(f.width);
        e.decimals = kit_field_long(f.decimals);
        out.push_back(std::move(e));
    }
    // Goes back only to a position that is a real record; a table that stood before the first or
    // past the last record has none to return to.
    if (here > 0 && here <= count) kit_go(here);
    std::stable_sort(out.begin(), out.end(),
                     [](const DictEntry& a, const DictEntry& b) { return a.entrynum < b.entrynum; });
    return true;
}

std::string dict_db_key(const std::string& name) {
    std::string s = rtrim(name);
    // The name must be longer than the extension, so ".DBF" alone stays a name and does not become
    // an empty key, while "cust.dbf" becomes "CUST".
    if (s.size() > 4) {
        std::string ext = s.substr(s.size() - 4);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".DBF") s.resize(s.size() - 4);
    }
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<size_t> dict_db_entries(const std::vector<DictEntry>& entries, const std::string& name) {
    const std::string key = dict_db_key(name);
    std::vector<size_t> out;
    if (key.empty()) return out;
    for (size_t i = 0; i < entries.size(); ++i)
        if (dict_db_key(entries[i].dbfname) == key) out.push_back(i);
    return out;
}

std::vector<DictDb> dict_databases(const std::vector<DictEntry>& entries) {
    // The map's order gives the result its order by key. Entries are visited in list order, so
    // each group's indexes rise, and the first entry met gives the group its name.
    std::map<std::string, DictDb> by_key;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string key = dict_db_key(entries[i].dbfname);
        if (key.empty()) continue;
        DictDb& db = by_key[key];
        if (db.entries.empty()) db.name = entries[i].dbfname;
        db.entries.push_back(i);
    }
    std::vector<DictDb> out;
    for (auto& [key, db] : by_key) out.push_back(std::move(db));
    return out;
}

KitFieldDef dict_field_def(const DictEntry& e) {
    // Clamped while still long, before the narrowing cast: a width of 40000 becomes 32767 and does
    // not wrap.
    return kit_field_def(e.fieldname.c_str(), e.fieldtype, static_cast<int>(std::clamp<long>(e.width, -32768, 32767)),
                         static_cast<int>(std::clamp<long>(e.decimals, -32768, 32767)));
}

std::string dict_table_name(const std::string& file) {
    std::string s = file;
    const size_t slash = s.find_last_of("/\\:");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const size_t dot = s.rfind('.');
    // Only the last extension goes, so "A.B.DBF" gives "A.B"; a dot in first place is kept, since
    // cutting there would leave no name.
    if (dot != std::string::npos && dot > 0) s.resize(dot);
    if (s.size() > DICT_NAME_LEN) s.resize(DICT_NAME_LEN);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> dict_table_files(const std::vector<std::string>& files, const std::string& database) {
    const std::string key = dict_db_key(database);
    std::vector<std::string> out;
    if (key.empty()) return out;
    for (const std::string& f : files) {
        const size_t dot = f.rfind('.');
        std::string ext = dot == std::string::npos ? "" : f.substr(dot);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The file's name is cut to DICT_NAME_LEN but the key is not: "CUSTOMERHISTORY.DBF"
        // matches "CUSTOMERHISTO", and a key longer than 13 characters matches no file. Several
        // files can match one key.
        if (ext == ".DBF" && dict_table_name(f) == key) out.push_back(f);
    }
    return out;
}
