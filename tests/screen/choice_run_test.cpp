// Choice menus on the screen: drawing and its cache, run_choices with keys,
// hot letters and the mouse, run_actions with exit keys, show_actions.
#include "form_fixture.h"

#include "screen/keybar.h"

#include <cstring>

namespace {

using Choices = FormsTest;

// A menu window at screen row 5, column 20 (1-based): content cell (r, c)
// is screen cell (r + 3, c + 18), 0-based.
void menu_window() { creat_w(5, 20, 6, 20); }
// Derived from the corner in menu_window: 5 - 1 rows down plus r - 1 gives r + 3, and 20 - 1 plus
// c - 1 gives c + 18. Moving that window means changing both offsets.
int srow(int r) { return r + 3; }
int scol(int c) { return c + 18; }

// The entry with a null text ends the list. The hot letters O, X and S are all different, so a
// letter key picks exactly one item.
ChoiceItem g_menu[] = {{2, 2, "Open"}, {3, 2, "eXit"}, {4, 2, "Save"}, {1, 2, nullptr}};

TEST_F(Choices, DrawShowsSelectionAndHotLetters) {
    menu_window();
    draw_choices(g_menu, 1);
    EXPECT_EQ(shown(srow(3), scol(2), 4), "eXit");
    EXPECT_TRUE(cell_colour(srow(2), scol(3), 1)) << "normal colour";
    EXPECT_TRUE(cell_colour(srow(2), scol(2), 5)) << "hot letter of an unselected item";
    EXPECT_TRUE(cell_colour(srow(3), scol(2), 2)) << "selected colour";
    EXPECT_TRUE(cell_colour(srow(3), scol(3), 5)) << "hot letter X";
    EXPECT_EQ(plat::mem_state().cur_row, srow(3));
    EXPECT_EQ(plat::mem_state().cur_col, scol(3)) << "the cursor rests on the hot letter";
}

TEST_F(Choices, MinusOneSelectsTheLastItem) {
    menu_window();
    // -1 counts back from the end, so with three items it becomes index 2, the same wrap that
    // choice_wrap makes.
    draw_choices(g_menu, -1);
    EXPECT_EQ(choice_state().selected, 2);
    refresh_w();
    EXPECT_TRUE(cell_colour(srow(4), scol(3), 2));
}

TEST_F(Choices, RedrawingTheSameArrayTouchesOnlyTwoItems) {
    menu_window();
    draw_choices(g_menu, 0);
    refresh_w();
    // Dropping the count here leaves out the first full drawing, so written() reports the second
    // call alone.
    clear_written();
    draw_choices(g_menu, 2);
    refresh_w();
    EXPECT_TRUE(cell_colour(srow(2), scol(3), 1));
    EXPECT_TRUE(cell_colour(srow(4), scol(3), 2));
    // "Open" back to normal (3 cells change colour; the hot letter keeps
    // its colour) and "Save" selected (3 cells).
    EXPECT_EQ(written(), 6);
    EXPECT_EQ(choice_state().items, g_menu);
}

TEST_F(Choices, ArrowsMoveEnterChooses) {
    menu_window();
    keys({Down, Down, Down, Up, Enter});   // 1, 2, 0 (wrapped), 2
    EXPECT_EQ(run_choices(g_menu, 0, -1), 2);
    EXPECT_EQ(last_key(), Enter);
    EXPECT_EQ(hot_level(), 0) << "the level is dropped again";
}

TEST_F(Choices, ALowerCaseHotLetterChoosesAtOnce) {
    menu_window();
    keys({'x'});
    // The lower-case x matches the X of "eXit". Enter is reported as the last key although none
    // was typed, so callers need not treat letters as a separate case.
    EXPECT_EQ(run_choices(g_menu, 0, -1), 1);
    EXPECT_EQ(last_key(), Enter);
    refresh_w();
    EXPECT_TRUE(cell_colour(srow(3), scol(2), 5)) << "drawn as chosen";
}

TEST_F(Choices, TabCancelsLikeEsc) {
    menu_window();
    keys({Down, Tab});
    // Down had already moved to item 1, yet a cancel gives -1 and not the selection. last_key()
    // tells Tab and Esc apart.
    EXPECT_EQ(run_choices(g_menu, 0, -1), -1);
    EXPECT_EQ(last_key(), Tab);
    keys({Esc});
    EXPECT_EQ(run_choices(g_menu, 0, -1), -1);
    EXPECT_EQ(last_key(), Esc);
}

TEST_F(Choices, SpaceChoosesATildeItemAndMovesOtherwise) {
    ChoiceItem items[] = {{2, 2, "One"}, {2, 8, "~Two"}, {2, 14, "Three"}, {1, 2, nullptr}};
    menu_window();
    // The first Space finds "One" without a ~ and moves on to item 1. The second finds "~Two" and
    // chooses it.
    keys({' ', ' '});
    EXPECT_EQ(run_choices(items, 0, -1), 1);
    EXPECT_EQ(shown(srow(2), scol(8), 4), "Two ") << "the ~ is not shown";
}

TEST_F(Choices, TheKeyBarNamesHelpOnlyWithAHook) {
    menu_window();
    keys({Esc});
    run_choices(g_menu, 0, 5);
    // Help number 5 alone is not enough: without a hook the bar leaves F1 out.
    EXPECT_EQ(shown(23, 0, 22), " Enter Accept Esc Exit");
    static int asked = -1;
    set_help_hook([](int n) { asked = n; });
    keys({'?', F1, Esc});
    run_choices(g_menu, 0, 5);
    EXPECT_EQ(shown(23, 0, 30), " F1 Help Enter Accept Esc Exit");
    EXPECT_EQ(asked, 5);
    // Back to -1, or the 5 from the run before would hide whether the hook was called again. The
    // hook itself is still set.
    asked = -1;
    keys({'?', Esc});
    run_choices(g_menu, 0, -1);
    EXPECT_EQ(asked, -1) << "no help number, no help";
}

TEST_F(Choices, AClickChoosesTheClickedItem) {
    mouse_init();
    // "Apple" and "Apricot" both have the hot letter A. A click handled as that letter could end
    // on item 0, so the expected 1 shows that the position decides. Starting on item 2 keeps the
    // start apart from both.
    ChoiceItem items[] = {{2, 2, "Apple"}, {3, 2, "Apricot"}, {4, 2, "Banana"}, {1, 2, nullptr}};
    menu_window();
    // Mouse positions are 1-based with the column first, hence the + 1 on each 0-based screen
    // value.
    click(scol(4) + 1, srow(3) + 1);   // over "Apricot", which shares its hot letter
    EXPECT_EQ(run_choices(items, 2, -1), 1);
    EXPECT_TRUE(script_done());
}

TEST_F(Choices, APressMovesTheSelection) {
    mouse_init();
    menu_window();
    press(scol(2) + 1, srow(4) + 1);
    keys({Enter});
    EXPECT_EQ(run_choices(g_menu, 0, -1), 2);
}

TEST_F(Choices, AClickOnALowerKeyBarCancelsThenPushesItsKey) {
    mouse_init();
    keybar({{F1, "Help"}, {F2, "Add"}, {PgDn, "Next"}});   // the screen's, level 0
    menu_window();
    // "PgDn Next" spans columns 17..25; the menu's own key bar ends at 22.
    click(24, 24);
    EXPECT_EQ(run_choices(g_menu, 0, -1), -1);
    EXPECT_EQ(last_key(), Esc);
    // The click leaves two keys behind in this order: the PgDn of the bar below, then the release
    // of the button.
    EXPECT_EQ(getkey(), PgDn);
    EXPECT_EQ(getkey(), M_Release);
}

TEST_F(Choices, ActionsEndOnExitKeysAndRemoveTheirSpots) {
    mouse_init();
    ChoiceItem bar[] = {{1, 2, "Add"}, {1, 7, "Change"}, {1, 15, "Delete"}, {1, 2, nullptr}};
    menu_window();
    // The list ends with 0. Down is in it, so below it ends the run with -1 instead of moving the
    // selection.
    const KeyCode exits[] = {F2, Down, 0};
    keys({Right, Down});
    EXPECT_EQ(run_actions(bar, 0, 7, exits), -1);
    EXPECT_EQ(last_key(), Down);
    EXPECT_EQ(mouse_state().spots.size(), 0u);
    keys({' ', ' ', Enter});   // Space moves right
    EXPECT_EQ(run_actions(bar, 0, 7, exits), 2);
    EXPECT_EQ(last_key(), Enter);
    keys({'c'});
    EXPECT_EQ(run_actions(bar, 0, 7, exits), 1);
    // Tab is not among the exit keys and still ends the run.
    keys({Tab});
    EXPECT_EQ(run_actions(bar, 0, 7, exits), -1);
    EXPECT_EQ(last_key(), Tab);
    EXPECT_EQ(hot_level(), 0);
}

TEST_F(Choices, ActionsPassKeyBarClicksOn) {
    mouse_init();
    ChoiceItem bar[] = {{1, 2, "Add"}, {1, 7, "Change"}, {1, 2, nullptr}};
    keybar({{F1, "Help"}, {F6, "Other"}});
    const KeyCode exits[] = {F6, 0};
    // " F1 Help F6 Other" puts "F6 Other" in columns 10 to 17, so column 12 hits it. Here the
    // click comes back as F6 itself, not as the Esc that run_choices reports.
    click(12, 24);   // "F6 Other"
    EXPECT_EQ(run_actions(bar, 0, 7, exits), -1);
    EXPECT_EQ(last_key(), F6);
}

TEST_F(Choices, ShowActionsDrawsAndBlanksInEachWindow) {
    static WinTag a, b;
    ChoiceItem bar[] = {{1, 2, "Add"}, {1, 7, "Change"}, {1, 2, nullptr}};
    open_w(3, 1, 3, 30, &a);
    open_w(10, 1, 3, 30, &b);
    const WinTag* tags[] = {&a, &b};
    // The numbers after the array are the first and last index into tags: 0 to 1 draws in both
    // windows, and 1 to 1 with false below blanks only the second.
    show_actions(bar, 0, 1, true, 1, tags);
    EXPECT_EQ(shown(2, 1, 12), "Add  Change ");
    EXPECT_EQ(shown(9, 1, 12), "Add  Change ");
    show_actions(bar, 1, 1, false, 1, tags);
    EXPECT_EQ(shown(9, 1, 12), std::string(12, ' '));
    EXPECT_EQ(shown(2, 1, 12), "Add  Change ");
    EXPECT_EQ(choice_state().items, nullptr) << "the cache is forgotten";
}

}  // namespace
