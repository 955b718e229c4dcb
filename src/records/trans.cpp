// Transaction wrappers of the table operations.
#include "records/trans.h"

#include "records/fileset.h"
#include "records/tbl_ui.h"

// Ties transactions to one flag shared by all tables, while the database acted on is that of the
// table passed in. With the flag clear, commit and rollback return 0 without asking.
TransState& trans_state() {
    static TransState s;
    return s;
}

void trans_reset() { trans_state() = TransState{}; }

int trans_begin(TableCtx& t) {
    if (trans_state().uncommitted) return 0;
    return begin_trans(t.db);
}

int trans_commit(TableCtx& t) {
    TransState& s = trans_state();
    if (!s.uncommitted) return 0;
    int r = 0;
    // With confirm off the question is skipped; a No leaves r at 0.
    if (!t.confirm || tbl_ask("Transaction : Commit ?")) r = commit_trans(t.db);
    s.uncommitted = false;
    return r;
}

int trans_rollback(TableCtx& t) {
    TransState& s = trans_state();
    if (!s.uncommitted) return 0;
    int r = 0;
    if (!t.confirm || tbl_ask("Transaction : Rollback ?")) r = rollback_trans(t.db);
    s.uncommitted = false;
    return r;
}
