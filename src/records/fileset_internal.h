// Shared inside the file set: type checks and slot lookup.
#pragma once

#include "records/fileset.h"

// The operation table of a database type; a type below 1 or one without
// operations is fatal, with the operation's name in the message.
const DbOps& checked_type(int type, const char* op);
// The slot of an open database, null for a DbId out of range or not open.
DbSlot* live_slot(int db);
const DbOps& slot_ops(const DbSlot& s);
