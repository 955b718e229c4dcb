// Transactions around the writes of the table operations, and the
// program-wide uncommitted-change flag: the save hooks set it after every
// successful write; commit and rollback act only while it is set, and
// clear it.
#pragma once

#include "records/tbl.h"

struct TransState {
    bool uncommitted = false;
};

TransState& trans_state();
void trans_reset();

// Begins a transaction on the table's database unless changes are pending.
int trans_begin(TableCtx& t);
// With changes pending: commits, unless confirm is on and the answer to
// "Transaction : Commit ?" is No; the flag is cleared either way.
int trans_commit(TableCtx& t);
// The same with "Transaction : Rollback ?" and a rollback.
int trans_rollback(TableCtx& t);
