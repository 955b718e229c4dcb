// The Ranges dialogue: choosing a range, removing its check, editing its
// From and To values, and ordering the report by it.
#include "report/report_settings.h"
#include "report/select_screen.h"

#include "screen/draw.h"
#include "screen/field.h"
#include "screen/msgbox.h"
#include "screen/picklist.h"
#include "screen/video.h"
#include "screen/window.h"
#include "util/numtext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Loops over a pick list of ranges, where a choice either removes an active check or edits From
// and then To. The work is done directly on the shared report settings, where range_off[k] is 1
// while range k is not checked. An edit switches its range off first and on again only when both
// values were accepted, so leaving with Esc ends with the range off.
const KeyCode kFieldExits[] = {Enter, Down, Esc, 0};

// Room for the longest value a range edit takes.
constexpr int kMaxLen = 60;

// The frame and labels of a range edit window.
void open_edit(int col, int width) {
    creat_w(11, col, 5, width);
    box_w(BOX_SINGLE, 5);
    put_s(2, 2, 1, "From:");
    put_s(4, 2, 1, "  To:");
}

// Edits one value in place at row of the window; false when Esc ended it.
bool edit_value(int row, std::string& value, const char* picture, int width, int type) {
    char text[kMaxLen + 1] = {};
    // The zeroed buffer stays terminated as long as width is at most kMaxLen; callers pass 4 or a
    // length capped to it.
    std::strncpy(text, value.c_str(), size_t(width));
    InputField f;
    f.row = row;
    f.col = 9;
    f.buffer = text;
    f.picture = picture;
    f.width = width;
    f.type = type;
    f.edit_colour = 2;
    f.display_colour = 1;
    f.editor = edit_field;
    // On Esc the caller's value is left untouched.
    if (run_field(&f, kFieldExits) == Esc) return false;
    std::string typed(text, strnlen(text, size_t(width)));
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    // Trailing blanks are gone by now, so a field of blanks gives an empty string.
    value = typed;
    return true;
}

void edit_entry_range(ReportSettings& s) {
    open_edit(30, 14);
    s.range_off[RANGE_ENTRY] = 1;
    std::string from = int_to_text(s.entry_from, 10), to;
    if (edit_value(2, from, "zzz9", 4, IT_NUM)) {
        // Stored before To is asked, so Esc at To keeps the new From; an empty text becomes 0.
        s.entry_from = int32_t(std::strtol(from.c_str(), nullptr, 10));
        to = int_to_text(s.entry_to, 10);
        if (edit_value(4, to, "zzz9", 4, IT_NUM)) {
            s.entry_to = int32_t(std::strtol(to.c_str(), nullptr, 10));
            s.range_off[RANGE_ENTRY] = 0;
        }
    }
    delete_w();
}

void edit_name_range(ReportSettings& s, int k) {
    const int len = std::min(k == RANGE_DBNAME ? RANGE_DBNAME_LEN : RANGE_FIELD_LEN, kMaxLen);
    std::string& from = k == RANGE_DBNAME ? s.db_from : s.field_from;
    std::string& to = k == RANGE_DBNAME ? s.db_to : s.field_to;
    const std::string picture(size_t(len), 'X');
    const int width = len + 9;
    // The field starts at column 9, hence the 9 added to len. A len of 10 gives width 19 and
    // column 40 - 9 = 31, centred about column 40.
    open_edit(40 - width / 2, width);
    // An unchecked range starts empty, not with values left from a cancelled edit.
    if (s.range_off[k]) {
        from.clear();
        to.clear();
    }
    s.range_off[k] = 1;
    // After Esc at From the second edit is not run, and the range stays off.
    if (edit_value(2, from, picture.c_str(), len, IT_CHAR) && edit_value(4, to, picture.c_str(), len, IT_CHAR))
        s.range_off[k] = 0;
    delete_w();
}

void clear_range(ReportSettings& s, int k) {
    s.range_off[k] = 1;
    switch (k) {
    case RANGE_ENTRY: s.entry_from = s.entry_to = 0; break;
    case RANGE_DBNAME: s.db_from.clear(); s.db_to.clear(); break;
    default: s.field_from.clear(); s.field_to.clear(); break;
    }
}

}  // namespace

void act_ranges() {
    ReportSettings& s = report_settings();
    for (;;) {
        int no_match = -1;
        const int k = pick_list(range_names, 3, "Ranges", -1, &no_match);
        // Any result outside the ranges ends the dialogue, which also keeps k a valid index into
        // range_off.
        if (k < RANGE_ENTRY || k > RANGE_FIELD) return;
        bool removed = false;
        // A No here goes on to edit the active range.
        if (!s.range_off[k] && ask_yes_no(0, "Remove Range Check ?")) {
            clear_range(s, k);
            removed = true;
        } else if (k == RANGE_ENTRY) {
            edit_entry_range(s);
        } else {
            edit_name_range(s, k);
        }
        if (!removed && !s.range_off[k]) {
            // Not asked again when the report is already ordered by this range.
            if (s.ordered_range != k && ask_yes_no(0, "Order the Report by this Keyed Field")) {
                s.report_key = k;
                s.ordered_range = k;
            }
        } else if (s.ordered_range != RANGE_NONE && s.range_off[s.ordered_range]) {
            // The ordering range lost its check, through removal or an edit left with Esc, so it
            // can no longer be the ordered one.
            s.ordered_range = RANGE_NONE;
        }
    }
}
