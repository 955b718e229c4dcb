// Display structure: a table's fields listed on the plain screen, a page
// at a time (at most 20 fields, fewer when the terminal is smaller) under
// the title repeated on every page, and the windows back afterwards.
#include <algorithm>
#include <string>
#include <vector>

#include "dict/db_create.h"
#include "dict/dict_entries.h"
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

constexpr int FIELDS_PER_PAGE = 20;
const char* const ENTER = "Please press Enter.";
// Lines of the title block and below the last field line (the closing
// rule, a blank and the prompt): every page must fit the terminal, so that
// the title stays in view.
constexpr int TITLE_LINES = 8;
constexpr int FOOT_LINES = 3;

void title(const std::string& sel, int fields) {
    say_out("\n\n\t Database Name:  %s", sel.c_str());
    say_out("\n\t No. records: %ld", kit_reccount());
    say_out("\n\t No. fields:  %d\n\n", fields);
    say_out("%s", "\t No.   Field Name   Type   Length  Decimals\n");
    say_out("%s", "\t ===========================================\n");
}

}  // namespace

int op_display(const std::string& sel) {
    // The table the database's entries stand for, found as Create finds it.
    std::vector<std::string> several;
    const std::string file = find_database_file(entry_base(sel), several);
    if (!several.empty()) {
        say_several(entry_base(sel), several);
        return 0;
    }
    if (file.empty() || !plat::is_regular(file)) {
        menu_say("The .dbf file is not in this directory.  %s", ENTER);
        return 0;
    }
    const std::string shown_name = plat::split_path(file).base + plat::split_path(file).ext;
    if (!plat::readable(file)) {
        menu_say(" The file is not accessable.  %s", ENTER);
        return 0;
    }
    screen_reset();
    plat::clear_plain_screen();
    const int was = kit_select(-1);
    const std::string real = plat::resolve(file);
    // A table that is open already (the dictionary itself) stays open.
    const bool open_before = kit_ref(real.c_str()) >= 0;
    const int ref = kit_use(real.c_str());
    if (ref >= 0) {
        const int fields = kit_field_count();
        // Field and separator lines a page holds (at least one field).
        const int room = std::max(2, plat::plain_screen_lines() - TITLE_LINES - FOOT_LINES);
        title(shown_name, fields);
        int used = 0, on_page = 0;
        for (int i = 1; i <= fields; ++i) {
            const int lines = i % 10 == 0 ? 2 : 1;
            if (on_page == FIELDS_PER_PAGE || (on_page > 0 && used + lines > room)) {
                say_err("\t %s\t\n", ENTER);
                koral_wait_key();
                plat::clear_plain_screen();
                title(shown_name, fields);
                used = on_page = 0;
            }
            used += lines;
            ++on_page;
            const long f = kit_field_at(i);
            say_out("\t %3d", i);
            say_out("   %-11s", kit_field_name(f).c_str());
            say_out("   %1c", kit_field_type(f));
            say_out("       %2d", kit_field_width(f));
            say_out("     %2d\n", kit_field_decimals(f));
            if (i % 10 == 0) say_out("%s", "\t -  -  -  -  -  -  -  -  -  -  -  -  -  -  -\n");
        }
        say_out("%s", "\t ===========================================\n\n");
    }
    say_err("\t%s\t", ENTER);
    koral_wait_key();
    plat::clear_plain_screen();
    if (ref >= 0 && !open_before) kit_close(ref);
    if (was >= 0) kit_select(was);
    repaint_w();
    return 0;
}
