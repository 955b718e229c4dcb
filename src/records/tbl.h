// Table operations of data-entry screens: the description of one table on
// one screen (TableCtx), the page of records it holds as a doubly linked
// list of RowNodes (one per screen row), and the commands that browse and
// edit the table through the file set.
//
// Every command takes the context, the screen's page-head slot (the node of
// the page's top row) and current slot (the node of the current row), a form
// number handed through to the edit hook and the row attribute handed to
// the show hook for rows that hold records. Results: 0 for success or
// nothing to do, TBL_NO_PERMISSION after the permission message, otherwise
// the negative code of the file-set operation that failed.
#pragma once

#include "screen/keys.h"

#include <cstdint>

struct FieldEntry;
struct RowNode;
struct TableCtx;

// Runs the form on the record buffer: mode EDIT_ADD for a new record,
// EDIT_CHANGE for the current one; calls the save hooks when the user
// accepts. Nonzero goes on (a further record; edit again), 0 stops.
using EditHook = int (*)(int mode, TableCtx& t, RowNode** head, RowNode** cur, int form);
// Writes the record buffer; 1 when written, 0 when not.
using SaveHook = int (*)(TableCtx& t, RowNode** head, RowNode** cur);
// Draws the record buffer on the page row given by the row counter: mode
// SHOW_CURRENT highlighted, SHOW_ROW ordinary, SHOW_LEAVE the current row
// redrawn as ordinary. attr ROW_BLANK: the row holds no record.
using ShowHook = void (*)(int mode, int attr);
// Lets the user type a search key for the index into the record buffer; the
// user's last key (Esc: cancelled) tells how it ended.
using KeyEntryHook = void (*)(int index);
// Lets the user choose an index: stores it in *index, or -1.
using KeyChoiceHook = void (*)();
// The entry screen's own hooks: its clock and its next-field rule.
using ClockHook = void (*)();
using FieldRuleHook = int (*)(int position);

// Permission bits.
constexpr int TBL_PERM_ADD = 0x0080;
constexpr int TBL_PERM_CHANGE = 0x0100;
constexpr int TBL_PERM_DELETE = 0x0200;
constexpr int TBL_PERM_READ = 0x0400;
constexpr int TBL_NO_PERMISSION = -100;

// Edit hook modes.
constexpr int EDIT_ADD = -2;
constexpr int EDIT_CHANGE = -3;
// Show hook modes and the attribute of a row without a record.
constexpr int SHOW_CURRENT = 3;
constexpr int SHOW_ROW = -1;
constexpr int SHOW_LEAVE = 2;
constexpr int ROW_BLANK = -7;
// The attribute the entry screen passes for rows that hold records.
constexpr int ROW_RECORD = -5;

// Last positioning commands: Home (first page), End (last page), Down
// (next), Up (previous); 0 finds the key held in the record buffer.
constexpr KeyCode CMD_TOP = Home, CMD_END = End, CMD_NEXT = Down, CMD_PREV = Up, CMD_FIND = 0;

// Node states.
constexpr int NODE_STORED = 0;   // holds a stored record
constexpr int NODE_BLANK = 1;    // the blank row of an add, or a detail row shown dimmed

// One node of the page list: this header followed by the record (record
// length bytes) in one allocation.
struct RowNode {
    RowNode* next;     // following node in key order, null at the end
    RowNode* prev;     // preceding node, null at the start
    // A second node of the same size holding the record as it stood before
    // a change, or as reserved in the table by the auto-increment key of an
    // add; null when there is none.
    RowNode* prior;
    int index;         // 0-based position in the list
    int state;         // NODE_STORED or NODE_BLANK

    uint8_t* rec() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* rec() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// One table on one screen, owned by the screen. tbl_init sets the hooks and
// defaults; the screen fills in the rest.
struct TableCtx {
    EditHook edit;
    SaveHook add_save;          // normally tbl_save_new
    SaveHook change_save;       // normally tbl_save_change
    ShowHook show;
    KeyEntryHook key_entry;
    KeyChoiceHook key_choice;
    ClockHook clock;
    FieldRuleHook field_rule;
    FieldEntry* fields;         // the record description's field entries
    int perms;                  // TBL_PERM_* bits
    int lock_retries;           // for set_access: 0 none, -1 until free
    int db;                     // DbId of the open table
    int detail_limit;           // most matching records read for a table other than 1
    int table_no;               // 1 master table, 2 and up detail tables under it
    int rows;                   // rows of the page on screen
    int rec_len;                // bytes of the record buffer and of every node's record
    KeyCode last_cmd;           // CMD_*: how tbl_fill positions
    int key_index;              // index holding the auto-increment key, 0 none
    bool confirm;               // ask the questions, show "Update : No Changes Made"
    bool messages;              // show the notices and the file set's errors
    bool stop_at_end;           // the edit hook stops adding when the page is full
    bool esc_leaves;            // the entry screen's Esc handling
    int screen_word;            // set by the entry screen, read by no table operation
    bool transactions;          // wrap writes in transactions
    // Values shared with the screen.
    int* first_row;             // screen row of the page's first row
    int* index;                 // current index number from 1; -1 after a cancelled choice
    int* match;                 // match mode for set_access
    int* direction;             // reading direction: 1 forward, 0 backward
    int* row;                   // row counter: 0-based row of the current record in the page
    void* rec;                  // the record buffer (rec_len bytes)
};

// Clears the hooks and sets the defaults: confirm and messages on, stop at
// page end, Esc leaves and transactions off, detail limit 50.
void tbl_init(TableCtx& t);

// Reading commands (permission TBL_PERM_READ).
int tbl_select(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
int tbl_top(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
int tbl_end(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
int tbl_next(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
int tbl_prev(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
// Reads a page starting at the key held in the page-head node's record.
int tbl_seek(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
// Chooses the index to browse by (no permission needed); the page is not reread.
int tbl_keys(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);

// Writing commands.
int tbl_add(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
int tbl_change(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
int tbl_delete(TableCtx& t, RowNode** head, RowNode** cur, int form, int attr);
// The default save hooks: 1 written, 0 not.
int tbl_save_new(TableCtx& t, RowNode** head, RowNode** cur);
int tbl_save_change(TableCtx& t, RowNode** head, RowNode** cur);

// Reads the page around the record held in the buffer: the very record is
// found (among others of its key), stands on the given row as far as the
// records above allow and is current; near the end of the table the page
// takes more records from above. 0, or the failure of finding it (then
// nothing has changed).
int tbl_page_at(TableCtx& t, RowNode** head, RowNode** cur, int row, int attr);
// Positions by the last command and reads a page; the old page stays when
// the first read fails.
int tbl_fill(TableCtx& t, RowNode** head, RowNode** cur);
// Redraws every row of the page through the show hook.
void tbl_show(TableCtx& t, RowNode** head, RowNode** cur, int attr);
// The node shown on that row of the page, or null. The current node's record
// is first refreshed from the record buffer (an edit may be in progress); a
// blank node's record is cleared.
RowNode* tbl_row(TableCtx& t, RowNode** head, RowNode** cur, int row);
// Frees every node, clears both slots, redraws the page blank and sets the
// row counter to 0.
void tbl_free(TableCtx& t, RowNode** head, RowNode** cur);
