// Carrying out the main menu's choices: preconditions, the short operations
// (create, reports, shell, pack, zap) and the dispatch.
#include "dict/menu_ops.h"

#include <filesystem>

#include "dict/db_create.h"
#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "dict/interactive.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"
#include "dict/menu_say.h"
#include "kit/kit.h"
#include "kit/kit_selection.h"
#include "platform/files.h"
#include "screen/window.h"
#include "records/chain.h"
#include "records/chain_marker.h"
#include "screen/shell.h"

namespace {

// Checks whether a menu choice can run, then runs it and returns 0 to stay on the entry screen or
// another value to end the pass. menu_do counts the records once and picks the operation. The
// operations share the environment built here, which points at the selected name and holds the
// calls that close and open the dictionary. Pack works between dict_exclusive and dict_shared,
// while zap closes the dictionary, deletes its files and opens it again.
MenuEnv make_env() {
    MenuEnv e;
    e.selected = &koral_state().current_db;
    e.close_dict = close_dictionary;
    e.open_dict = open_dictionary;
    return e;
}

const char* const EMPTY = "The system is empty.  Please tap Enter.";
const char* const ENTER = "Please press Enter.";

// Returns the entry screen's own string, so an operation that changes its argument changes the
// selection too.
std::string& selected() { return *menu_env_state().selected; }

bool has_selection() { return !selected().empty(); }

// Calls f with DBFDATA as the current kit table, then makes the table that
// was current before current again; fallback when DBFDATA is not open.
template <class F, class R>
R on_dict(F f, R fallback) {
    const int dict = kit_ref(DICT_TABLE);
    if (dict < 0) return fallback;
    const KitSelection on_dict(dict);
    return f();
}

void say_in_use(const char* operation) {
    menu_say("The dictionary is in use by another user.  %s needs it to itself.  %s", operation,
             ENTER);
}

}  // namespace

MenuEnv& menu_env_state() {
    static MenuEnv s = make_env();
    return s;
}

void menu_env_reset() { menu_env_state() = make_env(); }

// The 0L fallback also fixes the template's result type as long. Negative counts become 0, so
// callers can test for 0 alone.
long dict_records() {
    const long n = on_dict([] { return kit_reccount(); }, 0L);
    return n > 0 ? n : 0;
}

bool dict_alone(const char* operation) {
    if (kit_ref(DICT_TABLE) < 0) return false;
    if (on_dict([] { return kit_alone(); }, 0) == 1) return true;
    say_in_use(operation);
    return false;
}

bool dict_exclusive(const char* operation) {
    // Needed because the fallback of 0 in the next step would otherwise read as success when
    // DBFDATA is not open.
    if (kit_ref(DICT_TABLE) < 0) return false;
    const int r = on_dict([] { return kit_exclusive(1); }, 0);
    if (r == 0) return true;
    // Only -2 brings up the message; other failures return false silently.
    if (r == -2) say_in_use(operation);
    return false;
}

// Must follow every successful dict_exclusive, on early returns as well.
void dict_shared() {
    on_dict([] { return kit_exclusive(0); }, 0);
}

int op_create(std::string& sel) {
    create_db(sel);
    return 0;
}

int op_reports() {
    const std::string program = plat::find_program(menu_env_state().report_program);
    if (program.empty()) {
        menu_say("KOR_LST was not found to be run.  %s", ENTER);
        return 0;
    }
    kit_flush(-1);
    chain(menu_env_state().report_program.c_str(), FROM_KORAL_ARG, static_cast<const char*>(nullptr));
}

int op_shell() {
    kit_flush(-1);
    run_cmd(static_cast<const char*>(nullptr));
    return 0;
}

int op_pack() {
    // Under the exclusive open from the check to the end: nobody can open
    // the dictionary in between, and the pack runs with everything held.
    if (!dict_exclusive("Pack")) return 0;
    const long before = dict_records();
    on_dict([] { return kit_pack(); }, 0);
    dict_shared();
    // The count tells whether the pack removed anything: 120 before and 117 after ends the pass,
    // while equal counts keep the entry screen going.
    if (dict_records() == before) return 0;
    repaint_w();
    return MENU_CHANGED;
}

// The dictionary that Zap empties stays as DBFDATA.DBK (an older one is
// replaced), so that one slip can be undone: copied beside it under a
// hidden name first, and given its name once the dictionary is gone.
const char* const ZAP_BACKUP = "DBFDATA.DBK";
const char* const ZAP_COPY = ".DBFDATA.DBK.tmp";

bool copy_for_backup() {
    std::error_code ec;
    std::filesystem::remove(ZAP_COPY, ec);
    return std::filesystem::copy_file(plat::resolve(DICT_TABLE), ZAP_COPY, ec) && !ec;
}

int op_zap() {
    const long count = dict_records();
    if (count == 0 || !dict_alone("Zap")) return 0;
    if (!menu_yes(count == 1 ? "Zap: remove the one entry of the dictionary?"
                                 : "Zap: remove all %ld entries of the dictionary?",
                      count)) return 0;
    if (menu_env_state().close_dict) menu_env_state().close_dict();
    kit_close_all();
    const bool copied = copy_for_backup();
    // Another program may have opened it since: then nothing is deleted.
    const int r = delete_dict_files();
    if (r == -2) say_in_use("Zap");
    if (copied && r == 0) plat::rename_file(ZAP_COPY, ZAP_BACKUP);
    else if (copied) plat::remove_file(ZAP_COPY);
    if (menu_env_state().open_dict) menu_env_state().open_dict(0);
    return MENU_CHANGED;
}

int menu_do(int choice) {
    const long count = dict_records();
    switch (choice) {
    case MENU_CREATE:
        if (has_selection() && count > 0) return op_create(selected());
        menu_say("Please SELECT a database by KEY first. %s", ENTER);
        return 0;
    case MENU_IMPORT:
        return op_import();
    case MENU_REPORTS:
        if (count > 0) return op_reports();
        menu_say("%s", EMPTY);
        return 0;
    case MENU_SHELL:
        return op_shell();
    case MENU_EXCISE:
        // Emptiness is tested before the selection, so an empty system gets its own message, shown
        // after the switch.
        if (count == 0) break;
        if (has_selection()) return op_excise(selected());
        menu_say("Please SELECT a database Exactly by KEY first.  %s", ENTER);
        return 0;
    case MENU_PACK:
        return op_pack();
    case MENU_ZAP:
        return op_zap();
    case MENU_DISPLAY:
        if (count == 0) break;
        if (has_selection()) return op_display(selected());
        menu_say("Please SELECT a database Exactly by KEY first. %s", ENTER);
        return 0;
    // Takes eXit and MENU_NONE from Esc, neither of which has anything to carry out.
    default:
        return 0;
    }
    menu_say("%s", EMPTY);
    return 0;
}
