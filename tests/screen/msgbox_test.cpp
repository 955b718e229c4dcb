// Message boxes and questions: box geometry, the standard-error form, the
// keys that close a box, the drawing of a notice and the three answers.
#include "form_fixture.h"

#include "screen/keybar.h"
#include "screen/msgbox.h"

namespace {

using Boxes = FormsTest;

// Drives message boxes, notices and questions by scripted keys and clicks, then checks the answer,
// the drawn cells and what is left behind. Keys are queued before the call, because a box reads
// them while it runs. An empty script afterwards shows that the box read as far as the last key.
// The geometry tests need no window system and work on plain numbers; the others start from the
// fixture's reset screen.
struct GeometryCase {
    const char* text;
    BoxKind kind;
    int row, col, height, width;
};

// The width is the longest line plus 4. The height is the text rows plus 4, or plus 2 for a
// notice, which has no answer row. Positions are 1-based and centred, an odd spare row or column
// going above or left: "Hello" is 9 wide and 5 high, leaving 71 columns and 19 rows, so it starts
// at column 37 and row 11. The width stops at 80, which leaves 76 for text, so 100 characters take
// two rows.
TEST(BoxGeometry, Table) {
    const std::string long_line(100, 'x');
    const std::string two_long = long_line + "\n" + long_line;
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line\n";
    const GeometryCase cases[] = {
        {"Hello", BOX_MESSAGE, 11, 37, 5, 9},
        {"Line one\nLine two", BOX_MESSAGE, 10, 35, 6, 12},
        {"^Warning^: x", BOX_MESSAGE, 11, 34, 5, 14},   // "^" counts for nothing
        {"", BOX_MESSAGE, 11, 38, 5, 6},                // at least the width of "Ok"
        {"x", BOX_NOTICE, 12, 39, 3, 5},
        {"Sure?", BOX_YES_NO, 11, 36, 5, 10},            // at least 6 wide
        {"Q", BOX_YES_NO_CANCEL, 11, 33, 5, 17},         // at least 13 wide
        {long_line.c_str(), BOX_MESSAGE, 10, 1, 6, 80},  // one line too long: one more row
        {two_long.c_str(), BOX_MESSAGE, 9, 1, 8, 80},    // every long line adds its rows
        {many.c_str(), BOX_MESSAGE, 1, 37, 24, 8},       // never taller than the screen
    };
    for (const GeometryCase& c : cases) {
        BoxGeometry g = box_geometry(c.text, c.kind, 24, 80);
        EXPECT_EQ(g.height, c.height) << c.text;
        EXPECT_EQ(g.width, c.width) << c.text;
        EXPECT_EQ(g.row, c.row) << c.text;
        EXPECT_EQ(g.col, c.col) << c.text;
    }
}

// On 132 columns the 100 characters fit on one row, so the box is 104 wide and keeps the plain
// height of 5.
TEST(BoxGeometry, OnAWiderScreen) {
    BoxGeometry g = box_geometry(std::string(100, 'x'), BOX_MESSAGE, 30, 132);
    EXPECT_EQ(g.width, 104);
    EXPECT_EQ(g.height, 5);
    EXPECT_EQ(g.row, 14);
    EXPECT_EQ(g.col, 15);
}

TEST_F(Boxes, BeforeTheWindowSystemTheTextGoesToStandardError) {
    // The fixture has already set up the window system, so it is taken down again to reach the
    // standard-error form. No keys are scripted, since none of these calls may wait.
    win_reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(msg_box("%s: %d", "Cannot open 100%", 5), 1);   // returns without waiting
    msg_note("%s", "note");
    EXPECT_EQ(ask_yes_no(99, "%s", "Sure?"), 0);
    EXPECT_EQ(ask_yes_no_cancel(-1, "%s", "Really?"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot open 100%: 5\nnote\nSure?\nReally?\n");
}

TEST_F(Boxes, MessageBoxClosesOnItsKeysOnly) {
    // The last key of each list is the one that closes the box. Had an earlier key such as F2 or
    // Tab closed it, the rest would still be in the script and script_done would fail.
    const std::vector<std::vector<KeyCode>> closing = {
        {'x', F2, Down, 'o'}, {'O'}, {Enter}, {Esc}, {0x20, Tab, Esc}};
    for (const auto& ks : closing) {
        for (KeyCode k : ks) key(k);
        EXPECT_EQ(msg_box("%s", "Message"), 1);
        EXPECT_TRUE(script_done());
        // A closed box stays on the window stack until a refresh, so the count is taken only after
        // one.
        refresh_w();
        EXPECT_EQ(stack_size(), 1);
        EXPECT_EQ(hot_level(), 0);
    }
}

TEST_F(Boxes, MessageBoxClosesOnAMouseReleaseAnywhere) {
    mouse_init();
    click(3, 3);
    EXPECT_EQ(msg_box("%s", "Message"), 1);
    EXPECT_TRUE(script_done());
}

TEST_F(Boxes, ANoticeStaysUntilTheNextRefresh) {
    // The carets switch the highlight on and off and take no cell, so "Reading DBFDATA" counts as
    // 15. With the text starting at column 33, the highlighted name covers columns 41 to 47.
    msg_note("%s\n%s", "Reading ^DBFDATA^", "please wait");
    // Text width 15: the box is 19 wide and 4 high, at rows 10..13 and
    // columns 31..49 (0-based); no refresh since.
    EXPECT_EQ(text(10, 31, 19), std::string("\xDA") + std::string(17, '\xC4') + "\xBF");
    EXPECT_EQ(text(11, 31, 19), "\xB3 Reading DBFDATA \xB3");
    EXPECT_EQ(text(12, 31, 19), "\xB3 please wait     \xB3");
    EXPECT_EQ(text(13, 31, 19), std::string("\xC0") + std::string(17, '\xC4') + "\xD9");
    EXPECT_EQ(attr(11, 33), video_state().active[2]);
    EXPECT_EQ(attr(11, 41), video_state().active[5]) << "between the carets";
    EXPECT_EQ(attr(11, 47), video_state().active[5]);
    EXPECT_EQ(attr(11, 48), video_state().active[2]);
    EXPECT_EQ(stack_size(), 2) << "deleted, gone at the next refresh";
    refresh_w();
    EXPECT_EQ(text(11, 31, 19), std::string(19, ' '));
    EXPECT_EQ(stack_size(), 1);
}

TEST_F(Boxes, UserTextIsNeverAFormat) {
    // The text is passed as an argument of "%s", so its own percent signs must come out unchanged.
    msg_note("%s", "50%s %d done");
    EXPECT_EQ(text(12, 34, 12), "50%s %d done");
}

TEST_F(Boxes, AnOverLongLineWrapsInsideTheBox) {
    // A word without blanks can only be cut at the text width: 76 characters on the first row and
    // the remaining 14 on the second.
    msg_note("%s", std::string(90, 'w').c_str());
    EXPECT_EQ(text(11, 2, 76), std::string(76, 'w'));
    EXPECT_EQ(text(12, 2, 15), std::string(14, 'w') + " ");
}

TEST_F(Boxes, ALongSentenceWrapsAtABlankNotInsideAWord) {
    std::string words;
    // Fifteen words of five cells make 75, the last blank included. "Please" no longer fits in the
    // 76 cells, so the first row ends after 74 characters, and the box is 74 + 4 = 78 wide rather
    // than the full 80.
    for (int i = 0; i < 15; ++i) words += "abcd ";
    msg_note("%s", (words + "Please press ^Enter^.").c_str());
    const std::string first = text(11, 0, 80), second = text(12, 0, 80);
    EXPECT_NE(first.find(words.substr(0, 74) + " "), std::string::npos) << first;
    EXPECT_EQ(first.find('P'), std::string::npos) << "no part of the next word: " << first;
    EXPECT_NE(second.find("\xB3 Please press Enter."), std::string::npos) << second;
    const std::size_t e = second.find("Enter");
    EXPECT_EQ(attr(12, int(e)), video_state().active[5]) << "the highlight goes on across the break";
    EXPECT_EQ(attr(12, int(e) - 2), video_state().active[2]);
    // The box is as high as the lines drawn.
    const BoxGeometry g = box_geometry(words + "Please press Enter.", BOX_NOTICE, 24, 80);
    EXPECT_EQ(g.height, 4);
    EXPECT_EQ(g.width, 78);
}

struct Answer {
    std::vector<KeyCode> keys;
    int yes_no, yes_no_cancel;
};

// Yes is selected at the start, so Enter alone gives 1. Left from Yes wraps to the last answer,
// which is No in one question and Cancel in the other; that is why the same keys give 0 and -1.
// Esc and Tab give 0 where there is no Cancel.
TEST_F(Boxes, TheAnswersOfTheQuestions) {
    const Answer answers[] = {
        {{Enter}, 1, 1},           {{'y'}, 1, 1},          {{'n'}, 0, 0},
        {{'N'}, 0, 0},             {{Right, Enter}, 0, 0}, {{Down, Enter}, 0, 0},
        {{Esc}, 0, -1},            {{Tab}, 0, -1},         {{Left, Enter}, 0, -1},
        {{'x', F2, Enter}, 1, 1},
    };
    for (const Answer& a : answers) {
        for (KeyCode k : a.keys) key(k);
        EXPECT_EQ(ask_yes_no(99, "%s", "Save Changes ?"), a.yes_no);
        // The first question has used up the script, so the same keys are queued again for the
        // second.
        for (KeyCode k : a.keys) key(k);
        EXPECT_EQ(ask_yes_no_cancel(-1, "%s", "Save Changes ?"), a.yes_no_cancel);
        EXPECT_TRUE(script_done());
        refresh_w();
        EXPECT_EQ(stack_size(), 1);
        EXPECT_EQ(hot_level(), 0);
    }
    key('c');
    EXPECT_EQ(ask_yes_no_cancel(-1, "%s", "Q"), -1);
}

TEST_F(Boxes, ClickingNoAnswersNo) {
    mouse_init();
    // "Save?": a box of width 10 at row 11, column 36; "No" at column 7 of
    // its last text row (row 4): screen column 42, row 14.
    click(42, 14);
    EXPECT_EQ(ask_yes_no(99, "%s", "Save?"), 0);
    click(37, 14);   // "Yes"
    EXPECT_EQ(ask_yes_no(99, "%s", "Save?"), 1);
}

// The click does two things: it ends the question with 0, and the key it stands for stays queued,
// so the next getkey returns PgDn.
TEST_F(Boxes, AClickOnTheScreensKeyBarCancelsTheQuestion) {
    mouse_init();
    keybar({{F1, "Help"}, {F2, "Add"}, {PgDn, "Next"}});
    click(24, 24);   // "PgDn Next", beyond the question's own key bar
    EXPECT_EQ(ask_yes_no(99, "%s", "Save?"), 0);
    EXPECT_EQ(getkey(), PgDn);
}

TEST_F(Boxes, DateMessagesGoToTheMessageBox) {
    // The hook sends the complaint about month 13 to a message box; the scripted Enter is there to
    // close it.
    msg_install_hooks();
    key(Enter);
    EXPECT_EQ(dt_parse("991399", "YYMMDD"), 0u);
    EXPECT_TRUE(script_done()) << "the box waited for its Enter";
}

}  // namespace
