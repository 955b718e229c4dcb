// The help files: creation on request, headers, the index and its rebuild,
// the line index, and damaged files that must give a message, not a crash.
#include "help_fixture.h"

namespace {

using HelpFiles = HelpTest;

// Builds small help sets, each a .hlp text file with its .ndx index, and checks what the reader
// makes of them. A full read goes through open_help, read_index, read_hdr, create_line_index and
// build_help_ndxfile to help_line, with help_files_state carrying the record, window and line
// count between the steps. The source below leaves out number 2 and ends in a blank line, so a gap
// and a trailing blank are covered too.
const char* kSource =
    "comment\n"
    "@1\nfirst line\nsecond line\n"
    "@3 2 5 40 10\n^Title^\n\tindented\n\n";

TEST_F(HelpFiles, AskingForMessage7InANewSetCreatesMessages1To7) {
    screen_on();
    keys({'Y'});
    ASSERT_EQ(open_help("kor_al", 7), 1);
    EXPECT_EQ(help_highest(), 7);
    help_files_reset();
    const std::string hlp = slurp("kor_al.hlp");
    const IndexRec r7 = record("kor_al.ndx", 7);
    EXPECT_EQ(r7.length, 2);
    // The last message is a 40-character header plus CR, LF and form feed, 43 bytes; its length is
    // 2 because the line end counts as one character.
    EXPECT_EQ(std::size_t(r7.offset), hlp.size() - 43);
    EXPECT_EQ(hlp.substr(std::size_t(r7.offset) + 40), "\r\n\f");
    HelpWindow w;
    int msg = 0;
    ASSERT_TRUE(parse_header(hlp.c_str() + r7.offset, w, msg));
    EXPECT_EQ(msg, 7);
    // The default setup on a 24-row, 80-column screen.
    EXPECT_EQ(w.top, 12);
    EXPECT_EQ(w.left, 1);
    EXPECT_EQ(w.width, 80);
    EXPECT_EQ(w.height, 12);
    EXPECT_EQ(w.tab, 4);
    EXPECT_EQ(record("kor_al.ndx", 0).length, 0);
}

TEST_F(HelpFiles, AnsweringNoCreatesNothing) {
    screen_on();
    keys({'N'});
    EXPECT_EQ(open_help("kor_al", 3), 0);
    EXPECT_FALSE(fs::exists("kor_al.hlp"));
    EXPECT_FALSE(fs::exists("kor_al.ndx"));
}

TEST_F(HelpFiles, HeadersHoldTheSetupAsLowerCaseHex) {
    HelpWindow w;
    w.top = 3; w.left = 0x1f; w.width = 70; w.height = 19;
    w.box_style = 3; w.box_attr = 14; w.disp_attr = 10; w.reserved = 7; w.tab = 8;
    const std::string h = make_header(w, 0x12ab);
    // Two digits each for top 3, left 31, width 70 and height 19, one digit each for 3, 14, 10, 7
    // and 8, then 23 zeros and four digits of message number: 8 + 5 + 23 + 4 = 40.
    EXPECT_EQ(h, "031f4613" "3ea78" "00000000000000000000000" "12ab");
    HelpWindow back;
    int msg = 0;
    ASSERT_TRUE(parse_header(h.c_str(), back, msg));
    EXPECT_EQ(msg, 0x12ab);
    EXPECT_EQ(back.left, 0x1f);
    EXPECT_EQ(back.reserved, 7);
    EXPECT_EQ(back.tab, 8);
    // The number is kept in 16 bits, so -1 is stored as ffff and must come back as -1, not 65535;
    // a rebuild passes over headers that carry it.
    EXPECT_EQ(make_header(w, -1).substr(36), "ffff");
    ASSERT_TRUE(parse_header(make_header(w, -1).c_str(), back, msg));
    EXPECT_EQ(msg, -1);
    std::string bad = h;
    bad[5] = 'g';
    EXPECT_FALSE(parse_header(bad.c_str(), back, msg));
}

TEST_F(HelpFiles, BuiltSetReadsBackWithItsWindowAndLines) {
    build("kor_al", kSource);
    EXPECT_EQ(message("kor_al", 1), "first line\nsecond line\n");
    EXPECT_EQ(message("kor_al", 3), "^Title^\n\tindented\n");
    EXPECT_EQ(message("kor_al", 2), "\n");   // the gap is an empty message
    ASSERT_EQ(open_help("kor_al", 3), 1);
    ASSERT_EQ(read_index(3), 1);
    ASSERT_EQ(read_hdr(help_files_state().rec), 1);
    EXPECT_EQ(help_files_state().win.top, 2);
    EXPECT_EQ(help_files_state().win.width, 40);
    EXPECT_EQ(help_files_state().hdr_msg, 3);
    // Lengths count characters with a line end as one, plus the form feed.
    EXPECT_EQ(help_files_state().rec.length, std::string("^Title^\n\tindented\n").size() + 1);
}

TEST_F(HelpFiles, LineIndexGoesToTmpAndIsRemovedWithTheRequest) {
    build("kor_al", kSource);
    ASSERT_EQ(open_help("kor_al", 1), 1);
    ASSERT_EQ(create_line_index(), 1);
    const std::string path = help_files_state().lines_path;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir + "/tmp"));
    // The name is the low 16 bits of the process id as four upper-case hex digits, for example
    // 004D.tdx for process 77.
    char name[16];
    std::snprintf(name, sizeof name, "%04X.tdx", unsigned(::getpid()) & 0xFFFFu);
    EXPECT_EQ(fs::path(path).filename(), name);
    ASSERT_EQ(build_help_ndxfile(1), 1);
    EXPECT_EQ(help_files_state().line_count, 3);   // two lines and the one of the form feed
    // Six bytes a record, and one record more than there are lines: 4 * 6 = 24 bytes for 3 lines.
    EXPECT_EQ(fs::file_size(path), 4u * 6);
    close_help();
    EXPECT_FALSE(fs::exists(path));

    ::unsetenv("TMP");
    ASSERT_EQ(open_help("kor_al", 1), 1);
    ASSERT_EQ(create_line_index(), 1);
    EXPECT_EQ(fs::path(help_files_state().lines_path).parent_path(), fs::path(""));
    close_help();
}

TEST_F(HelpFiles, ATakenLineIndexNameIsNotOpenedButAnotherIsUsed) {
    build("kor_al", kSource);
    char name[16];
    std::snprintf(name, sizeof name, "tmp/%04X.tdx", unsigned(::getpid()) & 0xFFFFu);
    // The link points to a file that does not exist, so creating the line index through it would
    // make victim appear.
    fs::create_symlink(dir + "/victim", name);   // planted by someone else
    ASSERT_EQ(open_help("kor_al", 1), 1);
    ASSERT_EQ(create_line_index(), 1);
    EXPECT_NE(help_files_state().lines_path, std::string(name));
    close_help();
    EXPECT_FALSE(fs::exists(dir + "/victim"));
    EXPECT_TRUE(fs::is_symlink(name));
}

TEST_F(HelpFiles, AHeaderAfterAStrayLineEndIsFoundAndItsOffsetCorrected) {
    HelpWindow w;
    spit("kor_al.hlp", "\r\n" + make_header(w, 1) + "abc\r\n\f");
    // The explicit size 12 keeps the zero bytes, at which a plain literal would end. Record 1 says
    // offset 0 and length 5, though the header starts at byte 2.
    spit("kor_al.ndx", std::string("\0\0\0\0\0\0" "\0\0\0\0\x05\0", 12));
    // Newer than the text, or open_help would rebuild the index and the wrong offset would be gone
    // before read_hdr met it.
    touch_later("kor_al.ndx", 5);
    ASSERT_EQ(open_help("kor_al", 1), 1);
    ASSERT_EQ(read_index(1), 1);
    IndexRec r = help_files_state().rec;
    ASSERT_EQ(read_hdr(r), 1);
    EXPECT_EQ(r.offset, 2);
    EXPECT_EQ(help_files_state().hdr_msg, 1);
    ASSERT_EQ(create_line_index(), 1);
    ASSERT_EQ(build_help_ndxfile(1), 1);
    EXPECT_EQ(help_line(1), "abc");
}

TEST_F(HelpFiles, AnIndexOlderThanItsTextIsRebuilt) {
    build("kor_al", kSource);
    const std::string good = slurp("kor_al.ndx");
    std::string junk = good;
    // Record 1 starts at byte 6, low byte first: 10 27 00 00 is offset 10000, and 09 00 is length
    // 9.
    junk.replace(6, 6, std::string("\x10\x27\0\0\x09\0", 6));   // message 1 far away
    junk[4] = 9;                                                 // and a garbage count
    spit("kor_al.ndx", junk);
    touch_later("kor_al.hlp", 5);
    testing::internal::CaptureStderr();
    ASSERT_EQ(open_help("kor_al", 1), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Building help index ..."), std::string::npos);
    help_files_reset();
    EXPECT_EQ(slurp("kor_al.ndx"), good);   // the records again, garbage 0
    EXPECT_FALSE(fs::exists("kor_al.onf"));
}

TEST_F(HelpFiles, AnIndexAsNewAsItsTextIsUsedAsItIs) {
    build("kor_al", kSource);
    std::string idx = slurp("kor_al.ndx");
    idx[4] = 9;   // garbage count 9
    spit("kor_al.ndx", idx);
    touch_later("kor_al.ndx", 5);
    ASSERT_EQ(open_help("kor_al", 1), 1);
    help_files_reset();
    // The length of record 0 holds the garbage count; a rebuild would have set it to 0, so 9
    // proves that none took place.
    EXPECT_EQ(record("kor_al.ndx", 0).length, 9);
}

TEST_F(HelpFiles, ARebuildSkipsSupersededVersionsAndTakesTheLastOfANumber) {
    HelpWindow w;
    const std::string v1 = make_header(w, -1) + "old\r\n\f";
    const std::string v2 = make_header(w, 2) + "two\r\n\f";
    const std::string v3 = make_header(w, 1) + "one\r\n\f";
    const std::string v4 = make_header(w, 2) + "two again\r\n\f";
    spit("kor_al.hlp", v1 + v2 + v3 + v4);
    ASSERT_EQ(open_help("kor_al", 1), 1);   // no index: made from the text
    help_files_reset();
    // v1, v2 and v3 are 46 bytes each (40 of header, 6 of text), so message 1 is at 92 and the
    // later message 2 at 138.
    EXPECT_EQ(record("kor_al.ndx", 1).offset, int32_t(v1.size() + v2.size()));
    EXPECT_EQ(record("kor_al.ndx", 2).offset, int32_t(v1.size() + v2.size() + v3.size()));
    EXPECT_EQ(record("kor_al.ndx", 2).length, 11);
    EXPECT_EQ(message("kor_al", 2), "two again\n");
}

// Damaged files: each gives a message or an empty text, never a crash, a
// hang or a read outside the files.
struct Damage {
    const char* name;
    std::string hlp, ndx;
    int n;
    const char* message;   // part of what is shown; null: nothing
    const char* text;      // the text then shown; null: not shown
};

TEST_F(HelpFiles, DamagedFilesGiveAMessageOrAnEmptyText) {
    HelpWindow w;
    const std::string h1 = make_header(w, 1);
    // Lays out one index record, four bytes of offset and two of length, low byte first on any
    // machine: rec(5000, 5) gives 88 13 00 00 05 00.
    auto rec = [](uint32_t off, uint16_t len) {
        std::string r(6, '\0');
        for (int i = 0; i < 4; ++i) r[std::size_t(i)] = char(off >> (8 * i));
        r[4] = char(len);
        r[5] = char(len >> 8);
        return r;
    };
    const std::string zero = rec(0, 0);
    std::string bad_hex = h1;
    bad_hex[3] = 'x';
    // Record 0 comes first, so n = 1 reads bytes 6 to 11. With "xyz" added, n = 2 would need bytes
    // 12 to 17 but finds three. A length of 65535 must still stop at the first form feed, short of
    // "more", and 0xfffffff0 is -16 as a signed offset.
    const Damage cases[] = {
        {"non-hex header", bad_hex + "abc\r\n\f", zero + rec(0, 5), 1, "header is damaged", nullptr},
        {"record past the end", h1 + "abc\r\n\f", zero + rec(5000, 5), 1, "help does not exist", nullptr},
        {"length 0", h1 + "abc\r\n\f", zero + rec(0, 0), 1, nullptr, ""},
        {"length 65535", h1 + "abc\r\ndef\r\n\f" + h1 + "more\r\n\f", zero + rec(0, 65535), 1, nullptr,
         "abc\ndef\n"},
        {"no form feed", h1 + "abc\r\nlast", zero + rec(0, 9), 1, nullptr, "abc\nlast"},
        {"no form feed, long length", h1 + "abc\r\nlast", zero + rec(0, 500), 1, nullptr, "abc\nlast"},
        {"index not a multiple of 6", h1 + "abc\r\n\f", zero + rec(0, 5) + "xyz", 1, nullptr, "abc\n"},
        {"half a record", h1 + "abc\r\n\f", zero + rec(0, 5) + "xyz", 2, nullptr, nullptr},
        {"header cut short", h1.substr(0, 20), zero + rec(0, 5), 1, "Read failed", nullptr},
        {"Ctrl-Z inside", h1 + "ab\x1a" "cd\r\n\f", zero + rec(0, 6), 1, nullptr, "ab"},
        {"empty text file", "", zero + rec(0, 5), 1, "help does not exist", nullptr},
        {"negative offset", h1 + "abc\r\n\f", zero + rec(0xfffffff0u, 5), 1, "help does not exist", nullptr},
    };
    for (const Damage& c : cases) {
        help_files_reset();
        spit("kor_al.hlp", c.hlp);
        spit("kor_al.ndx", c.ndx);
        touch_later("kor_al.ndx", 5);
        testing::internal::CaptureStderr();
        // Keeps a text that was never reached apart from one that was read and is empty, as with
        // length 0.
        std::string shown = "<not shown>";
        if (open_help("kor_al", c.n) && help_exists(c.n) && read_index(c.n)) {
            IndexRec r = help_files_state().rec;
            if (read_hdr(r) && create_line_index() && build_help_ndxfile(c.n)) {
                shown.clear();
                // The line of the form feed is empty and last, so joining without a final line end
                // gives "abc\n" for abc, CR, LF, form feed, but "abc\nlast" where no form feed
                // follows.
                for (int k = 1; k <= help_files_state().line_count; ++k)
                    shown += help_line(k) + (k < help_files_state().line_count ? "\n" : "");
            }
        }
        const std::string err = testing::internal::GetCapturedStderr();
        help_files_reset();
        if (c.message) EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        else EXPECT_EQ(err, "") << c.name;
        EXPECT_EQ(shown, c.text ? c.text : "<not shown>") << c.name;
    }
}

// Number 0 is the garbage record and 65535 would read back from a header as -1, so neither can
// name a message; a form feed inside a text would end it early in the .hlp file.
TEST_F(HelpFiles, SourcesWithErrorsAreRefusedWithTheLine) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"@0\nx\n", "line 1"},
        {"@65535\nx\n", "line 1"},
        {"@x\n", "line 1"},
        {"@1\na\n@1\nb\n", "line 3: message 1 given twice"},
        {"@2 1 1 5 5\n", "line 1: window"},
        {"@2\nfeed\f\n", "line 2: form feed"},
    };
    for (const Case& c : cases) {
        std::vector<HelpSource> m;
        std::string error;
        EXPECT_FALSE(parse_help_source(c.source, m, error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << ": " << error;
    }
    std::vector<HelpSource> m;
    std::string error;
    // Text before the first numbered line is skipped, even when it starts with @@; inside a
    // message a leading @@ stands for one @. Blank lines at the end are dropped, and the messages
    // come back sorted by number, 2 before 5.
    ASSERT_TRUE(parse_help_source("@@ not a message\n@5\n@@at\ntext\n\n\n@2\n", m, error)) << error;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].number, 2);
    EXPECT_EQ(m[0].text, "");
    EXPECT_EQ(m[1].text, "@at\ntext\n");
}

}  // namespace
