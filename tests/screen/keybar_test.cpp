// The key bar: names and labels on the last managed row, joined pairs, the
// "^" highlight, the hot spots and clicks from higher hot levels.
#include "form_fixture.h"

#include "screen/keybar.h"

namespace {

using KeyBar = FormsTest;

// Draws key bars on the in-memory screen and checks both sides of each one: the text and colours
// in its row, and the hot spots it registers for the mouse. A call to keybar fills the row and the
// spots, shown refreshes and reads the row back, and a scripted click then travels through getkey
// and hot_hit until the bar's key comes out of getkey. Tests that look at spots call mouse_init
// first, because hot_add registers nothing without a mouse. Screen cells count from 0 while spots
// and clicks count from 1, hence the recurring kBarRow + 1.
constexpr int kBarRow = 23;   // 0-based screen row of the key bar (24 managed rows)

int spots_on_bar() {
    int n = 0;
    for (const HotSpot& h : mouse_state().spots)
        if (h.row == kBarRow + 1) ++n;
    return n;
}

// Gives the first spot with this key, or nullptr if there is none. The pointer leads into the live
// spot list, so read it before anything adds or removes spots.
const HotSpot* spot_for(KeyCode key) {
    for (const HotSpot& h : mouse_state().spots)
        if (h.key == key) return &h;
    return nullptr;
}

TEST_F(KeyBar, NamesLabelsAndColours) {
    mouse_init();
    keybar({{F1, "Help"}, {Enter, "Accept"}, {Esc, "Exit"}});
    EXPECT_EQ(shown(kBarRow, 0, 27), " F1 Help Enter Accept Esc E");
    EXPECT_TRUE(cell_colour(kBarRow, 0, 5));
    EXPECT_TRUE(cell_colour(kBarRow, 1, 2)) << "key names in colour 2";
    EXPECT_TRUE(cell_colour(kBarRow, 2, 2));
    EXPECT_TRUE(cell_colour(kBarRow, 4, 5)) << "labels in colour 5";
    ASSERT_NE(spot_for(F1), nullptr);
    // The name starts in 0-based cell 1, which is column 2 for a spot. "F1 Help" is seven cells,
    // so it ends at 2 + 7 - 1 = 8.
    EXPECT_EQ(spot_for(F1)->col, 2);
    EXPECT_EQ(spot_for(F1)->last_col, 8);   // "F1 Help"
    EXPECT_EQ(spot_for(Enter)->col, 10);
    EXPECT_EQ(spot_for(Enter)->last_col, 21);
    EXPECT_EQ(spot_for(F1)->row, kBarRow + 1);
}

TEST_F(KeyBar, JoinedPairsReadAsOneItemAndOnlyTheLastIsClickable) {
    mouse_init();
    keybar({{Up, ","}, {Down, ","}, {Left, ","}, {Right, "Move"}, {Esc, "Exit"}});
    EXPECT_EQ(shown(kBarRow, 0, 34), " Up,Down,Left,Right Move Esc Exit ");
    EXPECT_EQ(spots_on_bar(), 2);
    const HotSpot* move = spot_for(Right);
    ASSERT_NE(move, nullptr);
    // The text before "Right" is " Up,Down,Left,", 14 cells, so the spot starts at column 15.
    EXPECT_EQ(move->col, 15);        // "Right Move"
    EXPECT_EQ(move->last_col, 24);
    EXPECT_EQ(spot_for(Up), nullptr);
}

TEST_F(KeyBar, CaretHighlightsAndIsNotShown) {
    keybar({{F2, "F2 ^A^dd.  ESCape exits"}});
    EXPECT_EQ(shown(kBarRow, 0, 27), " F2 F2 Add.  ESCape exits  ");
    // Cell 0 is blank, "F2 " fills 1 to 3 and the label starts at 4, which puts the A in cell 7.
    // The second caret ends the highlight.
    EXPECT_TRUE(cell_colour(kBarRow, 7, 2)) << "the highlighted A";
    EXPECT_TRUE(cell_colour(kBarRow, 8, 5));
}

TEST_F(KeyBar, KeysBelow257MakeNoSpot) {
    mouse_init();
    keybar({{' ', "Toggle"}, {Esc, "Exit"}});
    EXPECT_EQ(shown(kBarRow, 0, 18), " Space Toggle Esc ");
    EXPECT_EQ(spots_on_bar(), 1);
}

TEST_F(KeyBar, ALongLabelIsCutBeforeTheLastColumn) {
    std::string label(200, 'x');
    keybar({{F1, label.c_str()}, {F2, "never"}});
    // Four cells of " F1 " and 75 of the label make 79, and the 80th stays blank. The F2 pair
    // finds no room.
    EXPECT_EQ(shown(kBarRow, 0, 80), " F1 " + std::string(75, 'x') + " ");
}

TEST_F(KeyBar, RedrawingReusesTheChildAndReplacesItsSpots) {
    mouse_init();
    creat_w(3, 3, 10, 40);
    keybar({{F1, "Help"}, {F2, "Add"}, {Esc, "Exit"}});
    keybar({{F3, "Chg"}});
    EXPECT_EQ(children(current_w()), 1);
    EXPECT_EQ(spots_on_bar(), 1);
    EXPECT_NE(spot_for(F3), nullptr);
    EXPECT_EQ(shown(kBarRow, 0, 12), " F3 Chg     ");
    // The key bar goes with its window.
    delete_w();
    EXPECT_EQ(shown(kBarRow, 0, 12), std::string(12, ' '));
}

TEST_F(KeyBar, ArrayFormEndsAtKeyZero) {
    const KeyLabel pairs[] = {{F1, "Help"}, {0, nullptr}, {F2, "Add"}};
    keybar(pairs);
    EXPECT_EQ(shown(kBarRow, 0, 12), " F1 Help    ");
}

TEST_F(KeyBar, AClickOnALowerLevelPushesOneEscPerLevelThenTheKey) {
    mouse_init();
    keybar({{F1, "Help"}, {F2, "Add"}});
    hot_raise();
    hot_raise();
    // "F2 Add" covers columns 10 to 15.
    click(12, kBarRow + 1);   // on "F2 Add"
    ASSERT_EQ(getkey(), M_Press);
    int value = 7;
    // The spot lies two levels down, so the press already acts. The pushed keys overtake the
    // release still waiting in the script.
    EXPECT_EQ(hot_hit(&value, M_Press), 1);
    EXPECT_EQ(getkey(), Esc);
    EXPECT_EQ(getkey(), Esc);
    EXPECT_EQ(getkey(), F2);
    ASSERT_EQ(getkey(), M_Release);
    EXPECT_EQ(hot_hit(&value, M_Release), 0) << "the same spot again from below: nothing more";
}

TEST_F(KeyBar, AClickOfTheCurrentLevelPushesTheKeyAndLeavesTheValue) {
    mouse_init();
    keybar({{F1, "Help"}, {F2, "Add"}});
    click(12, kBarRow + 1);
    ASSERT_EQ(getkey(), M_Press);
    ASSERT_EQ(getkey(), M_Release);
    int value = 7;
    // On the current level the key is pushed at the release, so the press needs no hot_hit call
    // here.
    EXPECT_EQ(hot_hit(&value, M_Release), 1);
    EXPECT_EQ(value, 7) << "a key-bar click does not change the caller's selection";
    EXPECT_EQ(getkey(), F2);
}

}  // namespace

namespace {

using KeyBarBelow = FormsTest;

TEST_F(KeyBarBelow, AWindowCopiedAndDeletedTakesItsKeyBarAlong) {
    // A pop-up with its own key bar, written on two rows (so it is copied)
    // and deleted before the screen is refreshed: the key bar of the window
    // below shows again, not the pop-up's.
    keybar({{F1, "Help"}, {Esc, "Exit"}});
    refresh_w();
    static WinTag tag;
    open_w(8, 30, 5, 20, &tag);
    keybar({{Enter, "Accept"}});
    put_s(2, 2, 1, "one");
    refresh_w();
    EXPECT_EQ(shown(kBarRow, 0, 14), " Enter Accept ");
    put_s(2, 2, 5, "one");
    put_s(3, 2, 5, "two");
    delete_w();
    keybar({{F1, "Help"}, {Esc, "Exit"}});
    refresh_w();
    EXPECT_EQ(shown(kBarRow, 0, 17), " F1 Help Esc Exit");
}

}  // namespace
