// Import from the main menu: the dialog, the import of the table or
// response file named, and the rebuild of the dictionary's indexes. The
// import's lines and the rebuild's progress lines are shown on the plain
// screen, as the command line shows them, until the user presses a key;
// then the windows come back.
#include <string>

#include "dict/dict_entries.h"
#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "catalog/dict_read.h"
#include "dict/import.h"
#include "dict/import_dialog.h"
#include "dict/koral_state.h"
#include "dict/menu_ops.h"
#include "dict/menu_say.h"
#include "dict/plain_out.h"
#include "kit/kit.h"
#include "platform/files.h"
#include "platform/plainscreen.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

constexpr int REBUILD_SHOWN = 15;

// The file a typed name stands for: the name, else the name with ".DBF"
// unless its extension already begins with "."; "" when neither is a file.
std::string typed_target(const std::string& name) {
    if (plat::is_regular(name)) return name;
    if (!plat::split_path(name).ext.empty()) return "";
    const std::string with = name + ".DBF";
    return plat::is_regular(with) ? with : "";
}

// Asks what to do when the table the name stands for has entries already:
// replace them (under the dictionary's exclusive use, which exclusive then
// says is held), add them again, or leave everything. False for Cancel.
bool ask_again(const std::string& target, ImportAgain& answer, bool& exclusive) {
    const std::string table = dict_table_name(plat::resolve(target));
    const size_t count = dict_db_entries(read_dict_entries(), table).size();
    answer = IMPORT_ADD;
    if (count == 0) return true;
    const int r = menu_ask({"Replace", "Add again", "Cancel"},
                           "%s has %zu entries already.  Replace them with the table's fields, "
                           "add the fields again, or cancel?",
                           table.c_str(), count);
    if (r == 2) return false;
    if (r == 0) {
        if (!dict_exclusive("Import")) return false;
        exclusive = true;
        answer = IMPORT_REPLACE;
    }
    return true;
}

// Enters the plain screen once, before the first line is written.
void to_plain(bool& plain) {
    if (plain) return;
    screen_reset();
    plat::clear_plain_screen();
    plain = true;
}

}  // namespace

int op_import() {
    KoralState& st = koral_state();
    st.selected_path.clear();
    const std::string name = import_dialog();
    repaint_w();
    if (name.empty()) return 0;

    int result = -1;
    bool plain = false;
    if (name[0] == '@') {
        std::string file = name.substr(1);
        const size_t blank = file.find(' ');
        if (blank != std::string::npos) file.resize(blank);
        if (!file.empty() && plat::exists(file) && !plat::is_regular(file)) {
            // A directory, FIFO or device would block or mean nothing here.
            menu_say("Couldn't open the response file: %s.  %s",
                     file.size() > 20 ? "(oversize)" : file.c_str(), "Press Enter.");
            return 0;
        }
        to_plain(plain);
        result = import_resp(name.c_str()) == 1 ? 2 : 1;
    } else {
        const std::string target = typed_target(name);
        bool exclusive = false;
        ImportAgain answer = IMPORT_ADD;
        if (!target.empty() && !ask_again(target, answer, exclusive)) return 0;
        if (!target.empty()) {
            to_plain(plain);
            const int dict = kit_ref(DICT_TABLE);
            kit_select(dict);
            st.selected_path = target;
            ImportState& is = import_state();
            is.dict_ref = dict;
            is.again = answer;
            is.known_at = -1;
            import_one(target);
            is.again = IMPORT_ADD;
            if (exclusive) dict_shared();
            if (is.imported_ref >= 0 && is.imported_ref != dict) kit_close(is.imported_ref);
            is.imported_ref = -1;
            kit_select(dict);
            result = 1;
        }
    }
    if (result > 0) {
        rebuild_indexes(REBUILD_SHOWN);
        say_err("\n\t%s\t", "Please press Enter.");
        koral_wait_key();
        plat::clear_plain_screen();
        repaint_w();
        return MENU_IMPORTED;
    }
    if (plain) repaint_w();
    if (name == ".DBF") return 0;
    menu_say("%s was not found.%s", name.size() >= 26 ? "That file" : name.c_str(), "  Please Press Enter.");
    return 0;
}
