// The full-screen phase of the dictionary program.
#include "dict/interactive.h"

#include <cstdio>

#include "dict/dict_files.h"
#include "dict/entry_layout.h"
#include "dict/entry_pass.h"
#include "dict/entry_state.h"
#include "dict/entry_table.h"
#include "dict/koral_state.h"
#include "help/help.h"
#include "kit/kit.h"
#include "platform/terminal.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "screen/mouse.h"
#include "screen/msgbox.h"
#include "screen/video.h"
#include "screen/window.h"

void screen_kit_error(int number, const char* text) {
    const EntryState& e = entry_state();
    if (e.quiet_kit_error != 0 && number == e.quiet_kit_error) return;
    char line[160];
    std::snprintf(line, sizeof line, "dBASE kit error %d: %s", number, text ? text : "");
    entry_message(line);
}

bool interactive_terminal() { return plat::terminal_attached(); }

void open_dictionary(int pending) {
    EntryState& e = entry_state();
    int r = init_file(DICT_FILE_SET, "", "", 1);
    if (r < 0) file_error(-1, r, "INIT", "");
    // While the screen is up, a rebuild writes no progress lines over it.
    check_indexes(pending != 0 && w_initialised() ? REBUILD_SILENT : pending);
    r = open_file(DICT_NAME, int(sizeof(DictRecord)), e.keys, e.fields, 20, 1);
    if (r < 0) file_error(-1, r, "OPEN", "");
    e.db = r;
    e.tc.db = r;
}

void close_dictionary() {
    EntryState& e = entry_state();
    // The page's records are released with the file they came from.
    if (e.head || e.cur) tbl_free(e.tc, &e.head, &e.cur);
    if (e.db >= 0) close_file(e.db);
    e.db = -1;
    e.tc.db = -1;
}

void interactive_setup() {
    EntryState& e = entry_state();
    kitdb_install(1);
    init_w(25, 80);
    help_init("kor_al");
    mouse_init();
    kit_set_error_handler(screen_kit_error);
    set_attr_tables(colour_table, mono_table);
    open_w(1, 1, screen_rows(), screen_cols(), &e.background);
    draw_entry_layout();
    draw_empty_page();
    select_w(&e.background);
    entry_table_init();
}

void interactive_passes() {
    EntryState& e = entry_state();
    KoralState& st = koral_state();
    while (e.run != 0) {
        open_dictionary(st.pending_rebuild);
        st.pending_rebuild = 0;
        e.action = 0;
        e.deletes = 0;
        e.menu_chosen = false;
        entry_pass();
        close_dictionary();
    }
}

void interactive_end() {
    kit_set_error_handler(nullptr);
    mouse_off();
    end_w(1);
}

void run_interactive() {
    KoralState& st = koral_state();
    // A rebuild the command line asked for runs first, with its progress
    // lines on the plain screen.
    if (st.pending_rebuild != 0) {
        check_indexes(st.pending_rebuild);
        st.pending_rebuild = 0;
    }
    interactive_setup();
    interactive_passes();
    interactive_end();
}
