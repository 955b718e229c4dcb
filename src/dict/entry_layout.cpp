// The entry screen's static layout and empty page.
#include "dict/entry_layout.h"

#include "dict/entry_count.h"
#include "dict/entry_form.h"
#include "dict/entry_order.h"
#include "dict/entry_state.h"
#include "dict/koral_state.h"
#include "screen/draw.h"
#include "screen/picture.h"
#include "screen/video.h"
#include "screen/window.h"

#include <vector>

namespace {

// Paints the fixed parts of the entry screen: the selected database, the frame with its headings
// and column lines, the entry count and the underscores of an empty page. draw_entry_layout draws
// the long lines first and lays headings, tees and corners over them, so its order matters. The
// frame's rows follow ENTRY_FIRST_ROW and ENTRY_ROWS, but its columns are plain numbers that must
// agree with those in the form's field table.
constexpr int kTop = ENTRY_FIRST_ROW - 1;            // row of the top border
constexpr int kBottom = ENTRY_FIRST_ROW + ENTRY_ROWS;  // row of the bottom border

// Box-table indices of the frame (double horizontal, single vertical).
constexpr int kHorz = box_index(BOX_DOUBLE_H, BOX_HORZ);      // 18
constexpr int kVert = box_index(BOX_DOUBLE_H, BOX_VERT);      // 19
constexpr int kVertSingle = box_index(BOX_SINGLE, BOX_VERT);  // 8
constexpr int kTopLeft = box_index(BOX_DOUBLE_H, BOX_TL);     // 13
constexpr int kTopRight = box_index(BOX_DOUBLE_H, BOX_TR);    // 12
constexpr int kBottomLeft = box_index(BOX_DOUBLE_H, BOX_BL);  // 14
constexpr int kBottomRight = box_index(BOX_DOUBLE_H, BOX_BR); // 15
constexpr int kBottomTee = box_index(BOX_DOUBLE_H, BOX_BTEE); // 21

struct Heading {
    int col;
    const char* text;
};
constexpr Heading kHeadings[] = {
    {12, " Entry # "}, {21, " Database "}, {37, " Fieldname "}, {50, "Type"}, {55, " Width "}, {62, " Dec. "},
};
constexpr int kColumnLines[] = {11, 20, 36, 49, 54, 61, 67};
// The inner column lines only: 11 and 67 end in corners. Change this together with kColumnLines.
constexpr int kTees[] = {20, 36, 49, 54, 61};

}  // namespace

void draw_selected_db() {
    const KoralState& st = koral_state();
    fill_h(4, 22, 1, 13, ' ');
    // The line always names the database the main menu's operations would
    // act on (the highlighted row's, from the first screen on).
    if (dict_count() < 1) {
        koral_state().current_db.clear();
        put_s(4, 22, 1, st.first_pass ? "no  selection" : "empty system");
    } else if (st.current_db.empty()) {
        put_s(4, 22, 1, "no  selection");
    } else {
        put_sn(4, 22, 12, CURRENT_DB_LEN, st.current_db.c_str());
    }
}

void draw_entry_layout() {
    // The page's fields start at the same columns on every row: the
    // terminal reaches them with tabs when the highlight moves.
    std::vector<int> stops;
    for (int item = 1; item < ITEM_COUNT; ++item) stops.push_back(current_w()->col + entry_field(item).col - 1);
    column_stops(stops);

    fill_h(1, 1, 12, 62, ' ');
    put_s(1, 63, 12, "Other");
    fill_h(1, 68, 12, 13, ' ');
    draw_selected_db();
    draw_key_order();

    fill_h(kTop, 12, 12 | BOX, 55, kHorz);
    for (const Heading& h : kHeadings) put_s(kTop, h.col, 12, h.text);
    // The corners close the frame over the blank that ends " Dec. ".
    put_c(kTop, 11, 12 | BOX, kTopLeft);
    put_c(kTop, 67, 12 | BOX, kTopRight);

    for (int col : kColumnLines) fill_v(ENTRY_FIRST_ROW, col, 5 | BOX, ENTRY_ROWS, kVert);
    fill_v(ENTRY_FIRST_ROW, 61, 5 | BOX, 10, kVertSingle);

    fill_h(kBottom, 12, 5 | BOX, 55, kHorz);
    for (int col : kTees) put_c(kBottom, col, 5 | BOX, kBottomTee);
    put_c(kBottom, 11, 5 | BOX, kBottomLeft);
    put_c(kBottom, 67, 5 | BOX, kBottomRight);

    show_entry_count();
}

void draw_empty_page() {
    for (int item = ITEM_DATABASE; item < ITEM_COUNT; ++item) {
        const InputField& f = entry_field(item);
        // Counted as the form handler counts its cells, so that an empty page matches a row it
        // blanks.
        const int cells = int(pic_parse(f.picture, f.type).cells.size());
        fill_r(ENTRY_FIRST_ROW, f.col, 1, ENTRY_ROWS, cells, '_');
    }
}
