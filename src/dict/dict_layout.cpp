// The check that DBFDATA.DBF holds the dictionary's fields before anything
// opens it as the dictionary.
#include "dict/dict_layout.h"

#include "kit/kit.h"
#include "platform/files.h"
#include "records/dbfdata.h"

#include <strings.h>

namespace {

bool same_field(long ref, const KitFieldDef& want) {
    return strcasecmp(kit_field_name(ref).c_str(), want.name) == 0 && kit_field_type(ref) == want.type &&
           kit_field_width(ref) == want.width && kit_field_decimals(ref) == want.decimals;
}

// "NAME T(w)" or, for numbers, "NAME N(w,d)".
std::string shown(const std::string& name, char type, int width, int decimals) {
    std::string text = name + " " + type + "(" + std::to_string(width);
    if (type == 'N' || type == 'F') text += "," + std::to_string(decimals);
    return text + ")";
}

std::string fields_of_current() {
    std::string text;
    const int n = kit_field_count();
    for (int i = 1; i <= n && i <= 8; ++i) {
        const long f = kit_field_at(i);
        if (!text.empty()) text += ", ";
        text += shown(kit_field_name(f), kit_field_type(f), kit_field_width(f), kit_field_decimals(f));
    }
    if (n > 8) text += ", ...";
    return text;
}

std::string dictionary_fields() {
    std::string text;
    for (const KitFieldDef& f : dict_dbf_fields) {
        if (!text.empty()) text += ", ";
        text += shown(f.name, f.type, f.width, f.decimals);
    }
    return text;
}

}  // namespace

std::string dict_layout_problem() {
    if (!plat::exists(DICT_TABLE)) return "";
    // Opened without its indexes: nothing is created or rebuilt here.
    // A file the kit cannot read is left to the open, which reports it.
    const int was = kit_ref(DICT_TABLE);
    const KitErrorHandler handler = kit_error_handler();
    if (was < 0) kit_set_error_handler([](int, const char*) {});
    const int ref = was >= 0 ? was : kit_use(DICT_NAME);
    kit_set_error_handler(handler);
    if (ref < 0) return "";
    kit_select(ref);
    bool same = kit_field_count() == DICT_FIELD_COUNT;
    for (int i = 0; same && i < DICT_FIELD_COUNT; ++i) same = same_field(kit_field_at(i + 1), dict_dbf_fields[i]);
    std::string problem;
    if (!same)
        problem = std::string(DICT_TABLE) + " is not a koral dictionary: it holds " + fields_of_current() +
                  " where a dictionary holds " + dictionary_fields() +
                  ". It was left as it is; move it away to start a dictionary here.";
    if (was < 0) kit_close(ref);
    return problem;
}
