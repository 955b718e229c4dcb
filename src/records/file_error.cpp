// The file set's failure report: the fixed message of each code, and the
// fatal path that closes every database and ends or starts another program.
#include "records/fileset.h"
#include "records/fileset_internal.h"

#include "screen/msgbox.h"
#include "records/chain.h"

namespace {

void show(int db, int code, const char* tag) {
    const char* name = db < DB_MAX ? db_slot(db).name : "";
    switch (code) {
    case DB_FAIL: break;   // the type has reported it already
    case DB_NO_FILE: msg_box("File %s does not exist", name); break;
    case DB_NOT_OPEN: msg_box("File %s was not opened", name); break;
    case DB_INDEX_CHANGED: msg_box("Current Index for File %s has changed", name); break;
    case DB_NOT_FOUND: msg_box("Key value %s not found in File %s", "of target", name); break;
    case DB_DUPLICATE: msg_box("Key value %s already exists in File %s", "of target", name); break;
    case DB_NO_PRIOR: msg_box("No prior records in %s", name); break;
    case DB_NO_MORE: msg_box("No more records in %s", name); break;
    case DB_LOCKED: msg_box("Record in File %s is locked", name); break;
    case DB_NOT_LOCKED: msg_box("Record in File %s is not locked", name); break;
    case DB_NO_MATCH: msg_box("No more matches to %s in File %s", "target key", name); break;
    case DB_TRANSACTION: msg_box("Transaction Processing error in %s", name); break;
    default: msg_box("%s:\n Error %d\n Ret Code %s", name, code, tag ? tag : ""); break;
    }
}

// Closes every open database through its type, whatever the result.
void close_all() {
    FileSetState& fs = fileset_state();
    for (int db = 0; db < DB_MAX; ++db) {
        DbSlot& s = db_slot(db);
        if (!s.in_use) continue;
        slot_ops(s).close(db);
        s.in_use = false;
    }
    fs.all_closed = true;
}

}  // namespace

int file_error(int db, int code, const char* tag, const char* program) {
    if (db >= 0 && code != 0 && !fileset_state().quiet) show(db, code, tag);
    if (db != -1 && code != DB_NOT_OPEN) return code;
    close_all();
    chain(program, static_cast<const char*>(nullptr));
}
