// The window manager on the in-memory screen.
#include "screen_fixture.h"

#include "util/beep.h"

namespace {

using Windows = ScreenTest;

// Physical attribute of a colour index in the active table.
uint8_t phys(int index) { return video_state().active[index]; }

}  // namespace

TEST_F(Windows, TheRootCoversTheManagedScreenAndTheLastLineStaysFree) {
    // The fixture passes 25 lines to init_w, which holds one back: windows may use screen rows 0
    // to 23, and row 24 stays outside every fill.
    EXPECT_EQ(screen_rows(), 24);
    EXPECT_EQ(screen_cols(), 80);
    const Window* root = win_state().root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->height, 24);
    EXPECT_EQ(root->width, 80);
    EXPECT_EQ(root->options & W_OPT_SHADOW, 0) << "a full-screen window casts no shadow";
    fill_w(1, 'x');
    refresh_w();
    EXPECT_EQ(text(23, 0, 80), std::string(80, 'x'));
    EXPECT_EQ(text(24, 0, 80), std::string(80, ' '));
    EXPECT_EQ(attr(24, 0), 0x07);
    EXPECT_EQ(attr(0, 0), phys(1));
}

TEST_F(Windows, ASmallerWindowCastsAShadowRightAndBelow) {
    // Window coordinates are 1-based, so (7, 30) is screen cell (6, 29), one column right of the
    // new window's last column, 28. It has to be written before creat_w, which makes the new
    // window the current one.
    put_c(7, 30, 1, 'S');   // root cell that the right-hand shadow falls on
    creat_w(5, 10, 4, 20);  // rows 4..7, columns 9..28 (0-based)
    refresh_w();
    // Right edge: column 29 on rows 5..7 (from the second row down).
    EXPECT_EQ(attr(4, 29), phys(1)) << "first row has no shadow";
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(attr(r, 29), phys(10)) << "row " << r;
    EXPECT_EQ(ch(6, 29), 'S') << "the shadow keeps the character";
    // Below: columns 10..29 on row 8, shifted one to the right.
    EXPECT_EQ(attr(8, 9), phys(1));
    for (int c = 10; c <= 29; ++c) EXPECT_EQ(attr(8, c), phys(10)) << "column " << c;
    EXPECT_EQ(attr(8, 30), phys(1));
    EXPECT_EQ(attr(9, 15), phys(1));
    // Deleting the window takes the shadow away again.
    delete_w();
    // delete_w only marks a shown window dead; the shadowed cells get the root's colour back when
    // this refresh composes their rows again.
    refresh_w();
    EXPECT_EQ(attr(6, 29), phys(1));
    EXPECT_EQ(ch(6, 29), 'S');
    EXPECT_EQ(attr(8, 15), phys(1));
}

TEST_F(Windows, TheShadowOptionFollowsTheDefaultAndTheSize) {
    EXPECT_TRUE(creat_w(2, 2, 5, 5)->options & W_OPT_SHADOW);
    EXPECT_FALSE(creat_w(1, 1, 24, 80)->options & W_OPT_SHADOW);
    // The default is consulted when a window is created, so this affects the next creat_w.
    set_shadow_default(false);
    EXPECT_FALSE(creat_w(2, 2, 5, 5)->options & W_OPT_SHADOW);
}

TEST_F(Windows, OneChangedRowIsSavedAndASecondMakesACopy) {
    Window* w = creat_w(5, 10, 6, 30);
    // The window must have been shown once, because the saved row and the copy concern changes to
    // a window that is already on the screen.
    refresh_w();
    clear_written();
    put_s(2, 2, 1, "ab");
    // saved_row keeps the 1-based row number given to put_s, so row 2 is stored as 2.
    EXPECT_EQ(w->saved_row, 2);
    EXPECT_EQ(stack_size(), 2) << "one changed row needs no copy";
    put_s(2, 5, 1, "c");
    EXPECT_EQ(stack_size(), 2) << "the same row again needs no copy";
    put_s(3, 2, 1, "de");
    EXPECT_EQ(stack_size(), 3) << "a dead source and a new copy until the refresh";
    // W_SUPERSEDED sets a window replaced by its own copy apart from one that was merely deleted.
    // Pointers such as w go stale here: the next refresh frees the source, and callers must take
    // current_w() instead.
    EXPECT_EQ(w->state, W_DEAD | W_SUPERSEDED);
    Window* copy = current_w();
    EXPECT_NE(copy, w);
    EXPECT_EQ(copy->state, W_NEW);
    EXPECT_EQ(copy->prev, w);
    refresh_w();
    EXPECT_EQ(stack_size(), 2);
    EXPECT_EQ(win_state().root->next, copy);
    // "ab", "c" and "de" make five. The copy replaces its source on screen without rewriting cells
    // that look the same.
    EXPECT_EQ(written(), 5) << "only the five changed cells are written";
    // The window starts at 0-based row 4, column 9, so its cell (2, 2) is screen cell (5, 10) and
    // the "c" at window column 5 lands in column 13.
    EXPECT_EQ(text(5, 10, 5), "ab c ");
    EXPECT_EQ(text(6, 10, 2), "de");
}

TEST_F(Windows, NothingChangedMeansNoOutputAtAll) {
    creat_w(3, 3, 4, 10);
    refresh_w();
    const int flushes = plat::mem_state().flushes;
    clear_written();
    refresh_w();
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(plat::mem_state().flushes, flushes);
    // Writing what a cell already holds composes the row but writes nothing.
    put_c(1, 1, 1, ' ');
    refresh_w();
    EXPECT_EQ(written(), 0);
}

TEST_F(Windows, DeletingTheRootIsRefusedWithAMessage) {
    Window* root = win_state().root;
    ::testing::internal::CaptureStderr();
    // With the root alone in the stack, delete_w prints its message and returns, leaving the root
    // current.
    delete_w();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\r\ndelete_w(): Trying to delete last window\r\n");
    EXPECT_EQ(stack_size(), 1);
    EXPECT_EQ(current_w(), root);
}

TEST_F(Windows, DeletingAShownWindowBringsBackWhatWasUnderIt) {
    // Root cell (6, 12) is screen cell (5, 11), inside the area the next window covers: rows 4 to
    // 7, columns 9 to 28.
    put_s(6, 12, 1, "under");
    creat_w(5, 10, 4, 20);
    fill_w(2, '#');
    refresh_w();
    EXPECT_EQ(text(5, 11, 5), "#####");
    delete_w();
    EXPECT_EQ(stack_size(), 2) << "dead until the refresh";
    EXPECT_EQ(current_w(), win_state().root);
    refresh_w();
    EXPECT_EQ(stack_size(), 1);
    EXPECT_EQ(text(5, 11, 5), "under");
}

TEST_F(Windows, DeletingANewWindowFreesItAtOnce) {
    creat_w(5, 10, 4, 20);
    put_s(1, 1, 1, "never shown");
    // There was no refresh since creat_w, so the window is not on the screen and need not linger
    // as dead until its cells are repaired.
    delete_w();
    EXPECT_EQ(stack_size(), 1);
    refresh_w();
    EXPECT_EQ(written(), 0);
}

TEST_F(Windows, OwnerTagsFindSelectAndRaiseWindows) {
    // Tags are told apart by address: these three have equal contents, yet each stands for a
    // different owner.
    static const WinTag a, b, unknown;
    Window* wa = open_w(3, 3, 5, 10, &a);
    EXPECT_EQ(wa->row, 2);
    EXPECT_EQ(wa->col, 2);
    Window* wb = open_w(6, 20, 5, 10, &b);
    refresh_w();
    EXPECT_EQ(find_w(&a), wa);
    EXPECT_EQ(find_w(nullptr), nullptr);
    EXPECT_EQ(find_w(&unknown), nullptr);

    EXPECT_EQ(select_w(&unknown), 0);
    EXPECT_EQ(current_w(), wb);
    EXPECT_EQ(select_w(&a), 1);
    EXPECT_EQ(current_w(), wa);
    EXPECT_EQ(wb->next, nullptr) << "selecting does not restack";
    EXPECT_EQ(raise_w(&unknown), 0);
    EXPECT_EQ(current_w(), wa);

    // Raising a shown window puts a copy on top; the copy keeps the tag.
    EXPECT_EQ(raise_w(&a), 1);
    Window* top = current_w();
    EXPECT_EQ(top->next, nullptr);
    EXPECT_EQ(top->tag, &a);
    // The tag moves to the copy, so a search cannot return the dying source.
    EXPECT_EQ(wa->tag, nullptr);
    EXPECT_TRUE(wa->state & W_DEAD);
    EXPECT_EQ(find_w(&a), top);
    refresh_w();
    // Root, wb and the raised copy remain; the dead wa is gone, which leaves wb directly above the
    // root.
    EXPECT_EQ(stack_size(), 3);
    EXPECT_EQ(win_state().root->next, wb);
    EXPECT_EQ(wb->next, top);
}

TEST_F(Windows, RaisingTheRootOrTheTopWindowOnlySelectsIt) {
    static const WinTag root_tag, top_tag;
    tag_w(&root_tag);
    Window* root = win_state().root;
    Window* mid = creat_w(2, 2, 3, 3);
    Window* top = open_w(4, 4, 3, 3, &top_tag);
    refresh_w();
    EXPECT_EQ(raise_w(&root_tag), 1);
    EXPECT_EQ(current_w(), root);
    EXPECT_EQ(win_state().root, root);
    EXPECT_EQ(root->next, mid);
    EXPECT_EQ(raise_w(&top_tag), 1);
    EXPECT_EQ(current_w(), top);
    EXPECT_EQ(stack_size(), 3);
    EXPECT_EQ(top->state, 0) << "not copied";
}

TEST_F(Windows, ATagWithARememberedPositionPlacesTheWindow) {
    static WinTag remembered;
    // col1 is the column plus one, while row is 0-based as it stands. Both override the position
    // passed to open_w; a tag left at its defaults, like the one below, lets the 1-based arguments
    // (7, 8) decide, giving row 6, column 7.
    remembered.col1 = 11;   // column 10, 0-based
    remembered.row = 4;
    Window* w = open_w(1, 1, 5, 10, &remembered);
    EXPECT_EQ(w->col, 10);
    EXPECT_EQ(w->row, 4);
    static const WinTag empty;
    Window* v = open_w(7, 8, 5, 10, &empty);
    EXPECT_EQ(v->col, 7);
    EXPECT_EQ(v->row, 6);
}

TEST_F(Windows, MovingAWindowRestoresWhatItUncovers) {
    put_s(6, 11, 1, "0123456789");
    creat_w(5, 10, 3, 5);
    fill_w(2, '#');
    refresh_w();
    // The digits occupy columns 10 to 19 and the window columns 9 to 13, so the first digit
    // visible is the 4 in column 14. Its shadow falls there but keeps the character.
    EXPECT_EQ(text(5, 9, 6), "#####4");
    // The arguments are offsets, rows first. The window now covers columns 12 to 16, which
    // uncovers 0 and 1 and hides 2 to 6, so 7 is the next digit seen.
    move_w(0, 3);
    EXPECT_EQ(current_w()->col, 12);
    refresh_w();
    EXPECT_EQ(stack_size(), 2);
    EXPECT_EQ(text(5, 9, 9), " 01#####7");
    move_w(0, 0);
    EXPECT_EQ(current_w()->state, 0) << "no offset, no copy";
}

TEST_F(Windows, RepaintRewritesEveryCellOfEveryManagedRow) {
    creat_w(5, 10, 4, 20);
    refresh_w();
    clear_written();
    const int touches = plat::mem_state().touches;
    repaint_w();
    refresh_w();
    EXPECT_EQ(written(), 24 * 80);
    EXPECT_EQ(plat::mem_state().touches, touches + 1);
    clear_written();
    refresh_w();
    EXPECT_EQ(written(), 0) << "and then nothing more";
}

TEST_F(Windows, TheKeyBarChildLivesAndDiesWithItsParent) {
    put_s(24, 1, 1, "root bottom row");
    Window* popup = creat_w(5, 10, 4, 20);
    // The child is placed in screen coordinates, not relative to the popup: row 24 lies far below
    // it. child_w returns true when it creates the child and makes it current, so parent_w must
    // follow before the popup is used again.
    EXPECT_TRUE(child_w(24, 1, 1, 80));
    Window* bar = current_w();
    EXPECT_EQ(bar->kind, W_KEYBAR);
    EXPECT_EQ(bar->options & W_OPT_SHADOW, 0);
    put_s(1, 2, 2, "F1 Help");
    parent_w();
    EXPECT_EQ(current_w(), popup);
    refresh_w();
    EXPECT_EQ(text(23, 1, 7), "F1 Help");
    // The next time the existing child is reused.
    EXPECT_FALSE(child_w(24, 1, 1, 80));
    EXPECT_EQ(current_w(), bar);
    // Without this step the key bar would still be current when delete_w is called, and not the
    // popup.
    parent_w();
    delete_w();
    refresh_w();
    EXPECT_EQ(stack_size(), 1);
    EXPECT_EQ(text(23, 0, 15), "root bottom row");
}

TEST_F(Windows, ACopyOfTheParentCarriesItsLastChildOver) {
    Window* popup = creat_w(5, 10, 4, 20);
    child_w(24, 1, 1, 80);
    put_s(1, 2, 2, "bar");
    parent_w();
    refresh_w();
    put_s(1, 1, 1, "x");
    put_s(2, 1, 1, "y");   // second row: the popup is copied
    Window* copy = current_w();
    ASSERT_NE(copy, popup);
    EXPECT_EQ(children(copy), 1);
    EXPECT_EQ(copy->children->parent, copy);
    // The copied child counts as new until the refresh, although its text was already on the
    // screen.
    EXPECT_EQ(copy->children->state, W_NEW);
    refresh_w();
    EXPECT_EQ(stack_size(), 2);
    EXPECT_EQ(children(copy), 1);
    EXPECT_EQ(text(23, 1, 3), "bar");
    EXPECT_EQ(text(4, 9, 1), "x");
}

TEST_F(Windows, CursorIsPlacedRelativeToTheWindowAtTheNextRefresh) {
    creat_w(5, 10, 4, 20);
    cursor_w(2, 3);
    refresh_w();
    // Window row 2 is 4 + 1 = 5 and column 3 is 9 + 2 = 11 on the screen.
    EXPECT_EQ(plat::mem_state().cur_row, 5);
    EXPECT_EQ(plat::mem_state().cur_col, 11);
    // The request is used up by the refresh; -1 means that none is pending.
    EXPECT_EQ(win_state().cursor_row, -1);
    int row, col, width, height;
    window_info(&row, &col, &width, &height);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 9);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 4);
}

TEST_F(Windows, TheRepairPassReportsNewChildrenOfDeadWindows) {
    Window* popup = creat_w(5, 10, 4, 20);
    refresh_w();
    delete_w();
    ASSERT_TRUE(popup->state & W_DEAD);
    // A careless caller gives the dead window a child.
    win_state().current = popup;
    child_w(24, 1, 1, 80);
    Window* bar = current_w();
    win_state().current = win_state().root;
    ::testing::internal::CaptureStderr();
    fixup_w();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\r\nNeeded to fix up windows\r\n");
    // The repair clears the child's new state, and the refresh can then free the dead popup
    // together with it.
    EXPECT_EQ(bar->state, 0);
    refresh_w();
    EXPECT_EQ(stack_size(), 1);
}

TEST_F(Windows, ABeepShowsWhatIsPendingFirst) {
    put_s(1, 1, 1, "pending");
    ::testing::internal::CaptureStdout();
    // No refresh_w is called here: beep reaches it through the refresh hook. The text goes to the
    // in-memory screen, so standard output holds just the bell.
    beep();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a");
    EXPECT_EQ(text(0, 0, 7), "pending");
}

TEST_F(Windows, EndingClearsTheScreenAndForgetsEverything) {
    creat_w(5, 10, 4, 20);
    end_w(1);
    EXPECT_FALSE(w_initialised());
    EXPECT_EQ(win_state().root, nullptr);
    EXPECT_EQ(text(5, 10, 5), "     ");
    EXPECT_FALSE(plat::mem_state().full_screen);
    // Both hooks are dropped, so a later beep or fatal exit does not call into a window system
    // that has ended.
    EXPECT_EQ(util_state().refresh_hook, nullptr);
    EXPECT_EQ(util_state().exit_hook, nullptr);
}

TEST_F(Windows, InitInstallsTheHooksOfTheFatalExitAndTheBeep) {
    EXPECT_EQ(util_state().refresh_hook, &refresh_w);
    ASSERT_NE(util_state().exit_hook, nullptr);
    util_state().exit_hook();
    EXPECT_FALSE(plat::mem_state().full_screen) << "the exit hook puts the terminal back";
}

using WindowsDeath = ScreenTest;

TEST_F(WindowsDeath, CreatingBeforeInitIsFatal) {
    // The fixture has already initialised the window system, so that has to be undone first.
    win_reset();
    EXPECT_EXIT(creat_w(1, 1, 2, 2), ::testing::ExitedWithCode(1),
                "creat_w\\(\\): Windowing system not initialised");
}

TEST_F(WindowsDeath, DeletingTheLastLiveWindowIsFatal) {
    // Two changed rows of the shown root: the root is superseded by a copy,
    // and deleting the copy leaves nothing alive below it.
    put_s(1, 1, 1, "a");
    put_s(2, 1, 1, "b");
    // This confirms that the copy was made. With the root still current, delete_w would merely
    // print its refusal and return, and the exit expected below would not happen.
    ASSERT_NE(current_w(), win_state().root);
    EXPECT_EXIT(delete_w(), ::testing::ExitedWithCode(1), "delete_w\\(\\): Out of clean windows");
}
