// The main menu: the "Other" choice of the entry screen. A framed list of
// nine operations on the dictionary as a whole or on the selected database.
// Its result tells the entry screen whether to go on (0) or to end the pass
// (non-zero), so that the dictionary is closed and opened again.
#pragma once

// Items of the menu, in order.
enum MenuChoice : int {
    MENU_NONE = -1,
    MENU_CREATE = 0,
    MENU_IMPORT,
    MENU_REPORTS,
    MENU_SHELL,
    MENU_EXCISE,
    MENU_PACK,
    MENU_ZAP,
    MENU_DISPLAY,
    MENU_EXIT,
    MENU_ITEMS
};

#include "screen/window.h"

// The menu's window keeps its place between uses through its owner tag.
struct MainMenuState {
    WinTag tag;
};
MainMenuState& main_menu_state();
void main_menu_reset();

// The text of an item (24 characters) and its hot letter.
const char* menu_item_text(int item);
char menu_hot_letter(int item);

// Opens the menu's window (row 5, column 25, 11 by 28, with its hot spots)
// and draws the frame, key bar and items; menu_close removes it again.
void menu_open();
void menu_close();
// Draws the frame, the key bar and the items into the current window.
void draw_menu_frame();
// The selection loop in the open menu; returns the chosen item or
// MENU_NONE for Esc. The hot spots are gone when it returns.
int menu_select();

// Carries out a choice; returns the menu's result for the entry screen.
int menu_do(int choice);

// The whole menu: open, select, carry out the choice, close.
int main_menu();
