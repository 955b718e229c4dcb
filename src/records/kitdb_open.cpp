// The kit adaptor: its state, its operation table, and opening, creating,
// checking and closing tables.
#include "records/kitdb_internal.h"

#include "platform/files.h"
#include "kit/kit.h"
#include "screen/msgbox.h"
#include "util/text.h"

#include <cstring>
#include <string>
#include <vector>


// Connects the file set to dBASE tables: kitdb_install hands over the operation table through
// which open_file and close_file reach kdb_open and kdb_close. Opening creates the table and its
// indexes from the record description or takes an existing table, and both ways end in check,
// which fills the area's field references, widths and index references. The reads rely on those
// lists being in the order of the description's fields and keys. With no table held, kdb_open and
// kdb_close leave engine_ref at -1.
void kitdb_reset() { kitdb_state() = KitDbState{}; }

namespace {

KitDbArea& area(int db) { return kitdb_state().areas[size_t(db)]; }

int kdb_init(int, const char*) {
    kitdb_state().skip_deleted = true;
    kit_set_unique_errors(true);
    return 0;
}

// Field names are upper case in the file; the description's texts are
// changed in place.
void upper_names(const DbSlot& s) {
    for (int i = 0; i < s.field_count; ++i) str_upper(s.fields[i].name);
}

int create_indexes(int db) {
    DbSlot& s = db_slot(db);
    KitDbArea& a = area(db);
    // A description without keys cannot be opened; check refuses it too.
    if (s.key_count == 0) return DB_FAIL;
    a.index_refs.clear();
    for (int k = 0; k < s.key_count; ++k) {
        const KeyEntry& key = s.keys[k];
        const std::string name = index_name(s.name, k + 1);
        const std::string expr = key_expression(s, key);
        if (kit_index_create(name.c_str(), expr.c_str(), key.dups == 0, 0) < 0) {
            kit_fail(db, "KIT IXCRTE");
            return DB_FAIL;
        }
        a.index_refs.push_back(kit_index_ref(name.c_str()));
    }
    return 0;
}

// The table and its indexes made from the description.
int create(int db, int safety) {
    DbSlot& s = db_slot(db);
    upper_names(s);
    std::vector<KitFieldDef> defs;
    for (int i = 0; i < s.field_count; ++i) {
        const DbfField d = dbf_field(s.fields[i]);
        KitFieldDef def{};
        std::strncpy(def.name, s.fields[i].name, sizeof def.name - 1);
        def.type = d.type;
        def.width = int16_t(d.width);
        def.decimals = int16_t(d.decimals);
        defs.push_back(def);
    }
    const int ref = kit_create(s.name, int(defs.size()), defs.data(), safety);
    if (ref < 0) {
        kit_fail(db, "KIT CRT1");
        return DB_FAIL;
    }
    s.engine_ref = ref;
    if (create_indexes(db) != 0) {
        // Without this the kit would keep a table open that no slot refers to.
        kit_close(ref);
        s.engine_ref = -1;
        return DB_FAIL;
    }
    return 0;
}

// An existing or just created table against the description: the record
// length, a field for every entry (by position) and the index files.
int check(int db) {
    DbSlot& s = db_slot(db);
    KitDbArea& a = area(db);
    upper_names(s);
    a.expected_len = dbf_record_length(s);
    const int length = kit_record_length();
    if (length < 0) {
        kit_fail(db, "KIT LCHK");
        return DB_FAIL;
    }
    // The length is 1 for the deletion flag plus the field widths, so fields of 10 and 8 give 19.
    // Names are not compared, only lengths and positions.
    if (length != a.expected_len) {
        msg_box("Record length change in existing file %s", s.name);
        return DB_FAIL;
    }
    a.field_refs.clear();
    a.widths.clear();
    for (int i = 0; i < s.field_count; ++i) {
        // Kept so that decode need not derive the width again for each record.
        a.widths.push_back(dbf_field(s.fields[i]).width);
        const long f = kit_field_at(i + 1);
        if (f < 0) {
            msg_box("Field reference error in %s", s.fields[i].name);
            return DB_FAIL;
        }
        a.field_refs.push_back(f);
    }
    if (s.key_count == 0) return DB_FAIL;
    a.index_refs.clear();
    for (int k = 0; k < s.key_count; ++k) {
        const std::string name = index_name(s.name, k + 1);
        // Indexes just made by create already have a reference; one without is opened here.
        int ref = kit_index_ref(name.c_str());
        if (ref < 0) ref = kit_index_open(name.c_str());
        if (ref < 0) {
            kit_fail(db, "KIT IXOPEN");
            return DB_FAIL;
        }
        a.index_refs.push_back(ref);
    }
    return 0;
}

int kdb_open(int db) {
    DbSlot& s = db_slot(db);
    area(db) = KitDbArea{};
    s.engine_ref = -1;
    const std::string file = std::string(s.name) + ".DBF";
    // Tested first, so OPEN_CREATE makes a new table even when the file exists or OPEN_MUST_EXIST
    // is set too.
    if (s.open_mode & OPEN_CREATE) {
        if (create(db, 0) != 0) return DB_FAIL;
    } else if (!plat::exists(file)) {
        // The table must exist: the file set reports it as missing.
        if (s.open_mode & OPEN_MUST_EXIST) return DB_NO_FILE;
        if (create(db, 1) != 0) return DB_FAIL;
    } else {
        const int ref = kit_use(s.name);
        if (ref < 0) return kit_fail(db, "KIT OPEN1");
        s.engine_ref = ref;
    }
    // Needed after create as well, which leaves field_refs and widths empty.
    if (check(db) != 0) {
        kit_close(s.engine_ref);
        s.engine_ref = -1;
        return DB_FAIL;
    }
    return 0;
}

int kdb_close(int db) {
    DbSlot& s = db_slot(db);
    kit_select(s.engine_ref);
    const int r = kit_close(s.engine_ref) < 0 ? kit_fail(db, "KIT CLOSE") : 0;
    // Freed even when the kit's close failed, so a second close_file on this db reports
    // DB_NOT_OPEN.
    s.in_use = false;
    s.engine_ref = -1;
    area(db) = KitDbArea{};
    return r;
}

// The extension is cut at the last "." of the last path component.
int kdb_cut_name(int, char* name) {
    char* base = name;
    // Finding the last component first leaves dots in directory names alone: "DATA.V2/ITEMS.DBF"
    // becomes "DATA.V2/ITEMS", which would itself stay unchanged. kdb_open adds ".DBF" again.
    for (char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    if (char* dot = std::strrchr(base, '.')) *dot = '\0';
    return 0;
}

// Serves begin, commit and rollback: each reports success and does nothing, so a rollback leaves
// written records as they are.
int kdb_nothing(int) { return 0; }
int kdb_login(int, const LoginRecord*) { return 0; }

}  // namespace

// Must run before init_file or open_file is called with this type, since checked_type is fatal for
// a type without init.
void kitdb_install(int type) {
    DbOps ops{};
    ops.init = kdb_init;
    ops.open = kdb_open;
    ops.close = kdb_close;
    ops.add = kdb_add;
    ops.del = kdb_delete;
    ops.find = kdb_find;
    ops.first = kdb_first;
    ops.last = kdb_last;
    ops.lock = kdb_lock;
    ops.next = kdb_next;
    ops.prev = kdb_prev;
    ops.unlock = kdb_unlock;
    ops.update = kdb_update;
    ops.commit = kdb_nothing;
    ops.login = kdb_login;
    ops.unused = kdb_nothing;
    ops.rollback = kdb_nothing;
    ops.begin = kdb_nothing;
    ops.select_key = kdb_select_key;
    ops.reread = kdb_reread;
    ops.cut_name = kdb_cut_name;
    set_db_type(type, ops);
}
