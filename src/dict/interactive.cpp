// The full-screen phase of the dictionary program.
#include "dict/interactive.h"

#include <cstdio>

#include "records/dict_codepage.h"
#include "dict/dict_files.h"
#include "dict/entry_layout.h"
#include "dict/entry_pass.h"
#include "dict/entry_state.h"
#include "dict/entry_table.h"
#include "dict/koral_state.h"
#include "help/help.h"
#include "kit/kit.h"
#include "kit/ndx/ndx.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "screen/mount_box.h"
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

namespace {

// A dictionary file that cannot be written makes the pass a browsing one:
// the table operations then refuse adds, changes and deletes with their
// own messages before anything is written. The user is told once.
void check_writable() {
    EntryState& e = entry_state();
    e.read_only.clear();
    if (!plat::writable(DICT_TABLE)) e.read_only = DICT_TABLE;
    for (const DictIndex& ix : dict_indexes)
        if (e.read_only.empty() && !plat::writable(index_file(ix))) e.read_only = index_file(ix);
    e.tc.perms = e.read_only.empty() ? 0x07FF : TBL_PERM_READ;
    if (e.read_only.empty() || e.read_only_told) return;
    e.read_only_told = true;
    const std::string text = e.read_only + " cannot be written: the dictionary can be looked at but not changed.";
    entry_message(text.c_str());
}

// An index file that is there but damaged (cut short by a crash, written
// over by something else) is rebuilt from the table before the open, which
// would otherwise fail on it and end the program. The user is told.
void repair_indexes() {
    if (!plat::exists(DICT_TABLE)) return;
    std::string damaged;
    for (const DictIndex& k : dict_indexes) {
        const std::string name = index_file(k);
        if (!plat::exists(name)) continue;
        ndx::File f;
        std::string problem;
        if (ndx::open(f, name) != 0 || ndx::check(f, problem) != 0) {
            damaged = name;
            break;
        }
    }
    if (damaged.empty()) return;
    if (kit_use(DICT_NAME) < 0) return;   // the open reports the table
    const int r = rebuild_indexes(REBUILD_SILENT);
    kit_close_all();
    const std::string text = r == 0 ? damaged + " was damaged: the dictionary's three indexes have been rebuilt."
                                    : damaged + " is damaged and could not be rebuilt.";
    entry_message(text.c_str());
}

}  // namespace

void open_dictionary(int pending) {
    EntryState& e = entry_state();
    int r = init_file(DICT_FILE_SET, "", "", 1);
    if (r < 0) file_error(-1, r, "INIT", "");
    // While the screen is up, a rebuild writes no progress lines over it.
    check_indexes(pending != 0 && w_initialised() ? REBUILD_SILENT : pending);
    repair_indexes();
    r = open_file(DICT_NAME, int(sizeof(DictRecord)), e.keys, e.fields, 20, 1);
    if (r < 0) {
        // The reason has been shown in a box; it stays readable once the
        // screen is gone.
        end_w(1);
        std::fprintf(stderr, "\n\tThe dictionary %s could not be opened.\n", DICT_TABLE);
        file_error(-1, r, "OPEN", "");
    }
    e.db = r;
    e.tc.db = r;
    // What the kit repaired on the way (an index left behind by a process
    // killed in a change), before the first screen of entries.
    std::string notices;
    for (const std::string& notice : kit_take_notices()) notices += (notices.empty() ? "" : " ") + notice;
    if (!notices.empty()) entry_message(notices.c_str());
    dict_codepage_to_screen();
    check_writable();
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
    // The dictionary's directory on a share whose locks stay here: told
    // before the first screen.
    mount_box(".");
    mount_box_install(true);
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
    mount_box_install(false);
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
