// The page buffer and its drawing helpers, and the alignment page as text.
#include "print_fixture.h"

#include <cstring>
#include <tuple>
#include <vector>

using namespace prt;

TEST_F(PrintTest, AlignmentPageAsText) {
    const std::string out = print_one("", [] { align_page(66, 80); });
    std::string want;
    auto rule = [](const char* label) {
        std::string r = "+" + std::string(78, '-') + "+";
        r.replace(37, 5, label);     // centred: column 1 + (80 - 5) / 2 = 38
        return r + "\r\n";
    };
    want += rule(" TOF ");
    want += "\r\n";
    std::string hundreds, tens, units;
    for (int k = 1; k <= 80; ++k) {
        char num[8];
        std::snprintf(num, sizeof num, "%3d", k);
        hundreds += num[0];
        tens += num[1];
        units += num[2];
    }
    want += hundreds + "\r\n" + tens + "\r\n" + units + "\r\n";
    for (int r = 6; r <= 65; ++r) want += "\r\n";
    want += rule(" BOF ");
    // Then the page the fixture prints after it, cleared by the alignment.
    EXPECT_EQ(out, want + crlf_lines(66));
    // The page is cleared after printing.
    for (uint8_t c : dev_state().page.chars) ASSERT_EQ(c, 0);
}

TEST_F(PrintTest, AlignmentPageSwitchesBoldAndLineDrawing) {
    prtcap_with("NUM_LINES 3\nNUM_COLS 12\nBOLD_ON [B\nBOLD_OFF ]B\nBOX_ON {\nBOX_OFF }\n");
    const std::string out = print_one("P", [] { align_page(3, 12); });
    // The labels keep the line-drawing bit off: they are bold text over the
    // rule; line-drawing mode stays on from the end of line 1 to line 3.
    EXPECT_EQ(out.substr(0, 21), "{+--[B} TOF ]B{---+\r\n");
    EXPECT_EQ(out.substr(21), "\r\n+--[B} BOF ]B{---+\r\n}" + crlf_lines(3));
}

TEST_F(PrintTest, DrawingHelpers) {
    prtcap_with("NUM_LINES 4\nNUM_COLS 10\n");
    open_dev("out", "", "P");
    EXPECT_EQ(put_ntext(1, 1, PA_BOLD, "abcdef", 3), 3);
    EXPECT_EQ(put_ntext(1, 9, 0, "xyz", 5), 3);            // counts what it wrote into the text, cut at the page
    EXPECT_EQ(put_text(2, 1, 0, std::string("ab\0cd", 5)), 2);   // stops at the end of the text
    EXPECT_EQ(put_fmt(3, 2, 0, "%s-%d", "n", 42), 4);
    EXPECT_EQ(put_fmt(4, 1, 0, "%s", std::string(100, 'w').c_str()), 29);   // NUM_COLS + 19
    const PageBuffer& p = dev_state().page;
    EXPECT_EQ(p.ch(1, 1), 'a');
    EXPECT_EQ(p.attr(1, 3), PA_BOLD);
    EXPECT_EQ(p.ch(1, 4), 0);
    EXPECT_EQ(p.ch(1, 10), 'y');
    EXPECT_EQ(p.ch(2, 3), 0);
    EXPECT_EQ(p.ch(3, 4), '4');
    clear_page();
    // Centring rounds down, also for text wider than the width.
    EXPECT_EQ(put_fmt_ctr(1, 1, 6, 0, "%s", "abc"), 3);     // starts at 1 + 3 / 2 = 2
    EXPECT_EQ(p.ch(1, 2), 'a');
    EXPECT_EQ(put_fmt_ctr(2, 4, 2, 0, "%s", "abcde"), 5);   // starts at 4 + (-3) / 2 rounded down = 2
    EXPECT_EQ(p.ch(2, 2), 'a');
    EXPECT_EQ(p.ch(2, 1), 0);
    // Rules of one and two cells, and one that runs off the page.
    hline(3, 1, 0, 1);
    hline(3, 3, 0, 2);
    hline(4, 8, PA_BOLD, 5);
    EXPECT_EQ(p.ch(3, 1), '+');
    EXPECT_EQ(p.ch(3, 2), 0);
    EXPECT_EQ(p.ch(3, 3), '+');
    EXPECT_EQ(p.ch(3, 4), '+');
    EXPECT_EQ(p.ch(4, 9), '-');
    EXPECT_EQ(p.attr(4, 9), PA_BOLD | PA_BOX);
    rep_cell(1, 9, PA_UNDER, '=', 5);
    EXPECT_EQ(p.ch(1, 10), '=');
    close_dev();
}

TEST_F(PrintTest, TextAndRunsOffEveryEdgeOfThePage) {
    prtcap_with("NUM_LINES 3\nNUM_COLS 6\n");
    open_dev("out", "", "P");
    const PageBuffer& p = dev_state().page;
    const auto row = [&p](int r) {
        std::string s;
        for (int c = 1; c <= 6; ++c) s += p.ch(r, c) ? char(p.ch(r, c)) : '.';
        return s;
    };
    EXPECT_EQ(put_text(1, -1, PA_BOLD, "abcd"), 4);     // starts left of the page
    EXPECT_EQ(put_ntext(2, 4, 0, "wxyz", -2), 0);
    EXPECT_EQ(put_ntext(2, 5, 0, "wxyz", 9), 4);        // runs off the right edge
    EXPECT_EQ(put_text(0, 1, 0, "lost"), 4);            // rows outside the page
    EXPECT_EQ(put_text(4, 1, 0, "lost"), 4);
    EXPECT_EQ(put_text(3, 7, 0, "lost"), 4);            // wholly right of the page
    EXPECT_EQ(put_text(3, -9, 0, "lost"), 4);           // wholly left of it
    EXPECT_EQ(put_text(3, 2, 0, ""), 0);
    rep_cell(3, 0, PA_UNDER, '-', 3);
    rep_cell(3, 5, 0, '+', 10);
    rep_cell(0, 1, 0, '!', 6);
    rep_cell(3, 3, 0, '!', 0);
    EXPECT_EQ(row(1), "cd....");
    EXPECT_EQ(p.attr(1, 1), PA_BOLD);
    EXPECT_EQ(p.attr(1, 3), 0);
    EXPECT_EQ(row(2), "....wx");
    EXPECT_EQ(row(3), "--..++");
    EXPECT_EQ(p.attr(3, 2), PA_UNDER);

    // A run to fill in: given only when every cell of it is on the page.
    clear_page();
    uint8_t* cells = put_run(2, 3, PA_BOLD, 4);
    ASSERT_NE(cells, nullptr);
    std::memcpy(cells, "wxyz", 4);
    EXPECT_EQ(row(2), "..wxyz");
    EXPECT_EQ(p.attr(2, 3), PA_BOLD);
    EXPECT_EQ(p.attr(2, 6), PA_BOLD);
    EXPECT_EQ(p.attr(2, 2), 0);
    EXPECT_NE(put_run(3, 1, 0, 6), nullptr);
    EXPECT_NE(put_run(1, 4, 0, 0), nullptr);
    for (const auto& [r, c, n] : std::vector<std::tuple<int, int, int>>{
             {1, 4, 4}, {1, 0, 2}, {0, 1, 1}, {4, 1, 1}, {1, 7, 1}, {1, 1, -1}})
        EXPECT_EQ(put_run(r, c, PA_UNDER, n), nullptr) << r << " " << c << " " << n;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 6; ++c) EXPECT_NE(p.attr(r, c), PA_UNDER) << r << " " << c;
    close_dev();
}

TEST_F(PrintTest, PageOfZeroSizeDropsEverything) {
    prtcap_with("NUM_LINES 0\nNUM_COLS 0\n");
    EXPECT_EQ(print_one("P", [] {
        put_text(1, 1, 0, "x");
        align_page(0, 0);
    }), "");
}
