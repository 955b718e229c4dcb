// The report viewer on real files: scrolling by line, page and column, the
// messages at either end, tabs and colour escapes, and files that are
// empty, binary, very long or made of very long lines.
#include "viewer_fixture.h"

#include <cstdio>
#include <cstring>

using namespace test;

namespace {

class Viewer : public ViewerTest {
protected:
    // Lines "line 0" ... "line n-1", each ended by CR LF as the report writes.
    static std::string numbered(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r\n";
        return s;
    }
};

TEST_F(Viewer, AShortFileStaysAtTheTopAndOnlyUpSaysSo) {
    write("REP", numbered(5));
    // Down and PgDn do nothing; Up and PgUp give the message (acknowledged
    // with Enter each time).
    keys({Down, PgDn, Up, Enter, PgUp, Enter, Esc});
    view("REP", 80);
    ASSERT_EQ(snaps().size(), 7u);
    EXPECT_EQ(row(0, 0), "line 0");
    EXPECT_EQ(row(0, 4), "line 4");
    EXPECT_EQ(row(0, 5), "");
    EXPECT_EQ(row(2, 0), "line 0") << "Down and PgDn leave the top line";
    EXPECT_FALSE(shows(2, "Of File!"));
    EXPECT_TRUE(shows(3, "Top Of File!"));
    EXPECT_TRUE(shows(5, "Top Of File!"));
    EXPECT_EQ(viewer_state().offsets.size(), 0u) << "the table is released on Esc";
}

TEST_F(Viewer, ScrollsByLineAndPageAndStopsAtTheEnd) {
    write("REP", numbered(100));
    // 23 text rows: a page is 20 lines; the last screenful starts at 77.
    keys({PgDn, Down, End, Down, Enter, PgDn, Enter, Up, PgUp, Home, Esc});
    view("REP", 80);
    ASSERT_EQ(snaps().size(), 11u);
    EXPECT_EQ(row(0, 0), "line 0");
    EXPECT_EQ(row(0, 22), "line 22");
    EXPECT_TRUE(shows(0, "F1 Help")) << snaps()[0];
    EXPECT_TRUE(shows(0, "PgDn Scroll Down"));
    EXPECT_TRUE(shows(0, "PgUp Scroll Up"));
    EXPECT_TRUE(shows(0, "Esc Exit"));
    EXPECT_EQ(row(1, 0), "line 20");
    EXPECT_EQ(row(2, 0), "line 21");
    EXPECT_EQ(row(3, 0), "line 77");
    EXPECT_EQ(row(3, 22), "line 99");
    EXPECT_TRUE(shows(4, "End Of File!"));
    EXPECT_TRUE(shows(6, "End Of File!"));
    EXPECT_EQ(row(8, 0), "line 76");
    EXPECT_EQ(row(9, 0), "line 56");
    EXPECT_EQ(row(10, 0), "line 0");
}

TEST_F(Viewer, PageDownNearTheEndStopsOnTheLastScreenful) {
    write("REP", numbered(30));
    keys({PgDn, PgDn, Enter, Esc});
    view("REP", 80);
    EXPECT_EQ(row(1, 0), "line 7");
    EXPECT_TRUE(shows(2, "End Of File!"));
}

TEST_F(Viewer, F1AsksForTheViewersHelpAndTheKeyBarIsClickable) {
    static std::vector<int> asked;
    asked.clear();
    set_help_hook([](int n) { asked.push_back(n); });
    mouse_init();
    write("REP", numbered(100));
    key(F1);
    // A click on "PgDn Scroll Down" of the key bar (screen line 24) pages.
    plat::mem_mouse(12, 24, 1);
    plat::mem_mouse(12, 24, 0);
    keys({Esc});
    view("REP", 80);
    EXPECT_EQ(asked, std::vector<int>{12});
    ASSERT_GE(snaps().size(), 4u);
    EXPECT_EQ(row(int(snaps().size()) - 1, 0), "line 20");
}

TEST_F(Viewer, ColourEscapesAndTabs) {
    // ESC "B" switches to colour 2, ESC "E" to 5; ESC with a character
    // outside 64..79 changes nothing and shows nothing. A tab at column 4
    // goes to column 6.
    write("REP", std::string("ab\x1b" "Bcd\x1b" "Eef\r\n") + "abcd\tX\r\n" + "p\x1b\x07q\x1b\xffr\x1b");
    keys({Esc});
    view("REP", 80);
    const uint8_t* active = video_state().active;
    EXPECT_EQ(plat::mem_text(0, 0, 8), "abcdef  ");
    EXPECT_EQ(plat::mem_cell(0, 1).attr, active[1]);
    EXPECT_EQ(plat::mem_cell(0, 2).attr, active[2]);
    EXPECT_EQ(plat::mem_cell(0, 3).attr, active[2]);
    EXPECT_EQ(plat::mem_cell(0, 4).attr, active[5]);
    EXPECT_EQ(plat::mem_cell(0, 79).attr, active[5]) << "the rest of the row keeps the colour";
    EXPECT_EQ(plat::mem_text(1, 0, 8), "abcd  X ");
    EXPECT_EQ(plat::mem_text(2, 0, 4), "pqr ");
    for (int c = 0; c < 80; ++c) EXPECT_EQ(plat::mem_cell(2, c).attr, active[1]) << c;
}

TEST_F(Viewer, DrawLineSkipsColumnsAtTheLeft) {
    // The offset is limited to the report's width less the screen's, so a
    // skip is only seen through the drawing of one line.
    creat_w(1, 1, 24, 80);
    view_draw_line(1, "a\x1b" "Cbcdefg", 2);
    view_draw_line(2, "\tx", 1);    // the tab's rest: two blanks
    refresh_w();
    EXPECT_EQ(plat::mem_text(0, 0, 6), "cdefg ");
    EXPECT_EQ(plat::mem_cell(0, 0).attr, video_state().active[3]);
    EXPECT_EQ(plat::mem_text(1, 0, 4), "  x ");
    delete_w();
}

TEST_F(Viewer, OverstruckCharactersAreShownBold) {
    // A plain printer's bold ("X", backspace, "X") and underline ("_",
    // backspace, "X"): the struck character in the bold colour, no glyph of
    // the backspace; with the line scrolled left, a strike on a hidden
    // column stays hidden.
    creat_w(1, 1, 24, 80);
    view_draw_line(1, "aB\bBc_\bde", 0);
    view_draw_line(2, "aB\bBcd", 2);
    view_draw_line(3, "ab\bbc", 2);
    refresh_w();
    const uint8_t* active = video_state().active;
    EXPECT_EQ(plat::mem_text(0, 0, 5), "aBcde");
    EXPECT_EQ(plat::mem_cell(0, 0).attr, active[1]);
    EXPECT_EQ(plat::mem_cell(0, 1).attr, active[5]);
    EXPECT_EQ(plat::mem_cell(0, 2).attr, active[1]);
    EXPECT_EQ(plat::mem_cell(0, 3).attr, active[5]);
    EXPECT_EQ(plat::mem_cell(0, 4).attr, active[1]);
    for (int c = 0; c < 80; ++c) EXPECT_NE(plat::mem_cell(0, c).ch, 8) << c;
    EXPECT_EQ(plat::mem_text(1, 0, 3), "cd ");
    EXPECT_EQ(plat::mem_text(2, 0, 2), "c ");
    delete_w();
}

TEST_F(Viewer, AReportWiderThanTheScreenScrollsByColumns) {
    std::string wide(120, '.');
    for (int i = 0; i < 120; i += 10) wide[size_t(i)] = char('0' + i / 10);
    write("REP", wide + "\r\n");
    keys({Right, Tab, Tab, End, Esc});
    view("REP", 100);
    EXPECT_EQ(plat::mem_text(0, 0, 1), "0");
    EXPECT_EQ(row(1, 0).substr(0, 10), ".........1") << "Right skips one column";
    EXPECT_EQ(row(3, 0).substr(0, 4), "...1") << "each Tab skips three more";
    EXPECT_EQ(row(4, 0).substr(0, 1), "0") << "End goes back to the left edge";
}

TEST_F(Viewer, TheOffsetIsLimitedToTheReportWidth) {
    write("REP", std::string(200, 'x') + "\r\n");
    keys({Right, Right, Tab, Esc});
    view("REP", 81);
    EXPECT_EQ(viewer_state().hoff, 1);
}

TEST_F(Viewer, AFileThatCannotBeOpenedReturnsAtOnce) {
    const int windows_before = [] {
        int n = 0;
        for (Window* w = win_state().root; w; w = w->next) ++n;
        return n;
    }();
    view("MISSING", 80);
    int n = 0;
    for (Window* w = win_state().root; w; w = w->next) ++n;
    EXPECT_EQ(n, windows_before);
    EXPECT_TRUE(snaps().empty());
}

// Files no report writes: each is shown without harm and the viewer leaves
// on Esc.
TEST_F(Viewer, OddFilesAreShownWithoutHarm) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary.push_back(char(i * 7 % 256));
    std::string huge;
    for (int i = 0; i < 20000; ++i) huge += std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* first;
    } cases[] = {
        {"empty", "", nullptr},
        {"binary", binary, nullptr},
        {"long lines", std::string(5000, 'a') + "\n" + std::string(5000, 'b'), "aaaaaaaa"},
        {"more than 16383 lines", huge, "0"},
        {"escape at the very end", "abc\x1b", "abc"},
        {"no line end", "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        snaps().clear();
        write("REP", c.bytes);
        keys({End, Home, Right, Esc});
        view("REP", 80);
        if (c.first) {
            EXPECT_EQ(viewer_state().offsets.size(), 0u);
            EXPECT_EQ(row(0, 0).substr(0, std::strlen(c.first)), c.first);
        }
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                const uint8_t a = plat::mem_cell(r, col).attr;
                bool known = false;
                for (int k = 0; k < 16; ++k) known = known || a == video_state().active[k] || a == 0x07;
                ASSERT_TRUE(known) << r << "," << col;
            }
    }
}

TEST_F(Viewer, ScanCountsPiecesOfAtMost511Characters) {
    write("REP", std::string(1100, 'x') + "\n" + "y\n");
    std::FILE* f = std::fopen("REP", "rb");
    ASSERT_NE(f, nullptr);
    const std::vector<int64_t> offsets = view_scan(f);
    std::fclose(f);
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 511, 1022, 1101}));
}

TEST_F(Viewer, TheEndOfAVeryLongFileIsReached) {
    write("REP", numbered(40000));
    keys({End, Esc});
    view("REP", 80);
    EXPECT_EQ(row(1, 22), "line 39999");
}

}  // namespace
