// The kit under the comparison: a quiet error handler for the length of a
// comparison, and tables read without disturbing a table the program holds.
#include "catalog/compare_kit.h"

#include <cctype>

#include "platform/files.h"

// Lets the comparison read tables while kit errors are recorded, not shown, and the program's own
// table stays as it was. QuietKit's handler writes to the one shared state that last_error reads,
// so a nested QuietKit clears the outer one's text. ReadTable makes a table current, and
// compare_table_fields then reads whichever table is current.
CompareState& compare_state() {
    static CompareState s;
    return s;
}

void compare_reset() { compare_state() = CompareState{}; }

namespace {

void record_error(int, const char* text) { compare_state().last_error = text ? text : "kit error"; }

}  // namespace

QuietKit::QuietKit() : saved_(kit_error_handler()) {
    kit_set_error_handler(record_error);
    clear();
}

QuietKit::~QuietKit() { kit_set_error_handler(saved_); }

std::string QuietKit::last_error() { return compare_state().last_error; }

void QuietKit::clear() { compare_state().last_error.clear(); }

bool ReadTable::open(const std::string& path) {
    // Saved before kit_use can change the current table, so the destructor restores it even when
    // opening fails.
    previous_current_ = kit_select(-1);
    int ref = kit_ref(path.c_str());
    if (ref >= 0) {
        was_open_ = true;
        kit_select(ref);
        previous_index_ = kit_index_select(-1);
        previous_recno_ = kit_recno();
        if (previous_index_ >= 0) kit_index_select(-2);
        ref_ = ref;
        return true;
    }
    ref = kit_use(path.c_str());
    if (ref < 0) return false;
    ref_ = ref;
    return true;
}

ReadTable::~ReadTable() {
    if (ref_ >= 0) {
        if (was_open_) {
            // The index goes back before the record, and both need this table current; the
            // caller's table is selected last.
            kit_select(ref_);
            if (previous_index_ >= 0) kit_index_select(previous_index_);
            if (previous_recno_ > 0) kit_go(previous_recno_);
        } else {
            kit_close(ref_);
        }
    }
    if (previous_current_ >= 0) kit_select(previous_current_);
}

std::vector<CompareField> compare_table_fields() {
    std::vector<CompareField> fields;
    // Kit fields count from 1 but the vector from 0, so field 1 lands in fields[0].
    for (int i = 1; i <= kit_field_count(); ++i) {
        long f = kit_field_at(i);
        CompareField c;
        c.name = kit_trim(kit_field_name(f).c_str());
        c.type = static_cast<char>(std::toupper(static_cast<unsigned char>(kit_field_type(f))));
        c.width = kit_field_width(f);
        c.decimals = kit_field_decimals(f);
        fields.push_back(c);
    }
    return fields;
}

bool compare_reserved(const std::string& file) {
    return plat::same_name(file, "DBFDATA.DBF") || plat::same_name(file, "DBFNAMES.DBF");
}
