// Mouse events through getkey, and the hot spots with their levels.
#include "screen_fixture.h"

#include "platform/mouse_driver.h"

namespace {

// Feeds scripted mouse reports to getkey and checks the press, release and Esc keys they become,
// then checks the hot spots that turn a pointer position into a key. hot_hit compares the position
// in mouse_state with the registered spots and pushes keys, which the next getkey calls return.
// Spots carry the level that was current when they were added. hot_raise starts a higher level,
// hot_drop removes levels, and the level decides whether a press acts at once or waits for the
// release.
struct Mouse : ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with the mouse absent.
        ASSERT_EQ(mouse_init(), 1);
    }
};

// Moves the pointer to a cell without buttons (a report the driver takes).
void point_at(int col, int row) {
    // The report is queued and then taken at once by mdrv_status, so it does not stay behind for a
    // later getkey.
    plat::mem_mouse(col, row, 0);
    int x, y, b;
    plat::mdrv_status(x, y, b);
    // The driver reports pixels, eight to a cell: x = 72 gives 72 / 8 + 1 = column 10. The state
    // is set by hand because getkey is not involved here.
    mouse_state().col = x / 8 + 1;
    mouse_state().row = y / 8 + 1;
}

}  // namespace

TEST_F(Mouse, ALeftClickGivesPressThenRelease) {
    plat::mem_mouse(10, 5, 1);
    plat::mem_mouse(10, 5, 0);
    EXPECT_EQ(getkey(), M_Press);
    EXPECT_EQ(mouse_state().col, 10);
    EXPECT_EQ(mouse_state().row, 5);
    EXPECT_EQ(mouse_state().x, 72);
    EXPECT_EQ(getkey(), M_Release);
}

TEST_F(Mouse, ARightClickGivesEscWhenReleased) {
    plat::mem_mouse(3, 3, 2);
    plat::mem_mouse(3, 3, 0);
    plat::mem_key('q', 0x10);
    // The press of the right button gives no key of its own, so the first key is already the Esc
    // of the release. The 'q' that follows shows there is no M_Release either.
    EXPECT_EQ(getkey(), Esc);
    EXPECT_EQ(getkey(), 'q');
}

TEST_F(Mouse, HoldingTheButtonGivesOnePressPerCell) {
    plat::mem_mouse(5, 5, 1);
    plat::mem_mouse(5, 5, 1);   // held on the same cell: nothing new
    plat::mem_mouse(6, 5, 1);   // moved: a press on the new cell
    plat::mem_mouse(6, 5, 0);
    plat::mem_key('e', 0x12);
    // Four reports give three keys: a press at column 5, a press at column 6 and the release. The
    // 'e' behind them proves that the repeated report left nothing in the stream.
    EXPECT_EQ(getkey(), M_Press);
    EXPECT_EQ(getkey(), M_Press);
    EXPECT_EQ(mouse_state().col, 6);
    EXPECT_EQ(getkey(), M_Release);
    EXPECT_EQ(getkey(), 'e');
}

TEST_F(Mouse, KeysAndClicksKeepTheirOrderWhenTypedOneAfterTheOther) {
    plat::mem_key('a', 0x1E);
    plat::mem_mouse(2, 2, 1);
    plat::mem_mouse(2, 2, 0);
    plat::mem_key('b', 0x30);
    EXPECT_EQ(getkey(), 'a');
    EXPECT_EQ(getkey(), M_Press);
    EXPECT_EQ(getkey(), M_Release);
    EXPECT_EQ(getkey(), 'b');
}

TEST_F(Mouse, PointerMovesWithoutButtonsGiveNoKeys) {
    plat::mem_mouse(4, 4, 0);
    plat::mem_mouse(9, 9, 0);
    plat::mem_key('k', 0x25);
    EXPECT_EQ(getkey(), 'k');
}

TEST_F(Mouse, KeyreadyDoesNotLookAtTheMouse) {
    plat::mem_mouse(2, 2, 1);
    EXPECT_EQ(keyready(), 0);
}

TEST_F(Mouse, TheSameSpotIsRegisteredOnce) {
    EXPECT_EQ(hot_add(24, 2, 24, 8, F1, 0, nullptr), 1);
    EXPECT_EQ(hot_add(24, 2, 24, 8, F1, 0, nullptr), 0);
    // Key and value are not part of the comparison, so a different key on the same rectangle is
    // refused as well. A caller who wants another key there must remove the old spot first.
    EXPECT_EQ(hot_add(24, 2, 24, 8, F2, 5, nullptr), 0) << "same rectangle, level and text";
    EXPECT_EQ(hot_add(24, 2, 24, 8, F1, 0, "INPUT"), 1);
    EXPECT_EQ(hot_add(24, 2, 24, 8, F1, 0, "INPUT"), 0);
    hot_raise();
    EXPECT_EQ(hot_add(24, 2, 24, 8, F1, 0, nullptr), 1) << "another level";
    EXPECT_EQ(mouse_state().spots.size(), 3u);
}

TEST_F(Mouse, AClickOnALowerLevelClosesTheLayersAboveWithEsc) {
    hot_add(24, 2, 24, 8, F3, 0, nullptr);   // level 0: a key bar
    hot_raise();
    hot_raise();
    hot_add(10, 10, 12, 30, 'Y', 4, nullptr);   // level 2: a dialog
    point_at(5, 24);
    int value = 99;
    // The spot is on level 0 and the current level is 2, so 2 - 0 = 2 Esc keys are pushed ahead of
    // F3, one for each layer to close. The value is set as well, from 99 to the spot's 0.
    EXPECT_EQ(hot_hit(&value, M_Release), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(getkey(), Esc);
    EXPECT_EQ(getkey(), Esc);
    EXPECT_EQ(getkey(), F3);
    // The same spot again, before the levels have closed: nothing more.
    EXPECT_EQ(hot_hit(&value, M_Release), 0);
}

TEST_F(Mouse, APressOnASpotOfTheCurrentLevelOnlyReportsItsValue) {
    hot_raise();
    hot_add(10, 10, 10, 20, 'N', 3, nullptr);
    hot_add(11, 10, 11, 20, 'Q', -1, nullptr);
    point_at(15, 10);
    int value = 0;
    EXPECT_EQ(hot_hit(&value, M_Press), 1);
    EXPECT_EQ(value, 3);
    // Press and release of one click both reach hot_hit. The press just reports the value, and the
    // key waits for the release, so a click pushes it once.
    EXPECT_TRUE(key_state().pushed.empty());
    EXPECT_EQ(hot_hit(&value, M_Release), 1);
    EXPECT_EQ(getkey(), 'N');
    // A negative value leaves the caller's variable alone.
    point_at(12, 11);
    value = 42;
    EXPECT_EQ(hot_hit(&value, M_Release), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(getkey(), 'Q');
    // Outside every spot.
    point_at(1, 1);
    EXPECT_EQ(hot_hit(&value, M_Release), 0);
}

TEST_F(Mouse, OfOverlappingSpotsTheLastRegisteredWins) {
    // The order is first row, first column, last row, last column, while point_at takes the column
    // first. The point at column 12, row 6 lies in both rectangles, the one at column 30 in the
    // first alone.
    hot_add(5, 5, 10, 40, 'A', 1, nullptr);
    hot_add(6, 10, 6, 20, 'B', 2, nullptr);
    point_at(12, 6);
    int value = 0;
    EXPECT_EQ(hot_hit(&value, M_Press), 1);
    EXPECT_EQ(value, 2);
    point_at(30, 6);
    EXPECT_EQ(hot_hit(&value, M_Press), 1);
    EXPECT_EQ(value, 1);
}

TEST_F(Mouse, DroppingALevelRemovesItAndEverythingAbove) {
    hot_add(1, 1, 1, 5, 'a', 0, nullptr);
    hot_raise();
    hot_add(2, 1, 2, 5, 'b', 0, nullptr);
    hot_raise();
    hot_add(3, 1, 3, 5, 'c', 0, nullptr);
    // The spots 'a', 'b' and 'c' sit on levels 0, 1 and 2, so dropping level 1 takes 'b' and 'c'
    // and leaves 'a'.
    hot_drop(1);
    ASSERT_EQ(mouse_state().spots.size(), 1u);
    EXPECT_EQ(mouse_state().spots.front().key, 'a');
    hot_drop(5);   // no such level: nothing happens
    EXPECT_EQ(mouse_state().spots.size(), 1u);
    hot_drop(0);
    EXPECT_TRUE(mouse_state().spots.empty());
}

TEST_F(Mouse, RemovingTakesTheFirstMatchOfTheCurrentLevelOnly) {
    hot_add(1, 1, 1, 5, 0, 0, "INPUT");   // level 0
    hot_raise();
    hot_add(2, 1, 2, 5, 0, 0, "INPUT");
    hot_add(3, 1, 3, 5, 0, 0, "INPUT");
    hot_add(4, 1, 4, 5, 0, 0, nullptr);
    // Level 1 is current, so the equal spot in row 1 is passed over. Of the two matches in rows 2
    // and 3 just the earlier one goes.
    hot_remove(0, 0, "INPUT");
    ASSERT_EQ(mouse_state().spots.size(), 3u);
    auto it = mouse_state().spots.begin();
    EXPECT_EQ(it->row, 1);
    EXPECT_EQ((++it)->row, 3);
    hot_remove(0, 0, nullptr);
    EXPECT_EQ(mouse_state().spots.size(), 2u);
    hot_remove(0, 0, "OTHER");
    EXPECT_EQ(mouse_state().spots.size(), 2u);
}

TEST_F(Mouse, TheKeyBarRowIsClearedWithinTheCurrentLevel) {
    hot_add(24, 2, 24, 8, F1, 0, nullptr);
    hot_raise();
    hot_add(24, 2, 24, 8, Enter, 0, nullptr);
    hot_add(24, 10, 24, 18, Esc, 0, nullptr);
    hot_add(10, 2, 10, 8, 'X', 0, nullptr);
    // The F1 spot shares row 24 but belongs to level 0, so it stays. A key bar below can therefore
    // still be clicked after a window above has redrawn its own.
    hot_clear_row(24);
    ASSERT_EQ(mouse_state().spots.size(), 2u);
    EXPECT_EQ(mouse_state().spots.front().key, F1);
    EXPECT_EQ(mouse_state().spots.back().key, 'X');
}

TEST_F(Mouse, ThePointerIsInTheWindowOnlyOverItsContent) {
    // Four rows from row 5 and 20 columns from column 10 cover rows 5 to 8 and columns 10 to 29.
    // Column 30 is the first one outside.
    creat_w(5, 10, 4, 20);   // 0-based row 4, column 9
    point_at(10, 5);
    EXPECT_EQ(mouse_in_w(), 1);
    point_at(29, 8);
    EXPECT_EQ(mouse_in_w(), 1);
    point_at(30, 8);
    EXPECT_EQ(mouse_in_w(), 0);
    point_at(9, 5);
    EXPECT_EQ(mouse_in_w(), 0);
}

TEST_F(Mouse, WaitingForTheReleaseSkipsOtherKeys) {
    plat::mem_key('a', 0x1E);
    plat::mem_mouse(2, 2, 1);
    plat::mem_mouse(2, 2, 0);
    // The typed 'a' and the press come before the release and are discarded, so keys typed ahead
    // are lost in this wait.
    EXPECT_EQ(mouse_wait_up(), M_Release);
}

TEST_F(Mouse, ButtonDownIsNoted) {
    EXPECT_EQ(mouse_down(), 0);
    plat::mem_mouse(2, 2, 2);
    // mouse_down takes the report itself without getkey and notes which button is held, here 2,
    // the right one.
    EXPECT_EQ(mouse_down(), 1);
    EXPECT_TRUE(mouse_state().held);
    EXPECT_EQ(mouse_state().held_button, 2);
}

TEST_F(Mouse, WithoutAMouseEverythingIsANoOp) {
    mouse_off();
    mouse_reset();
    EXPECT_FALSE(mouse_state().present);
    EXPECT_EQ(hot_add(1, 1, 1, 5, 'a', 0, nullptr), 0);
    EXPECT_EQ(hot_hit(nullptr, M_Release), 0);
    EXPECT_EQ(mouse_in_w(), 0);
    EXPECT_EQ(mouse_down(), 0);
    // The wait returns 0 at once, since without a mouse no release could ever end it.
    EXPECT_EQ(mouse_wait_up(), 0);
    plat::mem_mouse(2, 2, 1);   // reports are dropped
    plat::mem_key('k', 0x25);
    EXPECT_EQ(getkey(), 'k');
}
