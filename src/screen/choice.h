// Choice items: words placed in a window, one of them selected, chosen by
// arrow keys that move geometrically between them, by a hot letter, by Enter
// or by the mouse. They serve the Yes/No buttons, pop-up menus, pick lists
// and action bars.
#pragma once

#include "screen/keys.h"
#include "screen/window.h"

// An item at a row and column of the current window (1-based). An array of
// items ends with an item whose text is null; that terminator's row holds
// the normal colour index and its column the selected colour index. A text
// beginning with "~" marks an item that Space chooses; the "~" is not shown.
struct ChoiceItem {
    int row = 0, col = 0;
    const char* text = nullptr;
};

// The shown text of an item (without its "~").
const char* choice_text(const ChoiceItem& item);
// Offset of the hot letter in the shown text: after leading blanks, the
// first upper-case letter, digit or "!"; without one, the first non-blank
// character. The hot letter itself, in upper case.
int hot_offset(const char* shown);
char hot_letter(const char* shown);
// Number of items before the terminator.
int choice_count(const ChoiceItem* items);
// An index brought into range: below 0 the last item, beyond the last 0.
int choice_wrap(const ChoiceItem* items, int selected);

// The index reached from the selected item with Left, Right, Up or Down;
// may lie one outside the range (draw_choices wraps it).
int choice_move(const ChoiceItem* items, int selected, KeyCode key);

// The drawing state kept between calls, so that drawing the same array into
// a window already shown redraws only the previous and the new selection.
struct ChoiceState {
    const ChoiceItem* items = nullptr;   // drawn last
    int selected = -1;                   // drawn as selected last
    int hot_colour = 5;
    bool chosen = false;                 // the selection is drawn in the hot colour
};
ChoiceState& choice_state();
void choice_reset();

// Draws the array with the selected item; a null array forgets the cache.
void draw_choices(const ChoiceItem* items, int selected);
// Modal choice; returns the chosen index or -1 (Esc, Tab). help -1: none.
int run_choices(const ChoiceItem* items, int selected, int help);
// Choice as an action bar: no key bar or hot level of its own; a key of the
// exit list (ended by 0, may be null) returns -1 with the last key set.
int run_actions(const ChoiceItem* items, int selected, int help, const KeyCode* exits);
// For each window tag from first to last of the tag array: makes that
// window current and draws the items (on) or blanks them.
void show_actions(const ChoiceItem* items, int first, int last, bool on, int selected,
                  const WinTag* const* tags);
