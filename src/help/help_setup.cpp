// "Change setup": the box style, box attribute, display attribute and tab
// setting of the help window, each changed with Space and shown in a
// sample beside it. Only "Save setup" writes them into the help file.
#include "help/help.h"

#include "screen/choice.h"
#include "screen/draw.h"
#include "screen/keybar.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/video.h"

#include <algorithm>

namespace {

// Positions in g_items, used as the selected item and by toggle(); the order of both must match.
enum { STYLE, BATTR, DATTR, TAB };

const ChoiceItem g_items[] = {{3, 3, "Style of box     "}, {4, 3, "Attribute of box "},
                              {7, 3, "Display Attribute"}, {8, 3, "Tab setting      "}, {1, 2, nullptr}};

void samples(const HelpWindow& w) {
    VideoState& v = video_state();
    // The area is cleared first, so that no earlier box remains when the style is 255, which means
    // no box.
    fill_r(2, 22, 1, 4, 8, ' ');
    if (w.box_style != 255) {
        const int saved = v.box_style;
        // box() draws in the style held in the shared video state, so the sample's style is put
        // there for this one call only.
        v.box_style = w.box_style;
        box(2, 22, w.box_attr, 4, 8);
        v.box_style = saved;
    }
    put_c(7, 22, w.disp_attr, '*');
    printf_w(8, 22, 1, "%d", int(w.tab));
}

void toggle(HelpWindow& w, int item) {
    switch (item) {
    // Steps through the styles and starts over after BOX_BLANK. The value 255 also goes to
    // BOX_SINGLE and cannot be reached again with this key.
    case STYLE: w.box_style = int16_t(w.box_style >= BOX_BLANK ? BOX_SINGLE : w.box_style + 1); break;
    // Runs 0 to 15 and back to 0. This attribute also colours the highlighted words of the help
    // text.
    case BATTR: w.box_attr = int16_t((w.box_attr + 1) % 16); break;
    case DATTR: w.disp_attr = int16_t((w.disp_attr + 1) % 16); break;
    // Runs 1 to 8: 7 gives 8, and 8 gives 8 % 8 + 1 = 1.
    case TAB: w.tab = int16_t(w.tab % 8 + 1); break;
    }
}

}  // namespace

// Edits w in place, so Esc leaves the dialog but does not undo anything.
void help_setup(HelpWindow& w) {
    const int saved_style = video_state().box_style;
    creat_w(std::min(w.top + 1, screen_rows() - 10) + 1, std::min(w.left + 4, screen_cols() - 31), 10, 31);
    box_w(BOX_SINGLE, 1);
    hot_raise();
    // Taken after hot_raise(), so that on Esc hot_drop(level) and then hot_lower() undo the two
    // steps in reverse order.
    const int level = hot_level();
    keybar({{Up, ","}, {Down, ""}, {Enter, "Select"}, {' ', "Toggle"}, {Esc, "Exit"}});
    const Window* win = current_w();
    for (int i = 0; g_items[i].text; ++i)
        hot_add(win->row + g_items[i].row, win->col + g_items[i].col, win->row + g_items[i].row,
                win->col + g_items[i].col + 16, 0, i, nullptr);
    const int count = choice_count(g_items);
    int selected = 0;
    bool pressed_on_selected = false;   // a second click on the selected item toggles it
    for (;;) {
        draw_choices(g_items, selected);
        samples(w);
        const KeyCode k = getkey();
        switch (k) {
        case Enter: case Down: selected = (selected + 1) % count; break;
        // Adding count first avoids a negative remainder: from item 0, (0 + 4 - 1) % 4 gives 3,
        // the last one.
        case Up: selected = (selected + count - 1) % count; break;
        case Home: selected = 0; break;
        case End: selected = count - 1; break;
        case ' ': toggle(w, selected); break;
        case M_Press: case M_Release: {
            int value = -1;
            if (hot_hit(&value, k) && value >= 0 && value < count) {
                // The flag is set before selected changes. A first click on another item presses
                // with the flag false and only selects it; the next click finds it selected and
                // toggles on release.
                if (k == M_Press) pressed_on_selected = value == selected;
                else if (value == selected && pressed_on_selected) toggle(w, selected);
                selected = value;
            }
            break;
        }
        case Esc:
            draw_choices(nullptr, 0);
            delete_w();
            hot_drop(level);
            hot_lower();
            video_state().box_style = saved_style;
            return;
        default:
            break;
        }
    }
}
