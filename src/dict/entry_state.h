// State of koral's full-screen phase and its entry screen, in one place so
// that the main menu and the tests can read and set it: the run flag of the
// pass loop, the DbId of the open dictionary, the entry screen's table
// context with its page slots and record buffer, the form walk's mode and
// the per-pass counters. The program-wide values the command line also
// uses (pending rebuild count, first-pass flag, selected database name)
// stay in KoralState (dict/koral_state.h): koral_state().pending_rebuild,
// .first_pass and .current_db.
#pragma once

#include "records/dbfdata.h"
#include "records/dbdesc.h"
#include "records/tbl.h"
#include "screen/field.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/window.h"

#include <string>

// Rows of the page and the screen row of its first row.
inline constexpr int ENTRY_ROWS = 16;
inline constexpr int ENTRY_FIRST_ROW = 6;

// Form walk mode of the search-key entry (the table operations' modes are
// EDIT_ADD, EDIT_CHANGE, ROW_RECORD and ROW_BLANK).
inline constexpr int EDIT_KEY = -4;

// Edit texts of the six fields: room for the widest (13) and its end.
inline constexpr int ENTRY_TEXT_LEN = 24;

struct EntryState {
    // The pass loop repeats while it is non-zero; a pass clears it at its
    // start and the main menu's result (or the Delete rule) sets it.
    int run = 1;
    int db = -1;                     // DbId of DBFDATA while a pass runs, else -1

    // The table on the screen and what it shares with the table operations.
    TableCtx tc{};
    RowNode* head = nullptr;         // node of the page's top row
    RowNode* cur = nullptr;          // node of the current row
    DictRecord rec{};                // the record buffer
    int first_row = ENTRY_FIRST_ROW;
    int index = 1;                   // key order in use: 1 entry number, 2 database, 3 field name
    int match = 0;                   // match mode of the key order
    int direction = 1;
    int row = 0;                     // row counter of the current record

    // The record description of DBFDATA for the file set (the adaptor
    // upper-cases the names in place, so they live here).
    char names[DICT_FIELD_COUNT][12] = {};
    FieldEntry fields[DICT_FIELD_COUNT + 1] = {};
    KeyEntry keys[DICT_KEY_COUNT + 1] = {};

    // The form walk: its mode, the key of its key bar, the show mode of a
    // row display, the type letter last chosen in the Type field.
    int mode = 0;
    KeyCode bar_key = F5;
    int show_mode = 0;
    char type_letter = ' ';
    // A new row's Database came from the row above and nothing is typed yet.
    bool db_offered = false;
    char text[7][ENTRY_TEXT_LEN] = {};   // edit texts by form item
    char clock_text[8] = {};

    // Per pass: the selected action of the action bar, the deletes made,
    // whether "Other" was chosen.
    int action = 0;
    int deletes = 0;
    bool menu_chosen = false;

    // Owner tag of the background window.
    WinTag background{};
    // While set, kit errors of the kind it names are not shown (a pack
    // that finds the dictionary in use by another user is skipped).
    int quiet_kit_error = 0;
    // The first dictionary file found read-only ("" when all can be
    // written); the pass then browses without changing anything.
    std::string read_only;
    bool read_only_told = false;
    // The entries counted for the count line: the deleted records among
    // the table's records are counted again when the record count changes
    // or after a delete of ours.
    long counted_records = -1;
    long counted_deleted = 0;
    // Sees every message the entry screen shows, before its box opens
    // (tests install it).
    void (*seen)(const char* text) = nullptr;

    // The entry form (entry_form.cpp), its row offset set by each walk.
    Form form{};
};

EntryState& entry_state();
// Back to the start: no pass, nothing open, the description and the table
// context wired to the state again.
void entry_reset();

// Shows a message of the entry screen in a box and waits for it to be
// acknowledged.
void entry_message(const char* text);

// Records in the open dictionary (deleted records included, as the kit
// counts them); 0 when no pass has it open.
long dict_count();
