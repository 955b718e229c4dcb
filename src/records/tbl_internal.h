// Steps shared by the table operations: nodes and the page list, the record
// buffer and the nodes, the file-set calls with the context's values, and
// the show hook.
#pragma once

#include "records/tbl.h"

namespace tbl {

// A node holding a copy of the record buffer, unlinked, state stored, no
// prior copy. Nodes come from the program's allocation routine.
RowNode* node_new(const TableCtx& t);
// Frees a node and its prior copy.
void node_free(RowNode* n);
// Gives the node a prior copy holding the record buffer (replacing any).
void prior_set(const TableCtx& t, RowNode* n);
void prior_free(RowNode* n);

// Record buffer from a node, and the other way.
void load(TableCtx& t, const RowNode* n);
void store(const TableCtx& t, RowNode* n);
// Node to node, record part only.
void copy_rec(const TableCtx& t, RowNode* to, const RowNode* from);

RowNode* list_first(RowNode* n);
RowNode* list_last(RowNode* n);
int list_count(const RowNode* from);
// Row indexes from 0, from the first node of the list holding n.
void renumber(RowNode* n);
// Appends a node holding the record buffer: after the last node when the
// direction is forward, before the first otherwise. It becomes current, the
// page head becomes the first node of the list, rows are renumbered.
void append(TableCtx& t, RowNode** head, RowNode** cur);
// Takes a node out of the list (neighbours relinked); renumbers nothing.
void unlink(RowNode* n);
// Frees every node of the list holding n.
void free_list(RowNode* n);
// The node rows steps below from, or null.
RowNode* walk(RowNode* from, int rows);

// The quiet flag of the file set from the messages flag.
void quiet(const TableCtx& t);
// set_access with the context's index, match mode and lock retries.
int access(TableCtx& t);
// Loads the buffer from the node, finds it in the table and unlocks it.
int refind(TableCtx& t, const RowNode* n);
// After a page read that failed (the old page stays): the current node is
// found again, the buffer and the row counter are put back and the current
// row is drawn. The result of that find; the failure without a current node.
int restore_current(TableCtx& t, RowNode* cur, int old_row, int failure, int attr);

// The show hook, when there is one.
void draw(TableCtx& t, int mode, int attr);
// false after the message when the permission bit is missing.
bool permitted(const TableCtx& t, int bit, const char* message);

// Page rows held in memory: rows for table 1, the detail limit otherwise.
int page_count(const TableCtx& t);

}  // namespace tbl
