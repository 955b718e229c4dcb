// The file set: its state, database types, start-up (init_file, login) and
// opening and closing databases.
#include "records/fileset.h"
#include "records/fileset_internal.h"

#include "screen/msgbox.h"
#include "util/fatal.h"

#include <algorithm>
#include <cstring>

// Keeps one shared set of database slots and one operation table per database type, and sends
// start-up, opening, closing and key selection through them. set_db_type must fill a type before
// init_file runs its login and init. open_file then claims a free slot, checks the description and
// calls the type's open; the slot's index is the db number the other calls take. Closing the last
// open slot sets all_closed, which the next init_file clears.
void fileset_reset() { fileset_state() = FileSetState{}; }

void set_db_type(int type, const DbOps& ops) {
    if (type < 1 || type > DB_TYPES) fatal("%s(): Invalid database type %d", "set_db_type", type);
    fileset_state().types[size_t(type)] = ops;
}

const DbOps& checked_type(int type, const char* op) {
    if (type < 1) fatal("Invalid Database identifier specified in %s !", op);
    // A filled init marks a type as installed, so a table set without one counts as not loaded.
    if (type > DB_TYPES || !fileset_state().types[size_t(type)].init)
        fatal("Database indirection tables not loaded");
    return fileset_state().types[size_t(type)];
}

int login(const char* user, const char* password, int type) {
    const DbOps& ops = checked_type(type, "login");
    LoginRecord& l = fileset_state().login;
    // The first call with both texts non-null wins; later ones keep that login, and the type's
    // login still runs with it.
    if (!l.filled && user && password) {
        l.user.assign(user, std::min<size_t>(std::strlen(user), 20));
        l.password = password;
        l.filled = true;
    }
    return ops.login ? ops.login(-1, &l) : 0;
}

int init_file(const char* definition, const char* user, const char* password, int type) {
    const DbOps& ops = checked_type(type, "init_file");
    FileSetState& s = fileset_state();
    if (s.all_closed) {
        s.all_closed = false;
        for (DbSlot& slot : s.slots) slot.in_use = false;
    }
    int r = login(user, password, type);
    if (r != 0) file_error(-1, r, "INIT1", s.fatal_program.c_str());
    r = ops.init(-1, definition ? definition : "");
    if (r != 0) file_error(-1, r, "INIT2", s.fatal_program.c_str());
    return 0;
}

namespace {

// The description must stay inside the in-memory record and its keys must
// name existing fields: anything else is a programming error.
void check_description(const DbSlot& s) {
    for (int i = 0; i < s.field_count; ++i) {
        const FieldEntry& f = s.fields[i];
        // A field may end exactly at the record's end: with rec_size 40, offset 36 and length 4
        // pass, while length 5 is fatal.
        if (f.offset < 0 || f.length < 0 || f.offset + f.length > s.rec_size)
            fatal("%s(): Field %s outside the record of %s", "open_file", f.name, s.name);
    }
    for (int k = 0; k < s.key_count; ++k) {
        const KeyEntry& key = s.keys[k];
        if (key.parts < 1 || key.parts > KEY_PARTS)
            fatal("%s(): Key %d of %s has %d parts", "open_file", k + 1, s.name, key.parts);
        for (int p = 0; p < key.parts; ++p)
            if (key.field[p] < 0 || key.field[p] >= s.field_count || key.offset[p] < 0 ||
                key.length[p] < 0 || key.offset[p] + key.length[p] > s.rec_size)
                fatal("%s(): Key %d of %s is outside the record", "open_file", k + 1, s.name);
    }
}

}  // namespace

int open_file(const char* name, int rec_size, const KeyEntry* keys, FieldEntry* fields,
              int open_mode, int type) {
    const DbOps& ops = checked_type(type, "open_file");
    FileSetState& fs = fileset_state();
    int db = -1;
    for (int i = 0; i < DB_MAX; ++i)
        if (!fs.slots[size_t(i)].in_use) {
            db = i;
            break;
        }
    if (db < 0) {
        msg_box("Maximum number of open files exceeded");
        return -1;
    }
    DbSlot& s = db_slot(db);
    s = DbSlot{};
    s.db_type = type;
    std::strncpy(s.name, name ? name : "", DB_NAME_MAX);
    if (ops.cut_name) ops.cut_name(db, s.name);
    s.in_use = true;
    s.rec_size = rec_size;
    s.open_mode = open_mode;
    // Only the pointers are kept, so both arrays must outlive the opening.
    s.fields = fields;
    s.keys = keys;
    for (s.field_count = 0; fields && fields[s.field_count].name; ++s.field_count) {
        FieldEntry& f = fields[s.field_count];
        // Changes the caller's own array: a 4-byte date is handled as a number from here on, other
        // lengths stay text.
        if (f.type == FT_DATE && f.length == 4) f.type = FT_LONGNUM;
    }
    // A negative parts ends the list; an entry with 0 parts is counted and then refused by
    // check_description.
    for (s.key_count = 0; keys && keys[s.key_count].parts >= 0; ++s.key_count) {
    }
    check_description(s);

    const int r = ops.open(db);
    if (r != 0) {
        // A database that failed to open holds no slot.
        s.in_use = false;
        file_error(db, r, "OPEN", fs.fatal_program.c_str());
        return r;
    }
    return db;
}

int close_file(int db) {
    DbSlot* s = live_slot(db);
    if (!s) return file_error(db, DB_NOT_OPEN, "CLOSE", fileset_state().fatal_program.c_str());
    const int r = slot_ops(*s).close(db);
    if (r != 0) {
        file_error(db, r, "CLOSE", fileset_state().fatal_program.c_str());
    } else {
        // A failed close leaves the slot in use unless the type's close has freed it itself, as
        // the kit adaptor's does.
        s->in_use = false;
    }
    FileSetState& fs = fileset_state();
    fs.all_closed = std::none_of(fs.slots.begin(), fs.slots.end(),
                                 [](const DbSlot& x) { return x.in_use; });
    return r;
}

int set_access(int db, int key, int match_mode, int lock_retries) {
    DbSlot* s = live_slot(db);
    if (!s || key < 1 || key > s->key_count) return DB_FAIL;
    // Callers number keys from 1, the slot from 0, so key 2 becomes cur_key 1. It is stored before
    // select_key, which reads it from the slot; a failed selection leaves the new settings in
    // place.
    s->cur_key = key - 1;
    s->match_mode = match_mode;
    s->lock_retries = lock_retries;
    return slot_ops(*s).select_key(db);
}
