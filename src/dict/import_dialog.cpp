// The import dialog on the kit windows.
#include "dict/import_dialog.h"

#include <cstdio>
#include <strings.h>

#include "dict/kitwin.h"
#include "kit/kit.h"
#include "platform/files.h"
#include "screen/keys.h"
#include "screen/video.h"
#include "util/text.h"

namespace {

// Asks for a table or response file name on the kit windows and returns the tidied answer. A first
// search decides the path: no match gives a notice and a plain field, a match gives a pick list
// filled from import_choices and tied to the field. The field is defined first, and its value is
// used only after kit_read has run. Positions and fields apply to the current kit window, so each
// window must be selected before anything is placed on it.
constexpr const char* PATTERN = "*.DBF";
constexpr const char* DB_PROMPT = "Database Name, Press <F1> for a list of choices   ESCape exits";
constexpr const char* FILE_PROMPT = "File Name";
constexpr const char* HINT = "Use '@' as in @respfile to import from a response file.";
constexpr size_t ANSWER_MAX = 74;
// Lines of the whole-screen window, counted from 1 as the dialog's layout
// gives them: the hint on line 23, the prompt on 24, a long prompt's field
// on the last line.
constexpr int HINT_ROW = 22, HINT_COL = 12, PROMPT_COL = 9, FIELD_OFFSET = 12;
const uint8_t DOUBLE_FRAME[8] = {0xCD, 0xCD, 0xBA, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};

// Defines the input field for a prompt on the current kit window.
int define_field(const char* prompt, std::string* value) {
    // Stays 0 for a prompt that begins with neither known text; such a prompt is not written here,
    // only its field is placed.
    int offset = 0;
    const std::string p = prompt;
    if (strncasecmp(prompt, "Database Name", 13) == 0 || strncasecmp(prompt, "File Name", 9) == 0) {
        const int row = kit_win_row();
        if (row == kit_win_rows() - 1 || row == 0) {
            kit_win_clear(16);
            kit_win_redraw();   // a notice already shown stays on top
        }
        offset = FIELD_OFFSET;
        kit_win_attr(64);
        kit_win_goto(HINT_ROW, HINT_COL);
        kit_win_write(HINT);
        kit_win_goto(HINT_ROW + 1, PROMPT_COL);
        kit_win_write(p);
    }
    int data = 79, display;
    // A prompt of up to 40 characters shares its line with the field: "File Name" has 9, so s is
    // 15, the field starts at column 27 and shows 40 characters. The longer database prompt puts
    // its field on the next line, at column 12, showing 55.
    if (p.size() <= 40) {
        const int s = p.size() < 14 ? 15 : static_cast<int>(p.size()) + 2;
        kit_win_goto(kit_win_row(), offset + s);
        display = 55 - s;
    } else {
        kit_win_goto(kit_win_row() + 1, offset);
        data = 80;
        display = 55;
    }
    const int field = kit_get_text(value);
    kit_get_width(data, display);
    return field;
}

void no_match_notice() {
    kit_win_define(0, 0, 5, 79);
    kit_win_attr(2);
    kit_win_border(DOUBLE_FRAME, 2);
    // The new window's number is taken from the kit state, where the definition has just made it
    // current.
    const int notice = kitwin_state().current;
    kit_win_activate(notice);
    kit_win_fill(0, 0, 5, 79, 176);
    kit_win_goto(1, 15);
    kit_win_write(std::string(" No files match ") + PATTERN + " in the current directory.");
    kit_win_centre(3, "Please tap a key to continue.");
    std::fputs("\a", stderr);
    std::fflush(stderr);
    getkey();
}

}  // namespace

// Every table a typed name would import, of any length and case (the kit's
// directory search keeps to names of 13 characters).
std::vector<std::string> import_choices() {
    std::vector<std::string> out;
    for (const std::string& name : plat::find_files(PATTERN)) {
        if (strncasecmp(name.c_str(), "DBFNAME", 7) == 0 || strncasecmp(name.c_str(), "DBFDATA", 7) == 0) continue;
        out.push_back(name);
    }
    return out;
}

std::string import_dialog() {
    kitwin_reset();
    const int screen = kit_win_define(-1, 0, 0, 0);
    kit_win_attr(16);
    kit_win_activate(screen);
    kit_win_goto(0, 0);
    cursor_shape(CUR_INSERT);

    const bool any = !plat::find_files(PATTERN).empty();
    std::string value;
    int list = -1;
    if (!any) {
        no_match_notice();
        kit_win_select(screen);
        define_field(FILE_PROMPT, &value);
    } else {
        list = kit_win_define(0, 0, 0, 0);
        for (const std::string& n : import_choices()) {
            kit_menu_item(list, n);
            kit_menu_key(list, static_cast<KeyCode>(static_cast<unsigned char>(n[0])));
        }
        kit_win_select(screen);
        define_field(DB_PROMPT, &value);
        kit_get_popup(list);
        // Below the field; on the last line the list opens above it.
        kit_menu_popup(list, kit_win_row() + 1, kit_win_col());
    }
    kit_read();

    std::string answer = value.substr(0, ANSWER_MAX);
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    str_upper(answer);
    if (list >= 0) kit_win_close(list);
    kitwin_reset();
    return answer;
}
