// The help window on the in-memory screen with scripted keys: its place and
// clamps, highlights and tabs, scrolling and the end marker, and the
// "Choices" menu (move, resize, setup, save, edit).
#include "help_fixture.h"

#include "screen/draw.h"
#include "screen/helphook.h"
#include "screen/keybar.h"

#include <cstring>

namespace {

struct HelpWindowTest : HelpTest {
    void SetUp() override {
        HelpTest::SetUp();
        screen_on();
    }
    // A message of count numbered lines.
    static std::string numbered(int count) {
        std::string t;
        for (int i = 1; i <= count; ++i) t += "line " + std::to_string(i) + "\n";
        return t;
    }
    static HelpWindow saved_window(int n) {
        help_files_reset();
        EXPECT_EQ(open_help("kor_al", n), 1);
        EXPECT_EQ(read_index(n), 1);
        EXPECT_EQ(read_hdr(help_files_state().rec), 1);
        const HelpWindow w = help_files_state().win;
        help_files_reset();
        return w;
    }
    // Sets up message n of kor_al as a request does, without its key loop.
    static void prepare(int n) {
        ASSERT_EQ(open_help("kor_al", n), 1);
        help_files_state().msg = n;
        ASSERT_EQ(read_index(n), 1);
        ASSERT_EQ(read_hdr(help_files_state().rec), 1);
        ASSERT_EQ(create_line_index(), 1);
        ASSERT_EQ(build_help_ndxfile(n), 1);
    }
};

TEST_F(HelpWindowTest, RequestsBelowOneShowNothing) {
    build("kor_al", "@1\none\n");
    help_init("kor_al");
    EXPECT_EQ(help_request(-1), 0);
    EXPECT_EQ(callhelp("kor_al", 0), 0);
    set_help_hook(nullptr);
    EXPECT_EQ(help_request(1), 0);
}

TEST_F(HelpWindowTest, TheMessageIsShownAtItsPlaceWithHighlightsAndTabs) {
    build("kor_al", "@10 3 6 40 8\n^Hi^ there\na\tb\n");
    prepare(10);
    help_window();
    show_help_lines();
    refresh_w();
    // Window rows 3..10, columns 6..45 of the screen (0-based: 2..9, 5..44).
    EXPECT_EQ(row(2).substr(5, 40), "\xda" + std::string(38, '\xc4') + "\xbf");
    EXPECT_EQ(row(3).substr(6, 12), "Hi there    ");
    // "Hi" in the box attribute, the rest in the display attribute.
    EXPECT_EQ(plat::mem_cell(3, 6).attr, plat::mem_cell(3, 7).attr);
    EXPECT_NE(plat::mem_cell(3, 6).attr, plat::mem_cell(3, 9).attr);
    EXPECT_EQ(plat::mem_cell(3, 9).attr, plat::mem_cell(3, 12).attr);
    EXPECT_EQ(row(4).substr(6, 6), "a  b  ");   // tab setting 4: b in cell 4
    EXPECT_EQ(row(9).substr(5, 40), "\xc0" + std::string(38, '\xc4') + "\xd9");
}

TEST_F(HelpWindowTest, TabsGoToTheNextMultipleOfTheSetting) {
    struct Case {
        const char* text;
        int tab;
        const char* cells;
    } cases[] = {
        {"ab\tc", 4, "ab c    "},     // tab in cell 3: on at cell 4
        {"abc\td", 4, "abc    d"},    // tab in cell 4: a full tab, on at cell 8
        {"\tx", 1, " x      "},
        {"\t\tx", 8, "       "},    // cut at the cell count
        {"^a^b", 4, "ab      "},
    };
    creat_w(1, 1, 3, 20);
    for (const Case& c : cases) {
        help_line_out(1, 1, 1, 2, 8, c.text, c.tab);
        refresh_w();
        EXPECT_EQ(row(0).substr(0, std::strlen(c.cells)), c.cells) << c.text;
    }
    help_line_out(1, 1, 1, 2, 8, "^a^b", 4);
    refresh_w();
    EXPECT_NE(plat::mem_cell(0, 0).attr, plat::mem_cell(0, 1).attr);
}

TEST_F(HelpWindowTest, WindowsLargerThanTheScreenAreClamped) {
    struct Case {
        HelpWindow in;
        int top, left, width, height;
    } cases[] = {
        {{3, 6, 70, 19}, 3, 6, 70, 19},
        {{0, 0, 40, 10}, 1, 1, 40, 10},          // top and left below 1
        {{20, 50, 40, 10}, 14, 41, 40, 10},      // moved up and left first
        {{1, 1, 120, 40}, 1, 1, 79, 23},         // then shrunk
        {{12, 1, 80, 12}, 12, 1, 80, 12},        // the default fits exactly
        {{5, 5, 2, 1}, 5, 5, 10, 4},             // never below 10 by 4
    };
    for (const Case& c : cases) {
        help_files_state().win = c.in;
        help_window();
        const HelpWindow& w = help_files_state().win;
        EXPECT_EQ(w.top, c.top) << c.in.top << "," << c.in.left << "," << c.in.width << "," << c.in.height;
        EXPECT_EQ(w.left, c.left);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        delete_w();
    }
}

TEST_F(HelpWindowTest, ALongMessageScrollsByPagesAndEndsWithTheMarker) {
    build("kor_al", "@5 12 1 80 12\n" + numbered(40));
    prepare(5);
    EXPECT_EQ(help_files_state().line_count, 41);   // 40 lines and the form feed's
    keys({PgDn, Esc});
    scroll_help();
    EXPECT_EQ(help_view_state().top_line, 10);      // a page is height - 3 = 9 lines
    keys({End, PgUp, PgDn, Esc});
    scroll_help();
    EXPECT_EQ(help_view_state().top_line, 32);      // the last top line: 41 - 10 + 1
    // With the end flag the last row shows the marker in place of a line.
    help_window();
    help_view_state().top_line = 31;
    help_view_state().end_flag = true;
    show_help_lines();
    refresh_w();
    EXPECT_EQ(row(12).substr(1, 7), "line 31");
    EXPECT_EQ(row(20).substr(1, 7), "line 39");
    EXPECT_EQ(row(21).substr(1, 19), "*** End of Help ***");
    EXPECT_FALSE(help_view_state().end_flag);
}

TEST_F(HelpWindowTest, AShortMessageDoesNotScrollAndShowsTheMarkerAfterAKey) {
    build("kor_al", "@5 12 1 80 12\n" + numbered(5));
    prepare(5);
    keys({Down, PgDn, End, Right, Esc});
    scroll_help();
    EXPECT_EQ(help_view_state().top_line, 1);
    EXPECT_EQ(help_view_state().hoff, 0);   // 80 columns wide: nothing to scroll sideways
}

TEST_F(HelpWindowTest, AMovedWindowIsSavedAndShownThereNextTime) {
    build("kor_al", "@10 3 6 40 8\ntext\n");
    help_init("kor_al");
    // F2, Move, two right and one down, accept, Save setup, leave.
    keys({F2, 'M', Right, Right, Down, Enter, 'S', Esc});
    EXPECT_EQ(help_request(10), 1);
    const HelpWindow w = saved_window(10);
    EXPECT_EQ(w.top, 4);
    EXPECT_EQ(w.left, 8);
    EXPECT_EQ(w.width, 40);
    // The next request opens the window there.
    keys({Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(help_files_state().win.top, 4);
    EXPECT_EQ(help_files_state().win.left, 8);
    EXPECT_EQ(message("kor_al", 10), "text\n");
}

TEST_F(HelpWindowTest, ResizingStopsAtTheSmallestSizeAndEscRestores) {
    build("kor_al", "@10 3 6 40 8\ntext\n");
    help_init("kor_al");
    std::vector<KeyCode> ks{F2, 'R'};
    for (int i = 0; i < 30; ++i) ks.push_back(Up);
    for (int i = 0; i < 60; ++i) ks.push_back(Left);
    for (KeyCode k : {Enter, KeyCode('S'), Esc}) ks.push_back(k);
    for (KeyCode k : ks) pushkey(k);
    EXPECT_EQ(help_request(10), 1);
    HelpWindow w = saved_window(10);
    EXPECT_EQ(w.height, 4);
    EXPECT_EQ(w.width, 10);

    keys({F2, 'R', Down, Down, Right, Esc, 'S', Esc});
    EXPECT_EQ(help_request(10), 1);
    w = saved_window(10);
    EXPECT_EQ(w.height, 4);
    EXPECT_EQ(w.width, 10);
}

TEST_F(HelpWindowTest, ChangedSetupIsKeptOnlyWhenSaved) {
    build("kor_al", "@10 3 6 40 8\ntext\n");
    help_init("kor_al");
    const int style = video_state().box_style;
    // Change setup: box style + 1, then the tab setting (End) + 1; leave the
    // setup, leave the menu without saving.
    keys({F2, 'C', ' ', End, ' ', Esc, Esc, Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(saved_window(10).box_style, 0);
    EXPECT_EQ(video_state().box_style, style);
    keys({F2, 'C', ' ', End, ' ', Esc, 'S', Esc});
    EXPECT_EQ(help_request(10), 1);
    const HelpWindow w = saved_window(10);
    EXPECT_EQ(w.box_style, 1);
    EXPECT_EQ(w.tab, 5);
    EXPECT_EQ(video_state().box_style, style);
}

TEST_F(HelpWindowTest, AMissingMessageIsCreatedWhenTheUserSaysYes) {
    build("kor_al", "@1\none\n");
    help_init("kor_al");
    keys({'N'});
    EXPECT_EQ(help_request(9), 0);
    EXPECT_EQ(help_highest(), -1);   // files closed again
    keys({'Y', Esc});
    EXPECT_EQ(help_request(9), 1);
    EXPECT_EQ(message("kor_al", 9), "\n");
    EXPECT_EQ(message("kor_al", 1), "one\n");
}

}  // namespace

namespace {

TEST_F(HelpWindowTest, TheKeyBarOfTheHelpWindowComesBackAfterTheMenu) {
    build("kor_al", "@10 3 6 40 8\ntext\n");
    prepare(10);
    help_window();
    help_keybar();
    refresh_w();
    EXPECT_NE(row(23).find("Choices"), std::string::npos) << row(23);
    creat_w(5, 8, 7, 15);
    box_w(0, 1);
    refresh_w();
    keybar({{Enter, "Accept"}, {Esc, "Exit"}});
    refresh_w();
    EXPECT_NE(row(23).find("Accept"), std::string::npos) << row(23);
    put_s(2, 2, 2, "Move window");   // the chosen item drawn again
    refresh_w();
    put_s(2, 2, 1, "Move window");
    delete_w();
    select_w(help_window_tag());
    keybar({{Right, "Move"}});
    refresh_w();
    EXPECT_NE(row(23).find("Move"), std::string::npos) << row(23);
}

}  // namespace
