// Choice items on the screen: drawing with its cache, the modal choice with
// its own key bar and hot level, the action bar and its showing and hiding.
#include "screen/choice.h"

#include "screen/draw.h"
#include "screen/field.h"
#include "screen/helphook.h"
#include "screen/keybar.h"
#include "screen/mouse.h"
#include "screen/video.h"

#include <cstring>

namespace {

// Needs a non-null array: choice_count answers 0 for null, and the index would then be applied to
// a null pointer.
const ChoiceItem& terminator(const ChoiceItem* items) { return items[choice_count(items)]; }

// The text is written first and its hot letter over it in the hot colour. For "select Device" at
// column 33 the offset is 7, so the D at column 40 is recoloured. An empty text has no letter, and
// without the test its NUL would be drawn as a character.
void draw_item(const ChoiceItem& item, int colour) {
    const char* shown = choice_text(item);
    put_s(item.row, item.col, colour, shown);
    if (*shown) {
        const int off = hot_offset(shown);
        put_c(item.row, item.col + off, choice_state().hot_colour, static_cast<unsigned char>(shown[off]));
    }
}

// The flag holds for this one drawing only; left set, every later selection would appear in the
// hot colour.
void draw_chosen(const ChoiceItem* items, int selected) {
    choice_state().chosen = true;
    draw_choices(items, selected);
    choice_state().chosen = false;
}

// The hot spots of the items over their shown texts: key the hot letter,
// value the index.
void add_item_spots(const ChoiceItem* items) {
    int wr = 0, wc = 0, ww = 0, wh = 0;
    window_info(&wr, &wc, &ww, &wh);
    for (int i = 0; items[i].text; ++i) {
        const char* shown = choice_text(items[i]);
        const int len = int(std::strlen(shown));
        if (len == 0) continue;
        // Item positions are relative to the window, so its position is added for the spot. The
        // end column is inclusive: four characters from c cover c to c + 3.
        const int r = wr + items[i].row, c = wc + items[i].col;
        hot_add(r, c, r, c + len - 1, KeyCode(static_cast<unsigned char>(hot_letter(shown))), i, nullptr);
    }
}

// Finds the spots by the same letter and index that add_item_spots gave them, so the texts must
// not change between the two calls.
void remove_item_spots(const ChoiceItem* items) {
    for (int i = 0; items[i].text; ++i) {
        const char* shown = choice_text(items[i]);
        if (*shown) hot_remove(KeyCode(static_cast<unsigned char>(hot_letter(shown))), i, nullptr);
    }
}

// The item a typed key chooses: the selected one when the key is its hot
// letter (so that a click, which pushes the letter of the clicked item,
// chooses that item), else the first in array order; -1 when none.
int hot_item(const ChoiceItem* items, int selected, KeyCode key) {
    // hot_letter answers in upper case, so a typed lower-case letter is raised to match. Codes
    // above 255 cannot equal a letter, which is a single byte.
    if (key >= 'a' && key <= 'z') key = KeyCode(key - 'a' + 'A');
    if (key > 255) return -1;
    const int n = choice_count(items);
    if (selected >= 0 && selected < n && *choice_text(items[selected]) &&
        KeyCode(static_cast<unsigned char>(hot_letter(choice_text(items[selected])))) == key)
        return selected;
    for (int i = 0; i < n; ++i) {
        const char* shown = choice_text(items[i]);
        if (*shown && KeyCode(static_cast<unsigned char>(hot_letter(shown))) == key) return i;
    }
    return -1;
}

// selected must be a valid index; both callers of choice_wrap pass on a wrapped one.
bool tilde_item(const ChoiceItem* items, int selected) {
    const char* t = items[selected].text;
    return t && t[0] == '~';
}

// A click: over the window it moves the selection to the clicked item;
// elsewhere hot_hit may push the keys of other spots (Esc for each level
// in between, then the spot's key).
void click(const ChoiceItem* items, int& selected, KeyCode k) {
    int v = selected;
    // Asked before hot_hit. The value is taken only for a click inside the window and within the
    // item range, so a spot belonging to something else cannot become the selection.
    const bool inside = mouse_in_w();
    if (hot_hit(&v, k) && inside && v >= 0 && v < choice_count(items)) selected = v;
}

// The list ends at 0, so key 0 never matches; a null list matches nothing.
bool in_list(const KeyCode* keys, KeyCode k) {
    for (const KeyCode* p = keys; p && *p; ++p)
        if (*p == k) return true;
    return false;
}

}  // namespace

ChoiceState& choice_state() {
    static ChoiceState s;
    return s;
}
void choice_reset() { choice_state() = ChoiceState{}; }

void draw_choices(const ChoiceItem* items, int selected) {
    if (!items) {
        // Forgetting the array makes the next drawing a full one, even for the same array in the
        // same window.
        choice_state().items = nullptr;
        choice_state().selected = -1;
        return;
    }
    const int n = choice_count(items);
    if (n == 0) return;
    const ChoiceItem& end = terminator(items);
    const int normal = end.row, chosen_colour = end.col;
    selected = choice_wrap(items, selected);
    // The cache compares the array's address, not its contents: texts changed in place are not
    // redrawn in full until the cache is dropped with a null array or the window is new. Otherwise
    // just the old selection goes back to the normal colour before the new one is drawn.
    if (items != choice_state().items || w_is_new()) {
        for (int i = 0; i < n; ++i) draw_item(items[i], normal);
    } else if (choice_state().selected >= 0 && choice_state().selected < n) {
        draw_item(items[choice_state().selected], normal);
    }
    const ChoiceItem& it = items[selected];
    draw_item(it, choice_state().chosen ? choice_state().hot_colour : chosen_colour);
    cursor_w(it.row, it.col + hot_offset(choice_text(it)));
    choice_state().items = items;
    choice_state().selected = selected;
}

// Raises a hot level of its own before adding any spot, then loops on keys until an item is chosen
// or the choice is left. The caller reads last_key to learn how it ended.
int run_choices(const ChoiceItem* items, int selected, int help) {
    if (choice_count(items) == 0) return -1;
    hot_raise();
    const int level = hot_level();
    add_item_spots(items);
    set_last_key(0);
    selected = choice_wrap(items, selected);
    draw_choices(items, selected);
    if (help >= 0 && help_hook()) keybar({{F1, "Help"}, {Enter, "Accept"}, {Esc, "Exit"}});
    else keybar({{Enter, "Accept"}, {Esc, "Exit"}});

    // Undoes hot_raise, so each return from the loop has to pass through here; a new exit that
    // skips it would leave the level raised.
    auto leave = [level](KeyCode key) {
        set_last_key(key);
        hot_drop(level);
        hot_lower();
    };
    for (;;) {
        KeyCode k = getkey();
        // Tested before the switch, so a character that is some item's hot letter chooses that
        // item rather than acting as a command. It is reported as Enter, and callers need not tell
        // the two apart.
        const int hot = hot_item(items, selected, k);
        if (hot >= 0) {
            draw_chosen(items, hot);
            leave(Enter);
            return hot;
        }
        // Space accepts an item marked with "~" and otherwise just moves on like Right.
        if (k == ' ') k = tilde_item(items, selected) ? Enter : Right;
        switch (k) {
        case Left: case Right: case Up: case Down:
            // choice_move may answer -1 or the item count; the wrap turns these into the last and
            // the first item.
            selected = choice_wrap(items, choice_move(items, selected, k));
            draw_choices(items, selected);
            break;
        case '?': case F1:
            call_help(help);
            break;
        case Tab: case Esc:
            leave(k);
            return -1;
        case M_Press: case M_Release:
            click(items, selected, k);
            // The selection has to move to the clicked item at once: the letter pushed by the
            // click comes back through getkey, and hot_item prefers the selected item among those
            // sharing a letter.
            draw_choices(items, selected);
            break;
        case Enter: case M_Esc:
            draw_chosen(items, selected);
            leave(k);
            return selected;
        default:
            break;
        }
    }
}

// Works on the caller's hot level, so it takes its spots away one by one on every return instead
// of dropping a level. Hot letters are tested first, then the exit list, then the movement keys; a
// -1 leaves the key in last_key, from which the caller decides what to run.
int run_actions(const ChoiceItem* items, int selected, int help, const KeyCode* exits) {
    if (choice_count(items) == 0) return -1;
    selected = choice_wrap(items, selected);
    for (;;) {
        add_item_spots(items);  // again on every pass; hot_add refuses duplicates
        draw_choices(items, selected);
        KeyCode k = getkey();
        const int hot = hot_item(items, selected, k);
        if (hot >= 0) {
            draw_chosen(items, hot);
            remove_item_spots(items);
            set_last_key(Enter);
            return hot;
        }
        if (in_list(exits, k)) {
            set_last_key(k);
            remove_item_spots(items);
            return -1;
        }
        // Here "~" has no effect: Space moves on for every item.
        if (k == ' ') k = Right;
        switch (k) {
        case Left: case Right: case Up: case Down:
            selected = choice_wrap(items, choice_move(items, selected, k));
            break;
        case '?': case F1:
            call_help(help);
            break;
        case Tab: case Esc:
            set_last_key(k);
            remove_item_spots(items);
            return -1;
        case M_Press: case M_Release:
            // The bottom screen row is the key bar, so a click there must not touch the selection;
            // v only receives a value that is not used.
            if (mouse_state().row == screen_rows()) {
                int v = -1;
                hot_hit(&v, k);  // a key-bar key
            } else {
                click(items, selected, k);
            }
            break;
        case Enter: case M_Esc:
            draw_chosen(items, selected);
            set_last_key(k);
            remove_item_spots(items);
            return selected;
        default:
            break;
        }
    }
}

void show_actions(const ChoiceItem* items, int first, int last, bool on, int selected,
                  const WinTag* const* tags) {
    for (int i = first; i <= last; ++i) {
        // Windows without a tag, or which select_w cannot select, are passed over. The last one
        // selected stays current after the call.
        if (!tags || !tags[i] || !select_w(tags[i])) continue;
        if (on) {
            draw_choices(items, selected);
            continue;
        }
        for (int j = 0; items && items[j].text; ++j)
            fill_h(items[j].row, items[j].col, 1, int(std::strlen(choice_text(items[j]))), ' ');
        // The items are gone from the screen, so the cache must go too; otherwise a later showing
        // could redraw the selection alone.
        draw_choices(nullptr, 0);
    }
}
