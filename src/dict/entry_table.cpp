// The entry screen's table context and its hooks.
#include "dict/entry_table.h"

#include "dict/entry_count.h"
#include "dict/entry_form.h"
#include "dict/entry_state.h"
#include "records/fileset.h"
#include "screen/field.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "util/datetime.h"

#include <cstring>

namespace {

// A new entry is counted at once, while the user goes on adding.
int entry_save_new(TableCtx& t, RowNode** head, RowNode** cur) {
    const int saved = tbl_save_new(t, head, cur);
    // A save that returns 0 leaves the count line as it was; the result goes back to the caller
    // unchanged.
    if (saved) {
        raise_w(&entry_state().background);
        show_entry_count();
    }
    return saved;
}

}  // namespace

void entry_table_init() {
    EntryState& e = entry_state();
    TableCtx& t = e.tc;
    tbl_init(t);
    t.edit = entry_walk;
    t.add_save = entry_save_new;
    t.change_save = tbl_save_change;
    t.show = entry_show;
    t.key_entry = entry_key_entry;
    t.key_choice = entry_key_choice;
    t.clock = entry_clock;
    t.field_rule = nullptr;   // never moves the form elsewhere in the dictionary
    t.fields = e.fields;
    t.perms = 0x07FF;
    t.lock_retries = 50;
    // Copied by value, unlike the pointers below: a later change of e.db does not reach the
    // context. After entry_reset it is -1.
    t.db = e.db;
    t.table_no = 1;
    t.rows = ENTRY_ROWS;
    t.rec_len = int(sizeof(DictRecord));
    t.last_cmd = CMD_TOP;
    t.key_index = 1;
    t.screen_word = 1;
    // These point into the one static entry state, so the table operations and the screen code
    // work on the same values, and assigning a fresh state in place leaves the addresses valid.
    t.first_row = &e.first_row;
    t.index = &e.index;
    t.match = &e.match;
    t.direction = &e.direction;
    t.row = &e.row;
    t.rec = &e.rec;
}

void entry_show(int mode, int attr) {
    EntryState& e = entry_state();
    // A display can come in the middle of another walk, so both modes are saved here and put back
    // after it; the last key is not.
    const int walk_mode = e.mode;
    const int show_mode = e.show_mode;
    set_last_key(Enter);
    e.show_mode = mode;
    entry_walk(attr, e.tc, &e.head, &e.cur, 1);
    e.show_mode = show_mode;
    e.mode = walk_mode;
}

// The key fields of the index in use are typed on the first page row.
void entry_key_entry(int index) {
    EntryState& e = entry_state();
    // Key orders count from 1; an index out of range returns before the record is touched.
    if (index < 1 || index > DICT_KEY_COUNT) return;
    const KeyEntry& key = e.keys[index - 1];
    const int walk_mode = e.mode;
    e.mode = EDIT_KEY;
    // The search starts from an empty key (Esc gives the record back).
    for (int p = 0; p < key.parts && p < KEY_PARTS; ++p)
        std::memset(reinterpret_cast<char*>(&e.rec) + key.offset[p], 0, size_t(key.length[p]));
    for (int p = 0; p < key.parts && p < KEY_PARTS; ++p) {
        const int item = form_item(entry_form(), key.field[p], 1);
        // A key part without a form item is skipped and stays zeroed in the record.
        if (item <= 0) continue;
        const KeyCode k = entry_field_handler(item, EDIT_KEY, 0);
        if (k == Esc) break;
    }
    e.mode = walk_mode;
}

void entry_key_choice() {
    static const char* const names[] = {"Entry #", "Database", "Fieldname"};
    EntryState& e = entry_state();
    // The order counts from 1 and the list position from 0: order 2 preselects position 1,
    // "Database". An order outside 1 to 3 preselects the first.
    const int current = e.index >= 1 && e.index <= 3 ? e.index - 1 : 0;
    int match = e.match == MATCH_KEY ? 1 : 0;
    e.index = pick_list(names, 3, "Key Selection", current, &match);
    e.match = match == 1 ? MATCH_KEY : MATCH_NONE;
}

void entry_clock() {
    static const InputField clock = {.row = 1, .col = 73, .picture = "HH:NN", .width = 4, .type = IT_TIME,
                                     .edit_colour = 12, .display_colour = 12};
    EntryState& e = entry_state();
    const std::string now = dt_format(dt_now(), "HH:NN");
    // Clearing the whole buffer first supplies the end of the text, as strncpy adds none when it
    // fills its count.
    std::memset(e.clock_text, 0, sizeof e.clock_text);
    std::strncpy(e.clock_text, now.c_str(), 4);
    InputField f = clock;
    f.buffer = e.clock_text;
    show_field(&f, 12);
}
