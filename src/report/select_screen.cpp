// The selection screen: title, items, key bar, and the loop that runs the
// chosen action.
#include "report/select_screen.h"

#include "report/report_compare.h"
#include "report/report_xref.h"

#include "screen/draw.h"
#include "screen/field.h"
#include "screen/keybar.h"

namespace {

// Help message of the selection screen.
constexpr int kHelpSelect = 8;

const KeyCode kExits[] = {F4, F2, F3, F5, F6, F7, F8, F9, Esc, 0};

// The function keys of the items, in item order.
const KeyCode kItemKeys[] = {F4, F2, F3, F5, F6, F7, Esc, F8, F9};

void draw_title() {
    printf_w(23, 9, 1, "%s%s", "Version 1.00  ", "Feb 19 1992");
    put_s(3, 14, 5, "KOR_LST - database structure and comparison reports");
    fill_h(3, 78, 5, 3, ' ');
}

// With F8 "Cmp" and F9 "Ref" the bar would run past the 80th column;
// "Enter Accept" gives way, since Enter (and a click) still runs the
// highlighted item.
void show_keybar() {
    keybar({{F1, "Help"}, {F4, "Align"}, {F2, "Print"}, {F3, "Range"}, {F5, "Key"}, {F6, "Dev"},
            {F7, "Prt"}, {F8, "Cmp"}, {F9, "Ref"}, {Esc, "Exit"}});
}

}  // namespace

const ChoiceItem select_items[] = {
    {15, 30, "Check paper alignment"},
    {17, 32, "Print the report"},
    {7, 32, "Range selections"},
    {9, 30, "Select alternate key"},
    {11, 33, "select Device"},
    {13, 33, "seLect printer"},
    {21, 38, "eXit"},
    {19, 29, "cOmpare with the tables"},
    {20, 30, "Field cross-reference"},
    {1, 2, nullptr},
};

int select_key_item(KeyCode key) {
    for (int i = 0; i < int(sizeof kItemKeys / sizeof kItemKeys[0]); ++i)
        if (kItemKeys[i] == key) return i;
    return SEL_LEAVE;
}

void select_screen() {
    draw_title();
    int current = SEL_ALIGN;
    for (;;) {
        show_keybar();
        int item = run_actions(select_items, current, kHelpSelect, kExits);
        if (item < 0) item = select_key_item(last_key());
        else current = item;
        switch (item) {
        case SEL_ALIGN: act_align(); break;
        case SEL_PRINT: act_print(); break;
        case SEL_RANGE: act_ranges(); break;
        case SEL_KEY: act_key(); break;
        case SEL_DEVICE: act_device(); break;
        case SEL_PRINTER: act_printer(); break;
        case SEL_COMPARE: act_compare(); break;
        case SEL_XREF: act_xref(); break;
        default: return;
        }
    }
}
