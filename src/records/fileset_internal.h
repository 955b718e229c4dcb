// Shared inside the file set: type checks and slot lookup.
#pragma once

#include "records/fileset.h"

// The operation table of a database type; a type below 1 or one without
// operations is fatal, with the operation's name in the message.
const DbOps& checked_type(int type, const char* op);
// The slot of an open database, null for a DbId out of range or not open.
inline DbSlot* live_slot(int db) {
    if (db < 0 || db >= DB_MAX) return nullptr;
    DbSlot& s = db_slot(db);
    return s.in_use ? &s : nullptr;
}
inline const DbOps& slot_ops(const DbSlot& s) { return fileset_state().types[size_t(s.db_type)]; }
