// A pass of the entry screen.
#include "dict/entry_pass.h"

#include "dict/entry_count.h"
#include "dict/entry_layout.h"
#include "dict/entry_order.h"
#include "dict/entry_paging.h"
#include "dict/entry_state.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"
#include "dict/dict_files.h"
#include "kit/kit.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "screen/choice.h"
#include "screen/field.h"
#include "screen/helphook.h"
#include "screen/keybar.h"
#include "screen/mouse.h"
#include "screen/msgbox.h"
#include "screen/window.h"

namespace {

const ChoiceItem kActions[] = {
    {1, 2, "Add"}, {1, 13, "Change"}, {1, 20, "Delete"}, {1, 6, "Select"}, {1, 38, "Top"},
    {1, 52, "End"}, {1, 47, "Next"}, {1, 42, "Prev"}, {1, 30, "Keys"}, {1, 63, "Other"},
    {1, 2, nullptr},
};
constexpr KeyCode kActionKeys[ENTRY_ACTIONS] = {F2, F3, F4, F5, Home, End, Down, Up, F10, F6};

// Help numbers of the screen and of its action bar.
constexpr int kHelpScreen = 10;
constexpr int kHelpActions = 7;

using TableOp = int (*)(TableCtx&, RowNode**, RowNode**, int, int);

int run_op(TableOp op) {
    EntryState& e = entry_state();
    return op(e.tc, &e.head, &e.cur, 1, ROW_RECORD);
}

void redraw_static() {
    raise_w(&entry_state().background);
    draw_entry_layout();
}

// Runs the action bar; true when the pass should read the key it pushed.
void action_bar() {
    static const KeyCode exits[] = {F2, F3, F4, F5, Home, End, Down, Up, F10, PgUp, PgDn, F6, ROW_CLICK, 0};
    EntryState& e = entry_state();
    const WinTag* tags[] = {nullptr, &e.background};
    show_actions(kActions, 1, 1, true, e.action, tags);
    raise_w(&e.background);
    // A click on a page row leaves the bar with the row's key.
    entry_row_spots(true);
    const int chosen = run_actions(kActions, e.action, kHelpActions, exits);
    entry_row_spots(false);
    if (chosen >= 0) {
        e.action = chosen;
        pushkey(kActionKeys[chosen]);
        if (chosen == ACTION_OTHER) e.menu_chosen = true;
    } else {
        // F6 typed on the bar stands for "Other" as well.
        if (last_key() == F6) e.menu_chosen = true;
        pushkey(last_key());
    }
    show_actions(kActions, 1, 1, false, e.action, tags);
    if (last_key() != Esc) redraw_static();
}

// Keys: a new order (or match mode) is shown at once, the page read
// again in it around the current entry.
void choose_key() {
    EntryState& e = entry_state();
    const int index = e.index, match = e.match;
    run_op(tbl_keys);
    if (e.index != index || e.match != match) entry_reorder();
    draw_key_order();
}

// Reads and acts on one key; false when the pass ends (Esc).
bool command(KeyCode& key) {
    key = getkey();
    const bool empty = dict_count() < 1;
    int value = -1;
    switch (key) {
    case Esc: return false;
    case F1: call_help(kHelpScreen); return true;
    case F2: run_op(tbl_add); return true;
    case M_Press: case M_Release: hot_hit(&value, key); return true;
    default: break;
    }
    if (empty) return true;
    switch (key) {
    case Up: run_op(tbl_prev); break;
    case Down: run_op(tbl_next); break;
    case Home: run_op(tbl_top); break;
    case End: run_op(tbl_end); break;
    case F3: run_op(tbl_change); break;
    case F4: entry_delete(); break;
    case F5: run_op(tbl_select); break;
    case F10: choose_key(); break;
    case PgUp: entry_page(false); break;
    case PgDn: entry_page(true); break;
    case ROW_CLICK: entry_move_to(entry_clicked_row()); break;
    default: break;   // Enter, F6 and the rest do nothing
    }
    return true;
}

}  // namespace

KeyCode action_key(int action) {
    return action >= 0 && action < ENTRY_ACTIONS ? kActionKeys[action] : 0;
}

void entry_delete() {
    EntryState& e = entry_state();
    KoralState& st = koral_state();
    // Without the right to delete, the table operation says so.
    if (!(e.tc.perms & TBL_PERM_DELETE)) {
        run_op(tbl_delete);
        return;
    }
    if (dict_count() < 100) {
        ++e.deletes;
        // Packing drops the records deleted before; it needs the table to
        // itself, so while another user has the dictionary open it is
        // skipped without a word.
        e.quiet_kit_error = KIT_E_IN_USE;
        const int pack_failure = kitdb_pack(e.db);
        e.quiet_kit_error = 0;
        const long n = dict_count();
        if (pack_failure == 0 && n >= 1 && n <= 50) {
            st.pending_rebuild = REBUILD_SILENT;
            e.run = 2;
        }
    }
    if (dict_count() <= 10) {
        entry_message("You may not DELETE the last entries.  Use Zap.  Press a key.");
        return;
    }
    run_op(tbl_delete);
    entry_count_changed();
}

void entry_pass(KeyCode initial) {
    EntryState& e = entry_state();
    KoralState& st = koral_state();
    e.run = 0;
    // The pass opens on the first page of the dictionary in the key order
    // in use.
    redraw_static();
    if (dict_count() >= 1) run_op(tbl_top);
    else draw_empty_page();
    // The line names the highlighted row's database from the first screen
    // on ("no  selection" on the first screen of an empty dictionary).
    draw_selected_db();
    st.first_pass = 0;
    if (initial) pushkey(initial);
    for (;;) {
        raise_w(&e.background);
        keybar({{F1, "Help"}, {F2, "Add.  ESCape exits"}});
        if (e.tc.key_entry && e.tc.clock) e.tc.clock();
        if (initial == 0) action_bar();
        else initial = 0;
        raise_w(&e.background);

        KeyCode key = 0;
        if (e.menu_chosen) {
            e.menu_chosen = false;
            e.run = main_menu();
            if (e.run != 0) {
                st.current_db.clear();
                raise_w(&e.background);
                draw_empty_page();
                draw_entry_layout();
                repaint_w();
                return;
            }
        } else if (!command(key)) {
            // Esc ends the program's loop, whatever a delete asked for.
            e.run = 0;
            return;
        }

        draw_selected_db();
        show_entry_count();
        const long n = dict_count();
        if (key == F4 && n < 50 && e.deletes > 4) {
            entry_message("Please, Zap the last few entries instead of Deleting them.");
            e.deletes = 2;
        }
        if (n < 15 && e.run > 0) {
            ++st.pending_rebuild;
            repaint_w();
            return;
        }
    }
}
