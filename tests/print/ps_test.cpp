// PostScript output, line by line: the prolog, the page lines, font choice,
// escapes, scaling and shifts, and the end-of-job bytes.
#include "print_fixture.h"

using namespace prt;

namespace {

std::size_t count(const std::string& s, const std::string& what) {
    // The search goes on one character behind the last hit, not behind its end, so hits that share
    // a line end are all counted.
    std::size_t n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// Lines as they reach the device: each ended by CR CR LF.
std::string L(std::initializer_list<const char*> lines) {
    // An empty string in the list stands for an empty line, as it still gets its line end.
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\r\n";
    return s;
}

}  // namespace

// No page is printed between open and close, so the file holds just the prolog and the two closing
// bytes. Each block below must appear without a gap, but the order of the blocks among themselves
// is not checked.
TEST_F(PrintTest, PrologLineByLineAndEndOfJob) {
    prtcap_with("POSTSCRIPT\n");
    open_dev("out.ps", "", "P");
    EXPECT_EQ(close_dev(), 0);
    const std::string ps = read_file("out.ps");
    // The four lines make 13 + 3 + 42 + 23 = 81 bytes, so the comparison takes in everything but
    // the last line feed.
    EXPECT_EQ(ps.substr(0, 80), L({"%!PS-Adobe", "", "/undershow {      % show with underline", "\tdup stringwidth pop"})
                                    .substr(0, 80));
    // The font gives its underline position and thickness in thousandths of the size, hence the
    // multiplication by ps and the division by 1000: a position of -100 at 12 points lowers the
    // line by 1.2 points.
    EXPECT_NE(ps.find(L({"", "/uline {      % do the underlining", "\t/ps exch def", "\tgsave",
                         "\tcurrentfont /FontInfo get dup",
                         "\t/UnderlinePosition get ps mul 1000 div 0 exch rmoveto exch 0 rlineto",
                         "\t/UnderlineThickness get ps mul 1000 div setlinewidth stroke", "\tgrestore", "\t} def",
                         "", "/dbl-height {      % double the y-scale", "\t1 2 scale", "\t} def"})),
              std::string::npos);
    // The two factors undo each other, 2/3 * 3/2 = 1, so expand brings back the width that
    // condense took away.
    EXPECT_NE(ps.find(L({"/condense {      % 2/3 the x-scale", "\t2 3 div 1 scale", "\t} def", "",
                         "/expand {      % 3/2 the x-scale", "\t1.5 1 scale", "\t} def", "",
                         "% Define the PC line drawing character set (LineChars),",
                         "% and the bold equivalent (LineChars-Bold).", "% "})),
              std::string::npos);
    // A character 1000 units wide becomes 0.6 of the font size, the same as Courier: 7.2 points at
    // size 12, or ten to the inch. That keeps box lines in step with text. Codes without a drawing
    // are first set to .notdef, so they print nothing.
    EXPECT_NE(ps.find(L({"/FontMatrix [.0006 0 0 .001 0 0] def", "/FontBBox [0 0 1000 1000] def",
                         "/Encoding 256 array def", "0 1 255 { Encoding exch /.notdef put } for",
                         "Encoding 16#b0 /shade_block put", "Encoding 16#b3 /vertical put",
                         "Encoding 16#b4 /right_tee put", "Encoding 16#b6 /dsright_tee put"})),
              std::string::npos);
    // The 45 entries are the 44 drawn characters and .notdef, so a new character needs a larger
    // dictionary as well as its own encoding line.
    EXPECT_NE(ps.find(L({"Encoding 16#df /top_block put", "", "/CharProcs 45 dict def",
                         "CharProcs begin           % The functions for each character", "/.notdef {", "\t} def",
                         "/solid_block {", "\tnewpath", "\t0 0 moveto 1000 0 lineto 1000 1000 lineto 0 1000 lineto ",
                         "\tclosepath", "\tfill", "\t} def", "/shade_block {", "\tnewpath",
                         "\t125 0 moveto 250 0 lineto 625 0 moveto 750 0 lineto ",
                         "\t375 62 moveto 500 62 lineto 875 62 moveto 1000 62 lineto "})),
              std::string::npos);
    EXPECT_NE(ps.find(L({"\t375 930 moveto 500 930 lineto 875 930 moveto 1000 930 lineto ", "\tstroke", "\t} def",
                         "/horizontal {", "\tnewpath", "\t0 500 moveto 1000 500 lineto ", "\tstroke", "\t} def"})),
              std::string::npos);
    EXPECT_NE(ps.find(L({"/dcross {", "\tnewpath", "\t0 500 moveto 400 500 lineto 400 0 lineto ",
                         "\t0 700 moveto 400 700 lineto 400 1000 lineto ",
                         "\t600 0 moveto 600 500 lineto 1000 500 lineto ",
                         "\t600 1000 moveto 600 700 lineto 1000 700 lineto ", "\tstroke", "\t} def"})),
              std::string::npos);
    // The line width is set before the character's procedure runs, so the drawings carry no width
    // of their own and the bold font can reuse them unchanged.
    EXPECT_NE(ps.find(L({"/bot_block {", "\tnewpath", "\t0 500 moveto 1000 500 lineto 1000 0 lineto 0 0 lineto ",
                         "\tclosepath", "\tfill", "\t} def", "end", "", "/BuildChar {", "\t40 setlinewidth",
                         "\t1000 0", "\t0 0 1000 1000", "\tsetcachedevice", "\texch", "\tbegin",
                         "\t\tEncoding exch get", "\t\tCharProcs exch get", "\tend", "\texec", "\t} def", "", "end",
                         "", "/LineChars exch definefont pop", "",
                         "% Now copy the LineChars font and modify the line width for -Bold",
                         "/makelinecharsbolddict 7 dict def", "/MakeLineChars-BoldFont {",
                         "\tmakelinecharsbolddict begin", "", "\t/linecharsdict /LineChars findfont def", ""})),
              std::string::npos);
    EXPECT_NE(ps.find(L({"\tlinecharsdict", "\t{ exch dup /FID ne", "\t\t{ exch linecharsbolddict 3 1 roll put }",
                         "\t\t{ pop pop }", "\t\tifelse", "\t} forall", "", "\tlinecharsbolddict begin",
                         "\t/BuildChar {", "\t\t80 setlinewidth", "\t\t1000 0", "\t\t0 0 1000 1000",
                         "\t\tsetcachedevice", "\t\texch", "\t\tbegin", "\t\t\tEncoding exch get",
                         "\t\t\tCharProcs exch get", "\t\tend", "\t\texec", "\t\t} def", "\tend", "",
                         "\t/LineChars-Bold linecharsbolddict definefont pop", "\tend", "\t} def", "",
                         "MakeLineChars-BoldFont", "", "% End of Prolog", "", ""}) +
                          "\x04\x1a"),
              std::string::npos);
    EXPECT_EQ(ps.substr(ps.size() - 2), "\x04\x1a");
    EXPECT_EQ(count(ps, "Encoding 16#"), 44u);
    // Each drawn character opens with newpath; .notdef is empty and does not count, so the number
    // equals that of the encoding lines.
    EXPECT_EQ(count(ps, " {\r\r\n\tnewpath\r\r\n"), 44u);
    EXPECT_EQ(count(ps, "\r\r\n\tstroke\r\r\n"), 41u);
    // The 41 outlines and 3 filled shapes add up to the 44 characters, so none ends without
    // painting.
    EXPECT_EQ(count(ps, "\r\r\n\tfill\r\r\n"), 3u);
    // Only line ends of the stream: no bare line feed anywhere.
    EXPECT_EQ(count(ps, "\n"), count(ps, "\r\r\n"));
}

// Line n starts at x = 18 and y = 768 - 12 * n: 756, 744 and 732 for the three lines. A new
// segment begins where the attribute or the font changes, but a font line is written only if the
// font or size differs from the one in force. Cells behind the last text of a line are not
// written.
TEST_F(PrintTest, PostScriptPageCases) {
    struct Case {
        const char* name;
        std::string caps;
        // A plain function pointer, so the lambdas cannot capture anything; they act on the
        // printer page through the global calls.
        void (*fill)();
        std::string want;    // from the page's first line to its last
    } cases[] = {
        {"Hello", "", [] { put_text(1, 1, 0, "Hello"); },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier findfont 12 scalefont setfont",
            "(Hello) show", "showpage pg restore"})},
        {"bold in the middle of a plain line", "",
         [] { put_text(2, 1, 0, "ab"); put_text(2, 3, PA_BOLD, "CD"); put_text(2, 5, 0, "ef"); },
         L({"% Beginning of Page", "/pg save def", "18 744 moveto ", "/Courier findfont 12 scalefont setfont",
            "(ab) show", "/Courier-Bold findfont 12 scalefont setfont", "(CD) show",
            "/Courier findfont 12 scalefont setfont", "(ef) show", "showpage pg restore"})},
        {"blank lines write nothing; empty cells are blanks", "",
         [] { put_cell(1, 5, 0, 0); put_text(3, 3, 0, "x%"); },
         L({"% Beginning of Page", "/pg save def", "18 732 moveto ", "/Courier findfont 12 scalefont setfont",
            "(  x%) show", "showpage pg restore"})},
        {"escapes and the international font", "INTL_PS Times-Roman\n",
         [] { put_text(1, 1, 0, "(a)\\\x82" "\x01z"); },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier findfont 12 scalefont setfont",
            "(\\(a\\)\\\\) show", "/Times-Roman findfont 12 scalefont setfont", "(\\202) show",
            "/Courier findfont 12 scalefont setfont", "(\\001z) show", "showpage pg restore"})},
        {"without INTL_PS the flag only ends a segment", "",
         [] { put_text(1, 1, 0, "a\x82"); },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier findfont 12 scalefont setfont",
            "(a) show", "(\\202) show", "showpage pg restore"})},
        {"underline at any size", "", [] { put_text(1, 1, PA_UNDER | PA_CPI12, "u"); },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier findfont 10 scalefont setfont",
            "12 (u) undershow", "showpage pg restore"})},
        {"font names and sizes", "",
         [] {
             // Each cell has its own attributes, so each becomes a segment with its own font line.
             // Size follows the pitch: 24 points for PA_CPI5, 8 for PA_CPI16, and 12 where no
             // pitch is given.
             put_cell(1, 1, PA_ITALIC, 'a');
             put_cell(1, 2, PA_ITALIC | PA_BOLD, 'b');
             put_cell(1, 3, PA_PROP | PA_ITALIC | PA_CPI5, 'c');
             // A box cell takes its font from LineChars whatever else is set: bold picks the
             // heavier version and italic has no effect. Codes above 127 are written in octal, so
             // 0xC4 = 196 becomes \304.
             put_cell(1, 4, PA_BOX | PA_BOLD | PA_ITALIC | PA_CPI16, '\xc4');
             put_cell(1, 5, PA_BOX | PA_ITALIC, '\xb3');
             put_cell(1, 6, PA_PROP | PA_BOLD, 'd');
         },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier-Oblique findfont 12 scalefont setfont",
            "(a) show", "/Courier-BoldOblique findfont 12 scalefont setfont", "(b) show",
            "/Helvetica-Oblique findfont 24 scalefont setfont", "(c) show",
            "/LineChars-Bold findfont 8 scalefont setfont", "(\\304) show",
            "/LineChars findfont 12 scalefont setfont", "(\\263) show",
            "/Helvetica-Bold findfont 12 scalefont setfont", "(d) show", "showpage pg restore"})},
        {"same font, new attribute: no font line", "",
         [] { put_cell(1, 1, PA_CONDENSED | PA_DBL_WIDE | PA_DBL_HIGH, 'w'); put_cell(1, 2, 0, 'n'); },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier findfont 12 scalefont setfont",
            "dbl-width", "dbl-height", "condense", "(w) show", "half-width", "half-height", "expand", "(n) show",
            "showpage pg restore"})},
        {"subscript and superscript shifts", "",
         [] {
             // The shifts are relative moves, so each must be undone when the attribute ends: 3
             // down for the subscript and 3 up again before the c, then the reverse for the
             // superscript. A missed return would leave the rest of the line off its height.
             put_cell(1, 1, 0, 'a');
             put_cell(1, 2, PA_SUB, 'b');
             put_cell(1, 3, 0, 'c');
             put_cell(1, 4, PA_SUPER, 'd');
             put_cell(1, 5, 0, 'e');
         },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier findfont 12 scalefont setfont",
            "(a) show", "0 -3 rmoveto", "(b) show", "0 3 rmoveto", "(c) show", "0 3 rmoveto", "(d) show",
            "0 -3 rmoveto", "(e) show", "showpage pg restore"})},
        {"every line selects nothing new; the first of a line after a change does", "",
         [] { put_text(1, 1, PA_BOLD, "x"); put_text(2, 1, PA_BOLD, "y"); },
         L({"% Beginning of Page", "/pg save def", "18 756 moveto ", "/Courier-Bold findfont 12 scalefont setfont",
            "(x) show", "18 744 moveto ", "(y) show", "showpage pg restore"})},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the loaded state is cleared first and a capability such
        // as INTL_PS from one case cannot reach the next.
        prt::prtcap_reset();
        prtcap_with("POSTSCRIPT\nNUM_LINES 3\nNUM_COLS 20\n" + c.caps);
        const std::string ps = print_one("P", c.fill);
        const std::size_t from = ps.find("% Beginning of Page");
        // Has to stop the test here, because substr with npos as its start would throw.
        ASSERT_NE(from, std::string::npos) << c.name;
        // Leaves out the prolog in front and the two end-of-job bytes behind, so the cases
        // describe the page alone.
        EXPECT_EQ(ps.substr(from, ps.size() - 2 - from), c.want) << c.name;
    }
}

TEST_F(PrintTest, EveryPageSelectsItsFontAgain) {
    prtcap_with("POSTSCRIPT\nNUM_LINES 3\nNUM_COLS 20\n");
    open_dev("out.ps", "", "P");
    put_text(1, 1, 0, "one");
    print_page();
    // Each page stands between save and restore, and restore also drops the font selected inside.
    // The second page therefore has to name Courier again although nothing changed.
    print_page();     // the page is not cleared by printing
    clear_page();
    print_page();
    close_dev();
    const std::string ps = read_file("out.ps");
    EXPECT_EQ(count(ps, "% Beginning of Page"), 3u);
    // Three pages but two font lines: the cleared page has no text and so selects no font, yet it
    // still begins and ends like the others.
    EXPECT_EQ(count(ps, "/Courier findfont 12 scalefont setfont"), 2u);
    EXPECT_EQ(count(ps, "(one) show"), 2u);
    EXPECT_EQ(count(ps, "showpage pg restore"), 3u);
}

TEST_F(PrintTest, LongRunsOfEscapesAreSplitIntoShows) {
    prtcap_with("POSTSCRIPT\nNUM_LINES 1\nNUM_COLS 250\n");
    // The code 1 is written as \001, so the line takes 250 * 4 = 1000 bytes. A segment of 512
    // bytes holds at most 128 such cells, which makes two the smallest possible number of shows.
    const std::string ps = print_one("P", [] { rep_cell(1, 1, 0, 0x01, 250); });
    // 250 cells of four bytes each cannot go into one 512-byte segment.
    EXPECT_EQ(count(ps, ") show"), 2u);
    // All 250 escapes are whole: a split in the middle of one would lose it from this count, and a
    // cell dropped or repeated at the seam would change it.
    EXPECT_EQ(count(ps, "\\001"), 250u);
}
