// The table side of dbfkit: opening a table through the kit, its fields in
// the form the index expression compiler takes, and the file names used.
#include <cctype>

#include "platform/files.h"
#include "dbfkit/tool.h"

std::string table_path(const std::string& name) {
    return plat::resolve(kit_name_ext(name.c_str(), ".DBF"));
}

std::string index_path(const std::string& name) {
    return plat::resolve(kit_name_ext(name.c_str(), ".NDX"));
}

int open_table(const std::string& name) {
    clear_kit_error();
    int ref = kit_use(name.c_str());
    if (ref < 0) {
        fail_kit("cannot open table " + name);
        return -1;
    }
    // Batch work runs faster under the whole-table lock (no per-step locks
    // and re-reads); when another process holds a lock in the table, the
    // work goes on in shared mode instead of waiting.
    if (kit_lock_table(0) != 0) clear_kit_error();
    return ref;
}

void one_pass_reads() { kit_set_record_cache(4 * 65536); }

std::vector<ndx::FieldInfo> table_fields() {
    std::vector<ndx::FieldInfo> fields;
    int offset = 1;   // byte 0 of a record is the deletion flag
    int count = kit_field_count();
    for (int i = 1; i <= count; ++i) {
        long fref = kit_field_at(i);
        ndx::FieldInfo f;
        f.name = kit_field_name(fref);
        for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        f.type = kit_field_type(fref);
        f.offset = offset;
        f.width = kit_field_width(fref);
        f.decimals = kit_field_decimals(fref);
        offset += f.width;
        fields.push_back(f);
    }
    return fields;
}
