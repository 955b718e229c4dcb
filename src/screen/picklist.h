// Pick lists: one string chosen out of a list in a framed pop-up window with
// a title on its top border, laid out in columns of ten; and the question of
// the type of match (partial or exact key match) a following key search
// uses.
#pragma once

#include "screen/choice.h"
#include "screen/window.h"

#include <string>
#include <vector>

struct PickState {
    std::vector<std::string> shown;   // the strings as shown (cut to 10 from 21 items on)
    std::vector<ChoiceItem> items;    // the working item array, built anew for each list
    int match = 0;                    // the type of match chosen last: 0 partial, 1 exact
    WinTag pick_tag, match_tag;       // owner tags of the two windows
};
PickState& pick_state();
void pick_reset();

// The layout of a list: items in the working array, columns, the width of
// an item column, and the window's width and height. Strings longer than 10
// characters are shown cut to 10 when there are 21 items or more (the
// caller's strings are not changed). Only as many columns as fit a screen
// of screen_cols columns are laid out. From 21 items on, columns are 10
// wide.
struct PickLayout {
    int count = 0;        // items laid out
    int columns = 0;
    int item_width = 0;
    int width = 0, height = 0;
    std::string title;    // the title as shown (cut to the screen)
};
PickLayout pick_layout(const char* const* list, int count, const char* title, int screen_cols);

// Returns the chosen index + 1, or current + 1 when the user cancels
// (current: the present choice, -1 none). When match is not null and
// *match is not negative, a choice is followed by match_type at row 10,
// column 30. A list of one string shows no window.
int pick_list(const char* const* list, int count, const char* title, int current, int* match);

// Asks the type of match in a window at row, col; returns 1 with 0 or 1
// stored in *match, or 0 on cancel (*match unchanged, the remembered
// choice back to partial).
int match_type(int row, int col, int* match);
