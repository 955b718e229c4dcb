// The capability file: escapes, the token table, the printer list and the
// loading of one entry, with its warnings and fatal messages.
#include "print_fixture.h"

#include <algorithm>
#include <cstring>

using namespace prt;

namespace {

// The values come as int so that 27, 0 or 255 can stand in one list without casts. Each is
// narrowed to a char and appended, so a 0 becomes a real byte of the result and counts in its
// length.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

}  // namespace

// Each row is compared as std::string, with its length, because some results hold zero bytes that
// a C-string comparison would stop at.
TEST(PrtcapEscapes, TableOfWrittenForms) {
    struct Case {
        // C++ halves the backslashes first: the source "\\E4" reaches convert_escapes as the three
        // characters \E4 and comes back as two bytes, 27 and '4'.
        const char* written;
        std::string want;
    } cases[] = {
        {"\\E4", bytes({27, '4'})},
        {"\\S\\b\\f\\n\\r\\t", bytes({32, 8, 12, 10, 13, 9})},
        {"\\033", bytes({27})},
        {"\\0", std::string(1, '\0')},
        {"a\\0b", std::string("a\0b", 3)},
        {"\\1234", bytes({0123, '4'})},      // three octal digits at most
        {"\\08", bytes({0, '8'})},           // 8 is not an octal digit
        {"\\777", bytes({0777 & 0xFF})},     // above 255: the low eight bits
        {"\\400", bytes({0})},
        {"\\\\", "\\"},
        {"\\x", "x"},
        {"\\e", "e"},                        // escapes are case-sensitive
        {"ab\\", "ab\\"},                    // a lone backslash at the end stands for itself
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(convert_escapes(c.written), c.want) << c.written;
}

// The limit counts converted bytes, not written characters: 200 escapes of four characters are 800
// characters of input, and the first 128 of the 200 resulting bytes are kept.
TEST(PrtcapEscapes, StringsAreCutAt128Bytes) {
    EXPECT_EQ(convert_escapes(std::string(300, 'x')).size(), 128u);
    std::string octal;
    for (int i = 0; i < 200; ++i) octal += "\\033";
    EXPECT_EQ(convert_escapes(octal), std::string(128, '\x1b'));
}

// The numbers are positions in token_names, so inserting a token in the middle shifts the ones
// after it and breaks the samples here. The samples sit mostly at the ends of groups, where such a
// shift shows.
TEST(PrtcapTokens, NumberedInOrder) {
    EXPECT_EQ(TOKEN_COUNT, 105);
    struct {
        const char* name;
        int number;
    } cases[] = {{"NUM_LINES", 0},   {"NUM_COLS", 1},   {"BS", 2},         {"LF", 7},
                 {"ITALIC_ON", 8},   {"CONDENSED_OFF", 27}, {"BOX_ON", 28}, {"SOLID_BLOCK", 30},
                 {"BOX1_VERT", 34},  {"BOX1_CROSS", 44}, {"BOX2_VERT", 45}, {"BOX4_CROSS", 77},
                 {"LPI1", 78},       {"LPI12", 84},     {"CPI5", 85},      {"CPI16", 88},
                 {"POSTSCRIPT", 89}, {"ATTR_REFRESH", 90}, {"INTL_ON", 91}, {"INTL_ISO", 93},
                 {"ISO_USA", 94},    {"ISO_NORWAY", 103}, {"INTL_PS", 104}};
    for (const auto& c : cases) {
        EXPECT_EQ(token_number(c.name), c.number) << c.name;
        EXPECT_STREQ(token_names[c.number], c.name);
    }
    // Lookup is exact: neither lower case nor a trailing space is forgiven, and a word that is not
    // in the table gives -1.
    EXPECT_EQ(token_number("bold_on"), -1);
    EXPECT_EQ(token_number("BOLD_ON "), -1);
    // The round trip also proves the names distinct: if two entries were equal, one name would
    // have to give two numbers.
    for (int k = 0; k < TOKEN_COUNT; ++k) EXPECT_EQ(token_number(token_names[k]), k);
}

TEST_F(PrintTest, DefaultsBeforeAnyEntry) {
    EXPECT_EQ(page_lines(), 66);
    EXPECT_EQ(page_cols(), 80);
    EXPECT_EQ(cap(CR).bytes, "\r");
    EXPECT_EQ(cap(LF).bytes, "\n");
    // The four tokens checked above have defaults and are left out; the others must count as
    // undefined until an entry gives them a value.
    for (int k = 0; k < TOKEN_COUNT; ++k)
        if (k != NUM_LINES && k != NUM_COLS && k != CR && k != LF) {
            EXPECT_FALSE(has_cap(k)) << token_names[k];
        }
}

TEST_F(PrintTest, EntryValuesByKind) {
    // The entry mixes the forms a line can take: a tab or blanks as separator, indentation,
    // comments on their own line or after a value, blank lines, a repeated token, and tokens with
    // no value.
    const std::string file =
        "text before the first entry\n"
        "BEGIN(P)\n"
        "ITALIC_ON \\E4 # a comment after the value\n"
        "NUM_LINES 72\n"
        "NUM_COLS\t300\n"
        "POSTSCRIPT\n"
        "   \t BOLD_ON \\EE\n"
        "# a comment line\n"
        "   # an indented comment\n"
        "\n"
        "   \t\n"
        "UNDER_ON first\n"
        "UNDER_ON second\n"
        "BS\n"
        "INTL_ISO -1\n"
        "LF \\r\\n#comment touching the value\n"
        "CPI10 a#b\n"
        "END\n";
    ASSERT_EQ(load_printer_text(file, "P"), 0);
    // The blank between the value and its # is dropped too, so two bytes remain and not three.
    EXPECT_EQ(cap(ITALIC_ON).bytes, bytes({27, '4'}));
    EXPECT_EQ(page_lines(), 72);
    EXPECT_EQ(page_cols(), 44);            // 300 modulo 256
    EXPECT_TRUE(has_cap(POSTSCRIPT));
    // POSTSCRIPT stands without a value and is still defined, stored as the single byte 1. BS
    // below, written the same way, stays undefined, so a missing value has no one meaning for the
    // whole table.
    EXPECT_EQ(cap(POSTSCRIPT).bytes, bytes({1}));
    EXPECT_EQ(cap(BOLD_ON).bytes, bytes({27, 'E'}));
    EXPECT_EQ(cap(UNDER_ON).bytes, "second");   // the last value holds
    EXPECT_FALSE(has_cap(BS));                  // no value: undefined
    // Numbers are held in one byte, so -1 reads back as 255, just as 300 reads back as 44.
    EXPECT_EQ(cap_num(INTL_ISO), 255);
    EXPECT_EQ(cap(LF).bytes, "\r\n");
    // A # ends the value even in the middle of a word: "a#b" leaves "a".
    EXPECT_EQ(cap(CPI10).bytes, "a");
    EXPECT_EQ(cap(CR).bytes, "\r");             // defaults stay unless replaced
}

TEST_F(PrintTest, NumbersOfAnyLengthWrapModulo256) {
    // NUM_COLS has a value here, though one without digits, so it becomes 0 and replaces the
    // default of 80. A token with no value behaves differently, as the next test shows.
    ASSERT_EQ(load_printer_text("BEGIN(P)\nNUM_LINES 99999999999999999999999\nNUM_COLS abc\nEND\n", "P"), 0);
    // 10^23 - 1 modulo 256
    unsigned v = 0;
    // Keeping the low eight bits at each step gives the same remainder as the full number would:
    // 9, 99, then 999 becomes 231, and from the eighth digit on it stays at 255.
    for (int i = 0; i < 23; ++i) v = (v * 10 + 9) & 0xFF;
    EXPECT_EQ(page_lines(), int(v));
    EXPECT_EQ(page_cols(), 0);
}

TEST_F(PrintTest, PageSizeWithoutAValueKeepsTheDefault) {
    ASSERT_EQ(load_printer_text("BEGIN(P)\nNUM_LINES\nNUM_COLS\nEND\n", "P"), 0);
    // has_cap is false although page_lines still gives 66, so has_cap does not tell whether a page
    // size is available.
    EXPECT_FALSE(has_cap(NUM_LINES));
    EXPECT_EQ(page_lines(), 66);
    EXPECT_EQ(page_cols(), 80);
}

TEST_F(PrintTest, WarningsOnStandardError) {
    struct Case {
        const char* name;
        std::string file;
        // 0 means the entry was loaded, -1 that no entry has this exact name, and -2 that the
        // entry begins but the text runs out before its END.
        int result;
        std::string warning;
    } cases[] = {
        {"unknown token", "BEGIN(P)\nBOLDON x\nbold_on y\nEND\n", 0,
         "WARNING: Skipping unrecognized token (BOLDON).\nWARNING: Skipping unrecognized token (bold_on).\n"},
        {"second BEGIN", "BEGIN(P)\nBOLD_ON x\nBEGIN(Q)\nBOLD_ON y\nEND\n", 0,
         "WARNING: BEGIN without END.  Assuming entry is complete.\n"},
        {"indented BEGIN", "BEGIN(P)\n  BEGIN(Q)\nEND\n", 0,
         "WARNING: BEGIN without END.  Assuming entry is complete.\n"},
        {"no END", "BEGIN(P)\nBOLD_ON x\n", -2, ""},
        {"missing", "BEGIN(Q)\nEND\n", -1, ""},
        {"case of the name", "BEGIN(p)\nEND\n", -1, ""},
        {"BEGIN without )", "BEGIN(P\nEND\n", -1, ""},
        {"END word begins the line", "BEGIN(P)\nENDING\nBOLD_ON x\n", 0, ""},
    };
    for (const Case& c : cases) {
        // Capturing anew for each case lets the whole output be compared, so an extra warning
        // fails the case as much as a missing one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_printer_text(c.file, "P"), c.result) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.name;
    }
    // The case table checks just the result and the warning. This load shows what was kept: the
    // second BEGIN closes P, so Q's "y" does not replace "x". The capture merely swallows the
    // warning.
    testing::internal::CaptureStderr();
    load_printer_text("BEGIN(P)\nBOLD_ON x\nBEGIN(Q)\nBOLD_ON y\nEND\n", "P");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cap(BOLD_ON).bytes, "x");
}

TEST_F(PrintTest, HostileFilesNeverOverflow) {
    // Lines of 10,000 characters, binary bytes, 200 entries, a value made of
    // octal escapes far beyond 128 bytes.
    std::string file;
    // The digit after \E is the entry's number modulo 8, so a loaded entry can be told from its
    // neighbours by its value.
    for (int i = 0; i < 200; ++i) file += "BEGIN(E" + std::to_string(i) + ")\nBOLD_ON \\E" + std::to_string(i % 8) + "\nEND\n";
    file += "BEGIN(P)\n";
    file += "BOLD_ON " + std::string(10000, 'b') + "\n";
    file += std::string(10000, 'Z') + "\n";
    // The length is given because the literal holds a zero byte: nine characters of "UNDER_ON "
    // and five of value make 14.
    file += std::string("UNDER_ON \x01\xff\x7f\0x", 14) + "\n";
    std::string esc;
    // Sixty escapes take 240 characters, and with "ITALIC_ON " the line has 250. That stays under
    // the 255 at which lines are cut, so the 60 bytes arrive complete.
    for (int i = 0; i < 60; ++i) esc += "\\777";
    file += "ITALIC_ON " + esc + "\n";
    file += "END\n";
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_printer_text(file, "P"), 0);
    // The comparison below covers the full output, so it also proves that the cut-off rest of a
    // long line is dropped. Read as further lines, the 10,000 Z's would give a warning for each
    // piece.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cap(BOLD_ON).bytes, std::string(128, 'b'));
    EXPECT_EQ(cap(UNDER_ON).bytes, std::string("\x01\xff\x7f\0x", 5));
    EXPECT_EQ(cap(ITALIC_ON).bytes, std::string(60, '\xff'));
    // The long unknown word is reported, cut with its line at 255 characters.
    EXPECT_EQ(err, "WARNING: Skipping unrecognized token (" + std::string(255, 'Z') + ").\n");

    const auto names = list_printers_text(file);
    // The text has 201 entries, but the list stops at 64, taken in file order: E0 to E63.
    ASSERT_EQ(names.size(), 64u);
    EXPECT_EQ(names[0], "E0");
    EXPECT_EQ(names[63], "E63");
    ASSERT_EQ(load_printer_text(file, "E150"), 0);   // entries beyond the list still load
    // 150 modulo 8 is 6, so this value shows that E150 itself was loaded.
    EXPECT_EQ(cap(BOLD_ON).bytes, bytes({27, '6'}));
}

TEST_F(PrintTest, PrinterListNames) {
    const std::string file =
        "BEGIN(Epson)\n"
        "END\n"
        "  BEGIN(Indented)\n"
        "BEGIN(Trailing) # note\n"
        "BEGIN()\n"
        "BEGIN(\n"
        "BEGIN(Dos)\r\n"
        "BEGIN(Last)";
    // Of the seven BEGIN lines, the indented one and the two with no name are left out. The last
    // one counts although the text ends without a line end.
    const auto names = list_printers_text(file);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Epson");
    EXPECT_EQ(names[1], "Trailing) # not");     // to the character before the last
    EXPECT_EQ(names[2], "Dos");                  // CR LF is one line end
    EXPECT_EQ(names[3], "Last");
    // The listed name of the line with text after ")" is not found.
    EXPECT_EQ(load_printer_text(file, names[1]), -1);
}

TEST_F(PrintTest, ReadPrinterListOnceFromPath) {
    // The fixture's directory is new and has no prtcap yet. The failure must not mark the list as
    // read, or the call after write_file would find nothing.
    EXPECT_EQ(read_prtlist(), -1);
    EXPECT_TRUE(prtcap_state().printers.empty());
    write_file("prtcap", "BEGIN(A)\nEND\nBEGIN(B)\nEND\n");
    ASSERT_EQ(read_prtlist(), 0);
    ASSERT_EQ(prtcap_state().printers.size(), 2u);
    write_file("prtcap", "BEGIN(C)\nEND\n");
    EXPECT_EQ(read_prtlist(), 0);                  // names already read: not again
    EXPECT_EQ(prtcap_state().printers.size(), 2u);
    EXPECT_EQ(prtcap_state().printers[1], "B");
}

TEST_F(PrintTest, LoadPrinterFromTheFileAndEmptyName) {
    prtcap_with("BOLD_ON \\EE\nNUM_LINES 60\n");
    load_printer("P");
    // The literal is split because E is a hex digit: written together, "\x1bE" would be one escape
    // instead of ESC followed by E.
    EXPECT_EQ(cap(BOLD_ON).bytes, "\x1b" "E");
    EXPECT_EQ(page_lines(), 60);
    // An empty name loads no entry but clears what P had set, so bold is undefined again and the
    // page returns to 66 lines.
    load_printer("");
    EXPECT_FALSE(has_cap(BOLD_ON));
    EXPECT_EQ(page_lines(), 66);
}

TEST_F(PrintTest, WarningsOverTheScreenMakeTheNextRefreshRedrawAll) {
    start_screen();
    prtcap_with("BOLDON x\n");
    // The count is taken after start_screen, so that what the start itself adds does not matter
    // and the checks below see just the two openings.
    const int touches = plat::mem_state().touches;
    testing::internal::CaptureStderr();
    open_dev("out", "", "P");
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    close_dev();
    EXPECT_EQ(plat::mem_state().touches, touches + 1);
    prtcap_with("BOLD_ON x\n");
    open_dev("out", "", "P");     // no warning: nothing to redraw
    close_dev();
    EXPECT_EQ(plat::mem_state().touches, touches + 1);
}

TEST_F(PrintTest, ABinaryFileIsListedAsSuch) {
    // The pieces are separate because E and B are hex digits that would run into \x7f and \x02.
    // The length 12 carries the text past its zero byte: seven bytes before BEGIN and five for it.
    write_file("prtcap", std::string("\x7f" "ELF\0\x01\x02" "BEGIN", 12));
    EXPECT_EQ(read_prtlist(), 0);
    EXPECT_TRUE(prtcap_state().binary);
    EXPECT_TRUE(prtcap_state().printers.empty());
    // Without this reset the second call could answer from the first reading, since the list is
    // read once.
    prtcap_reset();
    write_file("prtcap", "");
    // An empty file counts as read, unlike a missing one: the result is 0 and not -1, with binary
    // off and file filled in.
    EXPECT_EQ(read_prtlist(), 0);
    EXPECT_FALSE(prtcap_state().binary);
    EXPECT_NE(prtcap_state().file, "");
}

TEST_F(PrintTest, FatalMessages) {
    // The call ends the process, so EXPECT_EXIT runs it in a child and matches the pattern against
    // the child's standard error and its exit code of 1.
    EXPECT_EXIT(load_printer("P"), testing::ExitedWithCode(1), "^Unable to get member P from prtcap\n$");
    prtcap_with("");
    EXPECT_EXIT(load_printer("Other"), testing::ExitedWithCode(1), "^Unable to get member Other from prtcap\n$");
    write_file("prtcap", "# printers\n\nBEGIN(P)\nBOLD_ON x\n");
    EXPECT_EXIT(load_printer("P"), testing::ExitedWithCode(1),
                "^Unexpected EOF\n.*prtcap, line 4: the entry BEGIN\\(P\\) of line 3 has no END\n$");
    // A name with a percent sign is printed as it is.
    EXPECT_EXIT(load_printer("%s%n"), testing::ExitedWithCode(1), "^Unable to get member %s%n from prtcap\n$");
}

TEST_F(PrintTest, ShippedFileHasItsPrinters) {
    std::ifstream in(KORAL_PRTCAP, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto names = list_printers_text(text);
    // This also guards the loop below: if the file could not be opened, the text and the list
    // would be empty, the loop would run zero times, and these searches are what would fail.
    for (const char* want : {"Epson-ESCP", "Epson-ESCP-German", "HP-LaserJet", "Plain-Overstrike", "PostScript"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    for (const std::string& n : names) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_printer_text(text, n), 0) << n;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << n;   // every token known
        if (n == "PostScript") {
            EXPECT_TRUE(has_cap(POSTSCRIPT));
            EXPECT_LE(page_lines(), 62);    // line 62 sits at y = 24, inside letter and A4
        }
        if (n == "Plain-Overstrike") {
            EXPECT_TRUE(has_cap(BS));
            EXPECT_FALSE(has_cap(BOLD_ON));
            EXPECT_FALSE(has_cap(UNDER_ON));
        }
        if (n == "Epson-ESCP-German") {
            EXPECT_EQ(cap_num(INTL_ISO), 2);
        }
        if (n == "Epson-ESCP") {
            EXPECT_EQ(cap(BOX1_HORIZ).bytes, "\xc4");
        }
    }
}
