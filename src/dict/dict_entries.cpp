// Reading the dictionary's entries as a whole and finding one database's run.
#include "dict/dict_entries.h"

#include <algorithm>

#include "records/dbfdata.h"
#include "kit/kit.h"

namespace {

// Loads the live records of the dictionary table into memory, sorted by entry number, and picks
// out of that list the positions belonging to one database. read_dict_entries moves the kit's own
// record position through the table and puts it back afterwards. first_run works on the list alone
// and compares names through entry_base, so its base argument must already be in that reduced
// form.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

bool all_blank(const char* rec, int length) {
    // Starts at 1 because byte 0 is the deletion flag, which the caller tests separately.
    for (int i = 1; i < length; ++i)
        if (rec[i] != ' ') return false;
    return true;
}

}  // namespace

std::string entry_base(const std::string& name) {
    std::string base = kit_name_part(name.c_str());
    const size_t blank = base.find(' ');
    if (blank != std::string::npos) base.resize(blank);
    return base;
}

std::vector<DictEntry> read_dict_entries() {
    std::vector<DictEntry> out;
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return out;
    const int was = kit_select(dict);
    // Read after the select, so this is the dictionary's own position and not that of the table
    // kept in was.
    const long here = kit_recno();
    const DictFieldRefs f = dict_field_refs();
    const int length = kit_record_length();
    if (f.complete()) {
        const long count = kit_reccount();
        for (long r = 1; r <= count; ++r) {
            if (kit_go(r) != 0) break;
            const char* rec = kit_record_buffer();
            if (!rec || rec[0] == '*' || all_blank(rec, length)) continue;
            DictEntry e;
            e.recno = r;
            e.entrynum = kit_field_long(f.entrynum);
            e.dbfname = rtrim(kit_field_str(f.dbfname));
            e.fieldname = rtrim(kit_field_str(f.fieldname));
            const std::string t = kit_field_str(f.fieldtype);
            e.fieldtype = t.empty() ? ' ' : t[0];
            e.width = kit_field_long(f.width);
            e.decimals = kit_field_long(f.decimals);
            out.push_back(std::move(e));
        }
    }
    if (here > 0) kit_go(here);
    kit_select(was);
    std::stable_sort(out.begin(), out.end(),
                     [](const DictEntry& a, const DictEntry& b) { return a.entrynum < b.entrynum; });
    return out;
}

std::vector<size_t> first_run(const std::vector<DictEntry>& entries, const std::string& base) {
    std::vector<size_t> run;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entry_base(entries[i].dbfname) == base) {
            run.push_back(i);
        } else if (!run.empty()) {
            // With bases A, A, B, A and base A the result is positions 0 and 1: the B ends the run
            // and the last A is dropped.
            break;
        }
    }
    return run;
}
