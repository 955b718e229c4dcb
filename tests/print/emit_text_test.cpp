// Text emission, byte for byte: attribute switching, overstrike, the
// international mode, the national character sets and ATTR_REFRESH, on a
// page of two lines of ten columns.
#include "print_fixture.h"

using namespace prt;

namespace {

// One row of the table: the printer entry, the drawing and the exact bytes expected. A fill is a
// plain function pointer, so its lambda can capture nothing and draws with constants only.
struct Case {
    const char* name;
    std::string caps;          // entry lines besides the page size
    void (*fill)();
    // Compared by length, not up to a terminator. The case with NUL bytes therefore passes a
    // count: two NULs, x, two line ends and the closing NUL make 8.
    std::string want;
};

// Both lines always send their line end, drawn on or not, so "Hi" alone gives "Hi\r\n\r\n". The
// last newline here lets a case's own entry lines follow directly.
const std::string small = "NUM_LINES 2\nNUM_COLS 10\n";
const std::string switches =
    "BOLD_ON [B\nBOLD_OFF ]B\nITALIC_ON [I\nITALIC_OFF ]I\nUNDER_ON [U\nUNDER_OFF ]U\n";

}  // namespace

// The cases share a pattern: a switch is sent only where the state changes, and the last one off
// follows the final line end. Going from 12 to 16 pitch passes through the off string:
// "[12a[10[16b[10c". International mode likewise stays on across a line end, so a closing > can
// stand on the next line.
TEST_F(PrintTest, TextEmissionCases) {
    const Case cases[] = {
        {"plain text, trailing cells not sent", "", [] { put_text(1, 1, 0, "Hi"); }, "Hi\r\n\r\n"},
        {"empty cells inside a line are blanks", "", [] { put_text(1, 3, 0, "x"); put_text(2, 1, 0, "y"); },
         "  x\r\ny\r\n"},
        {"bold run in a plain line", switches,
         [] { put_text(1, 1, 0, "a"); put_text(1, 2, PA_BOLD, "bc"); put_text(1, 4, 0, "d"); },
         "a[Bbc]Bd\r\n\r\n"},
        {"attribute left on is switched off after the last line", switches,
         [] { put_text(2, 1, PA_BOLD, "x"); }, "\r\n[Bx\r\n]B"},
        {"bits switched in bit order", switches,
         [] { put_text(1, 1, PA_ITALIC | PA_UNDER, "a"); put_text(1, 2, PA_UNDER, "b"); },
         "[I[Ua]Ib\r\n\r\n]U"},
        {"ATTR_REFRESH switches off at every line end", switches + "ATTR_REFRESH\n",
         [] { put_text(1, 1, PA_BOLD, "x"); put_text(2, 1, PA_BOLD, "y"); }, "[Bx]B\r\n[By]B\r\n"},
        {"bold and underline by overstrike", "BS \\b\n",
         [] { put_text(1, 1, PA_BOLD, "ab"); put_text(1, 3, PA_UNDER, "c"); put_text(1, 4, PA_BOLD | PA_UNDER, "d"); },
         "a\ba" "b\bb" "_\bc" "_\bd\bd\r\n\r\n"},
        {"an empty underlined cell is underscore, backspace, blank", "BS \\b\n",
         [] { put_cell(1, 1, PA_UNDER | PA_BOLD, 0); put_text(1, 2, 0, "z"); }, "_\b z\r\n\r\n"},
        {"letter quality by overstrike", "BS \\b\n", [] { put_text(1, 1, PA_LQ, "q"); }, "q\bq\r\n\r\n"},
        {"no BS: neither overstrike", "", [] { put_text(1, 1, PA_BOLD | PA_UNDER | PA_LQ, "ab"); }, "ab\r\n\r\n"},
        {"switch strings win over overstrike", switches + "BS \\b\n",
         [] { put_text(1, 1, PA_BOLD | PA_UNDER, "a"); }, "[B[Ua\r\n\r\n]B]U"},
        {"pitch: CPI10 switches each pitch off", "CPI12 [12\nCPI16 [16\nCPI10 [10\n",
         [] { put_text(1, 1, PA_CPI12, "a"); put_text(1, 2, PA_CPI16, "b"); put_text(1, 3, 0, "c"); },
         "[12a[10[16b[10c\r\n\r\n"},
        {"rule in line-drawing mode with the default pieces", "BOX_ON {\nBOX_OFF }\n",
         [] { hline(1, 1, 0, 4); }, "{+--+\r\n\r\n}"},
        {"rule with the printer's pieces", "BOX1_HORIZ \\304\nBOX1_LFT_TEE \\303\nBOX1_RT_TEE \\264xyz\n",
         [] { hline(1, 2, 0, 3); }, " \xc3\xc4\xb4\r\n\r\n"},
        {"control strings holding NUL bytes", "BOLD_ON \\0\\0\nBOLD_OFF \\000\n", [] { put_text(1, 1, PA_BOLD, "x"); },
         std::string("\0\0x\r\n\r\n\0", 8)},
        {"LF string in text mode", "LF \\r\\n\n", [] { put_text(1, 1, 0, "a"); }, "a\r\r\n\r\r\n"},
        {"undefined LF sends nothing", "LF\n", [] { put_text(1, 1, 0, "a"); put_text(2, 1, 0, "b"); }, "ab"},
        {"international mode", "INTL_ON <\nINTL_OFF >\n",
         [] { put_text(1, 1, 0, "a\x81\xe1" "b\xb0\xaf"); put_text(2, 1, 0, "\x80" "c"); },
         "a<\x81\xe1>b\xb0<\xaf\r\n\x80>c\r\n"},
        {"INTL_ON without INTL_OFF is no mode", "INTL_ON <\n", [] { put_text(1, 1, 0, "\x81"); }, "\x81\r\n\r\n"},
        {"national set: German", "INTL_ISO 2\nISO_USA <US>\nISO_GERMANY <DE>\n",
         [] { put_text(1, 1, 0, "\x81#a\x84"); },
         "<DE>\x7d<US>#a<DE>\x7b\r\n\r\n"},
        {"national set: character missing in the preferred set", "INTL_ISO 3\nISO_UK <UK>\nISO_NORWAY <NO>\n",
         [] { put_text(1, 1, 0, "a\x81z\x9c"); },
         "<UK>a<NO>\x7ez<UK>\x23\r\n\r\n"},
        {"national set: an accent printed as its plain letter", "INTL_ISO 1\nISO_USA <US>\nISO_FRANCE <FR>\n",
         [] { put_text(1, 1, 0, "\x82\x83"); }, "<FR>\x7b<US>\x61\r\n\r\n"},
        {"national set beyond the ten sends no string", "INTL_ISO 12\nISO_USA <US>\n",
         [] { put_text(1, 1, 0, "a\x81#"); }, "a\x7e<US>#\r\n\r\n"},
        {"a bit without a string splits no run and sends nothing", "BOLD_ON [B\nBOLD_OFF ]B\n",
         [] { put_text(1, 1, PA_ITALIC, "a"); put_text(1, 2, PA_ITALIC | PA_BOLD, "b"); put_text(1, 3, PA_UNDER, "c");
              // Only bold has strings here, so d sends "[B" and nothing for its underline. Bold is
              // still on when the page ends, hence the "]B" after the last CR LF.
              put_text(2, 1, PA_BOLD | PA_UNDER, "d"); },
         "a[Bb]Bc\r\n[Bd\r\n]B"},
        {"a bit with only its on string", "UNDER_ON [U\n",
         [] { put_text(1, 1, PA_UNDER, "a"); put_text(1, 2, 0, "b"); put_text(1, 3, PA_UNDER, "c"); },
         "[Uab[Uc\r\n\r\n"},
        {"a line feed in a cell goes out as CR LF", switches,
         [] { put_text(1, 1, 0, "a\nb"); put_text(1, 4, PA_BOLD, "\n"); }, "a\r\nb[B\r\n\r\n\r\n]B"},
        {"without a string at all every line is one run", "",
         [] { put_text(1, 1, PA_BOLD, "ab"); put_text(1, 4, PA_UNDER, "c"); put_text(2, 2, PA_ITALIC, "d"); },
         "ab c\r\n d\r\n"},
    };
    for (const Case& c : cases) {
        // State such as the selected national set outlasts a close, so each case starts from a
        // reset, before its own port path and printer entry are set.
        reset_all();
        plat::port_state().lp_base = (dir / "lp").string();
        prtcap_with(small + c.caps);
        // The check does not stop the loop: a failing case is reported by name and the others
        // still run.
        EXPECT_EQ(print_one("P", c.fill), c.want) << c.name;
    }
}

TEST_F(PrintTest, EmptyPageOfTheDefaultPrinter) {
    // A page with nothing drawn still sends all its line ends, 66 of them for this printer.
    EXPECT_EQ(print_one("", [] {}), crlf_lines(66));
}

// The three prints depend on each other and on there being no reset between them. The second needs
// no "<DE>" because the first left German selected. In the third, a has the same code in both sets
// and causes no switch, while @ is absent from the German set and brings "<US>".
TEST_F(PrintTest, NationalSetLastsAcrossPagesAndDevices) {
    prtcap_with(small + "INTL_ISO 2\nISO_USA <US>\nISO_GERMANY <DE>\n");
    EXPECT_EQ(print_one("P", [] { put_text(1, 1, 0, "\x81"); }), "<DE>\x7d\r\n\r\n");
    EXPECT_EQ(print_one("P", [] { put_text(1, 1, 0, "\x81"); }), "\x7d\r\n\r\n");
    EXPECT_EQ(print_one("P", [] { put_text(1, 1, 0, "a@"); }), "a<US>@\r\n\r\n");
}

TEST_F(PrintTest, ReportLayoutOnAShorterPageLosesTheLowerLines) {
    prtcap_with("NUM_LINES 3\nNUM_COLS 4\n");
    const std::string out = print_one("P", [] {
        put_text(1, 1, 0, "abcdef");   // cut at the page width
        put_text(4, 1, 0, "lost");
        // Rows and columns count from 1, so row 0 and column 0 are off the page and leave no
        // trace.
        put_cell(0, 1, 0, 'x');
        put_cell(1, 0, 0, 'x');
        put_cell(2, 5, 0, 'x');
        put_cell(3, 4, 0, 'e');
    });
    EXPECT_EQ(out, "abcd\r\n\r\n   e\r\n");
}

TEST_F(PrintTest, ManyPagesToAFileArriveWhole) {
    // Pages gather into large writes on an output file: far more than one
    // write's worth comes out complete and in order at the close.
    prtcap_with("NUM_LINES 60\nNUM_COLS 80\nBOLD_ON [B\nBOLD_OFF ]B\n");
    open_dev("out", "", "P");
    std::string want;
    for (int page = 1; page <= 300; ++page) {
        std::string expect;
        // Odd rows are bold and even rows plain, and text starts at column 3 after two blanks. Row
        // 60 is plain, so every page ends with bold off and the next one starts the same way, with
        // no "]B" left over at the close.
        for (int row = 1; row <= 60; ++row) {
            const std::string text = "page " + std::to_string(page) + " row " + std::to_string(row);
            put_text(row, 3, row % 2 ? PA_BOLD : 0, text);
            // Bold stays on to the next line's first cell, which is plain.
            expect += (row % 2 ? "  [B" + text : "]B  " + text) + "\r\n";
        }
        want += expect;
        ASSERT_EQ(print_page(), 0);
        clear_page();
    }
    // Output may still be held back until the close, so the file is read only after the close has
    // succeeded.
    ASSERT_EQ(close_dev(), 0);
    // Guards the test's own premise that the output is large; the text built above comes to
    // 368,820 bytes.
    EXPECT_GT(want.size(), 300000u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both strings in full.
    EXPECT_TRUE(read_file("out") == want);
}
