// Reading the open dictionary's entries as a whole.
#include "dict/dict_entries.h"

#include "kit/kit.h"
#include "kit/kit_selection.h"
#include "platform/files.h"
#include "records/dbfdata.h"

std::string entry_base(const std::string& name) {
    // Trailing blanks go first, or the extension test below would miss "PARCELS.DBF ".
    std::string s = name;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    const size_t slash = s.find_last_of("/\\:");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    // A bare ".DBF" is exactly four characters, so it stays whole instead of becoming an empty
    // name.
    if (s.size() > 4 && plat::same_name(s.substr(s.size() - 4), ".DBF")) s.resize(s.size() - 4);
    return s;
}

std::vector<DictEntry> read_dict_entries() {
    std::vector<DictEntry> out;
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return out;
    // A named object, so that the selection lasts through the read and ends only on return.
    const KitSelection on_dict(dict);
    std::string error;
    dict_read_current(out, error);
    return out;
}
