// The main menu's window and selection loop: nine items at fixed places,
// hot letters, the bar moved by arrows with wrap-around, and the mouse.
#include "dict/main_menu.h"

#include <cctype>

#include "dict/menu_ops.h"
#include "screen/helphook.h"
#include "screen/keybar.h"
#include "screen/screen.h"

namespace {

// Shows a framed list of operations and turns keys and mouse events into an item number. main_menu
// opens the window, lets menu_select run the bar, passes the number to menu_do and closes the
// window afterwards. The order of ITEMS must match MenuChoice, because the array index is the
// choice itself. Hot letters are derived from the texts, so changing a text can change its key.
// menu_select takes down the hot spots that menu_open put up, so a second selection needs
// menu_open again.
const char* const ITEMS[MENU_ITEMS] = {
    "Create the selected .dbf", "Import a .dbf           ", "Reports                 ",
    "Shell to dos            ", "Excise the selected .dbf", "Pack                    ",
    "Zap  - empty the system ", "Display structure       ", "eXit                    ",
};

constexpr int MENU_ROW = 5, MENU_COL = 25, MENU_HEIGHT = 11, MENU_WIDTH = 28;
constexpr int ITEM_COL = 3, ITEM_WIDTH = 24;
constexpr int COLOUR_ITEM = 1, COLOUR_BAR = 2, COLOUR_HOT = 5, COLOUR_FRAME = BOX + 5;
constexpr int HELP_MENU = 25;


// Row 1 holds the top border, so item 0 lands on row 2 and item 8 on row 10, just above the bottom
// border on row 11.
int item_row(int item) { return item + 2; }

// The first capital or digit is the hot one: offset 1 in "eXit", offset 0 in "Pack".
int hot_offset_of(int item) {
    const char* t = ITEMS[item];
    for (int i = 0; t[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (std::isupper(c) || std::isdigit(c)) return i;
    }
    return 0;
}

void draw_item(int item, bool bar) {
    const int row = item_row(item);
    put_s(row, ITEM_COL, bar ? COLOUR_BAR : COLOUR_ITEM, ITEMS[item]);
    const int hot = hot_offset_of(item);
    // Written after the plain text, since it recolours one character already on the row.
    if (!bar) put_c(row, ITEM_COL + hot, COLOUR_HOT, static_cast<unsigned char>(ITEMS[item][hot]));
    if (bar) cursor_w(row, ITEM_COL + hot);
}

void add_spots() {
    int wr = 0, wc = 0;
    window_info(&wr, &wc, nullptr, nullptr);
    // The window's position is added to turn rows and columns inside it into screen positions.
    // Values start at 1, and menu_select subtracts the 1 again.
    for (int i = 0; i < MENU_ITEMS; ++i) {
        const int r = wr + item_row(i), c = wc + ITEM_COL;
        hot_add(r, c, r, c + ITEM_WIDTH - 1, static_cast<KeyCode>(menu_hot_letter(i)), i + 1,
                nullptr);
    }
}

// The item a typed character chooses: by hot letter, else by first
// character; -1 when none.
int item_for_key(KeyCode key) {
    if (key > 127) return -1;
    const int up = std::toupper(key);
    // Hot letters of the whole list are tried first, so "e" picks "Excise" and not "eXit", which
    // merely begins with it.
    for (int i = 0; i < MENU_ITEMS; ++i)
        if (menu_hot_letter(i) == up) return i;
    for (int i = 0; i < MENU_ITEMS; ++i) {
        const int first = static_cast<unsigned char>(ITEMS[i][0]);
        if (first == (std::isprint(key) ? std::tolower(key) : key) || first == up) return i;
    }
    return -1;
}

}  // namespace

MainMenuState& main_menu_state() {
    static MainMenuState s;
    return s;
}

void main_menu_reset() { main_menu_state() = MainMenuState(); }

const char* menu_item_text(int item) { return item >= 0 && item < MENU_ITEMS ? ITEMS[item] : ""; }

char menu_hot_letter(int item) {
    if (item < 0 || item >= MENU_ITEMS) return 0;
    return ITEMS[item][hot_offset_of(item)];
}

void draw_menu_frame() {
    box(1, 1, COLOUR_FRAME, MENU_HEIGHT, MENU_WIDTH);
    keybar({{F1, "Help"}, {Enter, "Select"}, {Esc, "Exit"}});
    for (int i = 0; i < MENU_ITEMS; ++i) draw_item(i, false);
}

void menu_open() {
    open_w(MENU_ROW, MENU_COL, MENU_HEIGHT, MENU_WIDTH, &main_menu_state().tag);
    // The new level must exist before add_spots fills it, and the window must be open because
    // add_spots reads its position.
    hot_raise();
    add_spots();
    draw_menu_frame();
    refresh_w();
}

void menu_close() {
    select_w(&main_menu_state().tag);
    delete_w();
    refresh_w();
}

int menu_select() {
    int current = MENU_CREATE;
    int chosen = MENU_NONE;
    for (bool done = false; !done;) {
        draw_item(current, true);
        const KeyCode k = getkey();
        draw_item(current, false);
        switch (k) {
        case Enter: chosen = current; done = true; break;
        case Esc: done = true; break;
        case Tab: case Left: case Up:
            current = current == 0 ? MENU_ITEMS - 1 : current - 1;
            break;
        case Right: case Down:
            current = current == MENU_ITEMS - 1 ? 0 : current + 1;
            break;
        case F1: call_help(HELP_MENU); break;
        case M_Press: case M_Release: {
            int value = 0;
            // The value is the one add_spots gave: 3 moves the bar to item 2.
            if (hot_hit(&value, k) && value >= 1 && value <= MENU_ITEMS) current = value - 1;
            break;
        }
        default: {
            const int item = item_for_key(k);
            if (item >= 0) {
                current = chosen = item;
                // The loop ends here without another pass, so the bar is drawn now to mark the
                // typed choice.
                draw_item(item, true);
                done = true;
            }
            break;
        }
        }
    }
    refresh_w();
    hot_drop(hot_level());
    hot_lower();
    return chosen;
}

int main_menu() {
    // The entry screen's action bar pushes F6 for "Other": it has done its
    // work once the menu is here.
    std::deque<KeyCode>& pushed = key_state().pushed;
    if (!pushed.empty() && pushed.front() == F6) pushed.pop_front();
    menu_open();
    // The window stays open during the operation, because op_excise draws its progress inside this
    // frame.
    const int result = menu_do(menu_select());
    menu_close();
    return result;
}
