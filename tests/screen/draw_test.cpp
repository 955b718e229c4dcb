// Drawing operations, attribute tables, box characters and cursor states.
#include "screen_fixture.h"

#include <cstring>

namespace {

using Drawing = ScreenTest;

// A window at screen row 3, column 5 (0-based 2, 4), shown, for drawing into.
Window* shown_window(int height = 6, int width = 20) {
    // Counting starts after the window is on the screen, so written() in a test covers just the
    // cells that test changed.
    Window* w = creat_w(3, 5, height, width);
    refresh_w();
    ScreenTest::clear_written();
    return w;
}

// Screen text of content row r, columns c.. of the window from shown_window.
std::string wtext(int r, int c, int n) { return ScreenTest::text(2 + r - 1, 4 + c - 1, n); }
uint8_t wattr(int r, int c) { return ScreenTest::attr(2 + r - 1, 4 + c - 1); }
uint8_t wch(int r, int c) { return ScreenTest::ch(2 + r - 1, 4 + c - 1); }

}  // namespace

TEST_F(Drawing, PutSwCutsLongTextsAndBlankFillsShortOnes) {
    shown_window();
    fill_h(1, 1, 2, 20, '.');
    fill_h(2, 1, 2, 20, '.');
    // The return value is the field width in both cases. "abcdefgh" is cut to columns 2 to 5,
    // while "ab" gets four blanks and reaches column 7. The dots filled in beforehand show where
    // each write stops.
    EXPECT_EQ(put_sw(1, 2, 5, 4, "abcdefgh"), 4);
    EXPECT_EQ(put_sw(2, 2, 5, 6, "ab"), 6);
    refresh_w();
    EXPECT_EQ(wtext(1, 1, 7), ".abcd..");
    EXPECT_EQ(wtext(2, 1, 8), ".ab    .");
    EXPECT_EQ(wattr(2, 7), video_state().active[5]) << "the blanks take the same colour";
}

TEST_F(Drawing, StringWritersReturnWhatTheyWrote) {
    shown_window();
    EXPECT_EQ(put_s(1, 1, 1, "hello"), 5);
    EXPECT_EQ(put_sn(2, 1, 1, 3, "hello"), 3);
    EXPECT_EQ(put_sn(3, 1, 1, 10, "hi"), 2);
    // A count of zero or less writes nothing and returns 0, which is why row 4 is still blank
    // below.
    EXPECT_EQ(put_sn(4, 1, 1, 0, "hi"), 0);
    EXPECT_EQ(put_sn(4, 1, 1, -3, "hi"), 0);
    refresh_w();
    EXPECT_EQ(wtext(1, 1, 6), "hello ");
    EXPECT_EQ(wtext(2, 1, 4), "hel ");
    EXPECT_EQ(wtext(3, 1, 3), "hi ");
    EXPECT_EQ(wtext(4, 1, 2), "  ");
}

TEST_F(Drawing, FillsWriteTheirCountsAndAtLeastOneRow) {
    shown_window();
    // For fill_h a count of 0 or -2 means no cells at all, unlike the row count of fill_r, where 0
    // still gives one row.
    fill_h(1, 1, 1, 0, 'x');
    fill_h(1, 1, 1, -2, 'x');
    refresh_w();
    EXPECT_EQ(written(), 0);
    fill_r(2, 3, 1, 0, 4, 'r');   // 0 rows still fills one
    fill_v(3, 10, 1, 3, 'v');
    // Columns 18 to 20, so the last h lands exactly on the right edge of the 20-column window.
    fill_h(6, 18, 1, 3, 'h');
    refresh_w();
    EXPECT_EQ(wtext(2, 2, 6), " rrrr ");
    EXPECT_EQ(wtext(3, 3, 1), " ");
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(wch(r, 10), 'v');
    EXPECT_EQ(wch(6, 10), ' ');
    EXPECT_EQ(wtext(6, 17, 4), " hhh");
}

TEST_F(Drawing, CellsOutsideTheWindowAreDropped) {
    shown_window(3, 5);
    // The window has five columns, so from column 3 only "abc" fits. The check reads a sixth cell
    // to catch a write past the edge.
    put_s(1, 3, 1, "abcdef");
    put_c(1, 0, 1, 'L');
    put_c(4, 1, 1, 'B');
    // x, y and z fall on columns -2, -1 and 0 and are dropped one by one. The rest keeps its
    // place, so "12" appears at columns 1 and 2.
    put_s(2, -2, 1, "xyz12");
    refresh_w();
    EXPECT_EQ(wtext(1, 1, 6), "  abc ") << "stops at the window's edge";
    EXPECT_EQ(wtext(2, 1, 3), "12 ");
    EXPECT_EQ(text(2, 3, 1), " ") << "nothing left of the window";
    EXPECT_EQ(text(5, 4, 1), " ") << "nothing below it";
}

TEST_F(Drawing, FormattedTextTakesUserDataThroughPercentS) {
    shown_window();
    // The per cent signs belong to the user's text. Passed as an argument they are copied as they
    // are, and the result is 8, the length of that text.
    const char* user = "100%d %s";
    EXPECT_EQ(printf_w(1, 1, 1, "%s", user), 8);
    EXPECT_EQ(printf_w(2, 1, 1, "%d-%s", 42, "x"), 4);
    EXPECT_EQ(printf_w(3, 1, 1, "%s", ""), 0);
    // The text is centred in 20 columns and the blanks count as written. "abcd" gets 8 on each
    // side; "abc" leaves 17 over, and the odd one goes to the right: 8 and 9.
    EXPECT_EQ(printf_wc(4, 1, 1, 20, "%s", "abcd"), 20);
    EXPECT_EQ(printf_wc(5, 1, 1, 20, "%s", "abc"), 20);
    refresh_w();
    EXPECT_EQ(wtext(1, 1, 8), "100%d %s");
    EXPECT_EQ(wtext(2, 1, 4), "42-x");
    EXPECT_EQ(wtext(4, 1, 20), "        abcd        ");
    EXPECT_EQ(wtext(5, 1, 20), "        abc         ");
}

TEST_F(Drawing, ABoxFlaggedCellShowsTheBoxCharacterNotTheControlCode) {
    shown_window();
    put_c(1, 1, 1 | BOX, 7);
    put_c(1, 2, 1, 7);
    refresh_w();
    EXPECT_EQ(wch(1, 1), 0xC4);
    EXPECT_EQ(wattr(1, 1), video_state().active[1]) << "the box flag is not part of the colour";
    EXPECT_EQ(wch(1, 2), 7) << "without the flag the character stays";
}

TEST_F(Drawing, EveryBoxStyleDrawsItsOwnFrame) {
    // After the style number come the four corners (top left, top right, bottom left, bottom
    // right), then the horizontal and the vertical edge.
    struct Style {
        int style;
        uint8_t tl, tr, bl, br, h, v;
    } styles[] = {
        {0, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}, {1, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
        {2, 0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}, {3, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
        {4, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}, {5, '+', '+', '+', '+', '-', '|'},
        {6, ' ', ' ', ' ', ' ', ' ', ' '},
    };
    for (const Style& s : styles) {
        Window* w = creat_w(3, 5, 5, 8);
        // Fills the window before the frame is drawn, so that a box that also cleared its inside
        // would show up at (3, 4).
        fill_w(1, 'x');
        box_w(s.style, 5);
        refresh_w();
        EXPECT_EQ(wch(1, 1), s.tl) << "style " << s.style;
        EXPECT_EQ(wch(1, 8), s.tr) << "style " << s.style;
        EXPECT_EQ(wch(5, 1), s.bl) << "style " << s.style;
        EXPECT_EQ(wch(5, 8), s.br) << "style " << s.style;
        for (int c = 2; c <= 7; ++c) EXPECT_EQ(wch(1, c), s.h) << "style " << s.style;
        EXPECT_EQ(wch(5, 4), s.h) << "style " << s.style;
        for (int r = 2; r <= 4; ++r) {
            EXPECT_EQ(wch(r, 1), s.v) << "style " << s.style;
            EXPECT_EQ(wch(r, 8), s.v) << "style " << s.style;
        }
        EXPECT_EQ(wch(3, 4), 'x') << "the inside is left alone";
        // box_w takes the style as an argument but leaves the shared setting as it was, so a style
        // drawn here does not carry over to later frames.
        EXPECT_EQ(video_state().box_style, 0) << "box_w restores the style";
        (void)w;
        delete_w();
    }
}

TEST_F(Drawing, DividersJoinTheFrameWithTees) {
    shown_window(6, 10);
    box(1, 1, 5, 6, 10);
    // Both dividers run the full size of the window, 10 columns and 6 rows, so their ends fall on
    // frame cells, and there they must become tees instead of plain line characters. The frame has
    // to be drawn first.
    hline_w(3, 1, 5, 10);
    vline_w(1, 5, 5, 6);
    refresh_w();
    EXPECT_EQ(wch(3, 1), 0xC3);
    EXPECT_EQ(wch(3, 2), 0xC4);
    EXPECT_EQ(wch(3, 10), 0xB4);
    EXPECT_EQ(wch(1, 5), 0xC2);
    EXPECT_EQ(wch(2, 5), 0xB3);
    EXPECT_EQ(wch(6, 5), 0xC1);
}

TEST_F(Drawing, BoxReturnsItsBottomRowAndNeedsTwoRowsAndColumns) {
    shown_window();
    // The arguments are row, column, colour, height and width: from row 2, four rows end at 2 + 4
    // - 1 = 5.
    EXPECT_EQ(box(2, 3, 5, 4, 6), 5);
    creat_w(10, 10, 1, 20);
    refresh_w();
    clear_written();
    // Too small for a frame, yet the bottom row is still returned: 1 + 1 - 1 = 1 here, and 5 for
    // the one-column box below. A caller cannot tell from the result whether anything was drawn.
    EXPECT_EQ(box(1, 1, 5, 1, 20), 1);
    creat_w(12, 10, 5, 1);
    EXPECT_EQ(box(1, 1, 5, 5, 1), 5);
    refresh_w();
    EXPECT_EQ(ch(9, 9), ' ') << "a one-row window gets no frame";
    EXPECT_EQ(ch(11, 9), ' ') << "a one-column window gets no frame";
}

TEST_F(Drawing, FillingAShownWindowCopiesItFirst) {
    Window* w = shown_window();
    // A window already on the screen is not filled in place. A copy becomes the current window and
    // the old one is only marked W_DEAD, so a pointer kept from before no longer names the current
    // window.
    fill_w(3, '*');
    EXPECT_NE(current_w(), w);
    EXPECT_TRUE(w->state & W_DEAD);
    refresh_w();
    // The root window and the copy: after refresh_w the dead window no longer counts.
    EXPECT_EQ(stack_size(), 2);
    EXPECT_EQ(wtext(6, 1, 20), std::string(20, '*'));
    EXPECT_EQ(written(), 6 * 20);
}

TEST_F(Drawing, ColourIndexesGoThroughTheActiveTable) {
    const uint8_t colour[16] = {0x00, 0x17, 0x30, 0x47, 0x17, 0x1F, 0x30, 0x4F,
                                0x1F, 0x1E, 0x07, 0x2F, 0x3F, 0x71, 0x5F, 0x6F};
    EXPECT_TRUE(video_state().colour);
    EXPECT_EQ(std::memcmp(video_state().active, colour, 16), 0);
    shown_window();
    // Index i goes to column i + 1, so each of the 16 entries is checked on the screen as well as
    // in the table.
    for (int i = 0; i < 16; ++i) put_c(1, i + 1, i, 'a');
    refresh_w();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(wattr(1, i + 1), colour[i]) << "index " << i;
}

TEST_F(Drawing, WithoutColourTheMonochromeTableApplies) {
    start(25, 80, false);
    const uint8_t mono[16] = {0x00, 0x07, 0x70, 0x01, 0x87, 0x0F, 0xF0, 0x09,
                              0x8F, 0x07, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07};
    EXPECT_FALSE(video_state().colour);
    EXPECT_EQ(std::memcmp(video_state().active, mono, 16), 0);
    shown_window();
    put_c(1, 1, 2, 'a');
    refresh_w();
    EXPECT_EQ(wattr(1, 1), 0x70);
    // A program's own pair of tables is chosen the same way.
    uint8_t mine_colour[16] = {}, mine_mono[16] = {};
    mine_colour[2] = 0x4E;
    mine_mono[2] = 0x0F;
    // The colour table comes first, the monochrome one second. On this screen the second becomes
    // active, so index 2 gives 0x0F, and the colour table is kept as the alternate.
    set_attr_tables(mine_colour, mine_mono);
    EXPECT_EQ(video_state().active[2], 0x0F);
    EXPECT_EQ(video_state().alternate[2], 0x4E);
}

namespace {

// The in-memory screen with a count of cursor programmings.
int cursor_calls = 0;
// Passes the call on after counting it, so mem_state().cursor still follows the changes and can be
// checked beside the count.
void counting_cursor_kind(plat::CursorKind k) {
    ++cursor_calls;
    plat::mem_screen_device().cursor_kind(k);
}

}  // namespace

TEST_F(Drawing, TheCursorIsProgrammedOnlyWhenItsStateChanges) {
    // A copy of the in-memory device with one function replaced. Everything else behaves as
    // before.
    plat::ScreenDevice counting = plat::mem_screen_device();
    counting.cursor_kind = counting_cursor_kind;
    plat::use_devices(counting, plat::mem_input_device());
    cursor_calls = 0;
    // cursor_shape returns the state it replaces, so callers can restore it later. The second call
    // finds CUR_INSERT already set and programs nothing, which leaves the count at 1.
    EXPECT_EQ(cursor_shape(CUR_INSERT), CUR_HIDDEN);
    EXPECT_EQ(cursor_shape(CUR_INSERT), CUR_INSERT);
    EXPECT_EQ(cursor_calls, 1);
    EXPECT_EQ(plat::mem_state().cursor, plat::CURSOR_BLOCK);
    EXPECT_EQ(cursor_shape(CUR_NORMAL), CUR_INSERT);
    EXPECT_EQ(plat::mem_state().cursor, plat::CURSOR_NORMAL);
    EXPECT_EQ(cursor_calls, 2);
    // Puts the plain in-memory devices back so that the counting one does not stay in use.
    plat::use_mem_devices();
}

TEST_F(Drawing, TheScreenResetLeavesForPlainOutputAndRepaintComesBack) {
    put_s(1, 1, 1, "shown");
    cursor_shape(CUR_INSERT);
    screen_reset();
    // A reference, not a copy, so the checks after repaint_w read the new state.
    const plat::MemScreenState& m = plat::mem_state();
    EXPECT_EQ(text(0, 0, 5), "     ") << "cleared";
    EXPECT_EQ(m.cursor, plat::CURSOR_NORMAL);
    EXPECT_EQ(m.cur_row, 1) << "the BIOS cursor at row 1, column 1 (0-based)";
    EXPECT_EQ(m.cur_col, 1);
    EXPECT_FALSE(m.full_screen);
    // Asked for while the screen is reset, and it does not win: repaint_w brings back CUR_INSERT,
    // the state saved by screen_reset, which shows as the block cursor.
    cursor_shape(CUR_HIDDEN);
    repaint_w();
    refresh_w();
    EXPECT_TRUE(m.full_screen);
    EXPECT_EQ(text(0, 0, 5), "shown");
    EXPECT_EQ(m.cursor, plat::CURSOR_BLOCK) << "the state from before the reset";
}
