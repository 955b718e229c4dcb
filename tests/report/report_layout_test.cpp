// The structure report written to "File" with the built-in printer, byte
// for byte against its layout: pages of 56 detail lines, the header with
// its rule and page number, the ranges footer with date and time, the
// empty page at the end; ranges, ordered ranges and every report key.
#include "report_fixture.h"

#include "report/report_range.h"

#include <algorithm>
#include <initializer_list>
#include <cstdlib>

using namespace test;

namespace {

// A page of the layout: rows of 80 cells, '\0' for a cell never written.
struct Page {
    std::vector<std::string> rows;
    // Cells start as '\0' so that bytes() can tell a cell nobody wrote from a written blank:
    // blanks written at the end of a row stay, unwritten ones are cut.
    explicit Page(int lines) : rows(size_t(lines), std::string(80, '\0')) {}
    // row and col count from 1, as on paper. Cells outside the page or past column 80 are dropped
    // without an error, so a misplaced text shows up as a difference in the comparison. A later
    // put overwrites an earlier one.
    void put(int row, int col, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i)
            if (row >= 1 && row <= int(rows.size()) && col + int(i) <= 80) rows[size_t(row - 1)][size_t(col - 1) + i] = s[i];
    }
    // As the text printer sends it: each row up to its last written cell,
    // unwritten cells as blanks, CR LF.
    std::string bytes() const {
        std::string out;
        for (std::string r : rows) {
            while (!r.empty() && r.back() == '\0') r.pop_back();
            // The tail is cut before this step, since once the gaps are blanks an unwritten cell
            // can't be told from a written one. A row with nothing written becomes a bare CR LF.
            std::replace(r.begin(), r.end(), '\0', ' ');
            out += r + "\r\n";
        }
        return out;
    }
};

// Cuts as well as pads: with n = 13 a longer database name loses its end, while right() keeps a
// long number whole.
std::string left(const std::string& s, size_t n) { return (s + std::string(n, ' ')).substr(0, n); }
// right(7, 4) is three blanks and 7, right(12345, 4) is 12345. expected() puts the result at a
// fixed first column, so its model fits entry numbers up to 9999; wider ones have their own test
// at the end.
std::string right(long v, size_t n) {
    std::string s = std::to_string(v);
    return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

// The report the layout prescribes for the entries that pass, in order,
// with the settings' range values in every footer.
std::string expected(const std::vector<Entry>& rows, const ReportSettings& s, int lines = 66) {
    // Four footer lines and the six lines above the first detail line are taken off: 66 gives 56
    // entries a page, 60 gives 50.
    const int per_page = lines - 4 - 6;
    std::string out;
    // 130 entries start pages at 0, 56 and 112, the last with 18 lines. With no entries the loop
    // doesn't run, so the empty page is the whole report.
    for (size_t first = 0, page = 1; first < rows.size(); first += size_t(per_page), ++page) {
        Page p(lines);
        p.put(2, 30, "Database report");
        p.put(3, 62, "Page");
        p.put(3, 68, right(long(page), 2));
        p.put(5, 9, "Database         Field      Type  Width  Decimals        No.");
        // Written blanks up to column 80 keep this row from being cut after "No.", which ends in
        // column 68.
        p.put(5, 69, std::string(12, ' '));
        p.put(6, 1, " ");
        p.put(6, 2, std::string(77, '='));
        for (size_t k = 0; k < size_t(per_page) && first + k < rows.size(); ++k) {
            const Entry& e = rows[first + k];
            const int row = 7 + int(k);
            p.put(row, 9, left(e.db, 13));
            p.put(row, 26, left(e.field, 10));
            p.put(row, 38, std::string(1, e.type));
            p.put(row, 44, right(e.width, 3));
            p.put(row, 50, right(e.decimals, 2));
            p.put(row, 65, right(e.entry, 4));
        }
        // The footer hangs on the page length, not on the last detail line: with 66 lines b is 62
        // and the footer takes rows 63 to 66. On a part-filled page the rows between go out as
        // bare CR LF.
        const int b = lines - 4;
        p.put(b + 1, 2, std::string(78, '='));
        p.put(b + 2, 2, "Ranges:");
        p.put(b + 2, 11, right(s.entry_from, 4));
        p.put(b + 2, 16, right(s.entry_to, 4));
        p.put(b + 3, 2, left(s.db_from, 13));
        p.put(b + 3, 16, left(s.db_to, 13));
        // Date and time are fixed texts, so the comparison holds only while the program's clock
        // gives this moment.
        p.put(b + 3, 56, "12-24-26");
        p.put(b + 3, 67, "07:45");
        p.put(b + 4, 5, left(s.field_from, 10));
        p.put(b + 4, 16, left(s.field_to, 10));
        out += p.bytes();
    }
    return out + Page(lines).bytes();
}

// The entries in the order of a report key (equal keys in entry order).
std::vector<Entry> ordered(std::vector<Entry> v, int key) {
    // Stability supplies the entry order among equal names, provided v comes in by entry number. A
    // plain sort could shuffle the entries of one database.
    std::stable_sort(v.begin(), v.end(), [key](const Entry& a, const Entry& b) {
        switch (key) {
        case 2: return a.db < b.db;
        case 3: return a.field < b.field;
        default: return a.entry < b.entry;
        }
    });
    return v;
}

// The entries of the given numbers, in the order given: what a test expects
// a report to hold, written out rather than worked out by the code under test.
std::vector<Entry> numbered(const std::vector<Entry>& all, std::initializer_list<int> numbers) {
    std::vector<Entry> out;
    for (int n : numbers) out.push_back(all.at(size_t(n - 1)));
    return out;
}

// Shows where two reports first differ, by line.
::testing::AssertionResult same_report(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::istringstream g(got), w(want);
    std::string gl, wl;
    for (int n = 1;; ++n) {
        const bool gm = bool(std::getline(g, gl)), wm = bool(std::getline(w, wl));
        if (!gm && !wm) break;
        // The two flags catch a text that has ended where the other still has a line, even an
        // empty one, which comparing the strings alone could miss.
        if (gl != wl || gm != wm)
            return ::testing::AssertionFailure() << "line " << n << ":\n got  [" << gl << "]\n want [" << wl << "]";
    }
    // Reached when the lines agree but the bytes don't, for example when one text lacks the final
    // line end.
    return ::testing::AssertionFailure() << "differ in size " << got.size() << " vs " << want.size();
}

class Layout : public ReportFixture {};

TEST_F(Layout, A130EntryReportIsThreePagesAndAnEmptyOne) {
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    print_report();
    const std::string got = read_file("File");
    EXPECT_TRUE(same_report(got, expected(all, report_settings())));
    // 56 + 56 + 18 entries. The counter stops at 3 although four pages are sent, while the line
    // ends below include the empty page.
    EXPECT_EQ(report_state().page, 3);
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 4 * 66);
}

// Readings of the clock that moves 30 minutes at every reading, from
// 23:15:30 on the fixture's day.
int clock_readings = 0;
std::time_t moving_clock() { return fixed_clock() + std::time_t(31 + clock_readings++) * 30 * 60; }

TEST_F(Layout, EachFooterShowsTheClockWhenItsPageEnds) {
    // The footer reads the clock for its date, then for its time: over
    // three pages the time moves on and the date turns at midnight.
    make_dict(entries(130));
    // The date of page 1 at 23:15, its time at 23:45, the date of page 2
    // at 00:15 of the next day, and so on.
    clock_readings = 0;
    datetime_state().clock_hook = moving_clock;
    print_report();
    std::istringstream in(read_file("File"));
    std::vector<std::string> footers;
    for (std::string l; std::getline(in, l);)
        if (l.size() > 70 && l.compare(55, 3, "12-") == 0) footers.push_back(l.substr(55, 16));
    EXPECT_EQ(footers, (std::vector<std::string>{"12-24-26   23:45", "12-25-26   00:45", "12-25-26   01:45"}));
}

TEST_F(Layout, EveryReportKeyGivesItsOrder) {
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    // The reports run one after another on the same dictionary and into the same "File", so a run
    // that appended to it or went on from the last page number would fail from the second key on.
    for (int key = 1; key <= 3; ++key) {
        SCOPED_TRACE(key);
        report_settings().report_key = key;
        print_report();
        EXPECT_TRUE(same_report(read_file("File"), expected(ordered(all, key), report_settings())));
    }
}

TEST_F(Layout, FiftySixEntriesFillOnePageAndTheFiftySeventhStartsTheNext) {
    for (int n : {56, 57}) {
        SCOPED_TRACE(n);
        TempDir own;
        ASSERT_NO_FATAL_FAILURE(restart_file_set());
        const std::vector<Entry> all = entries(n);
        make_dict(all);
        print_report();
        EXPECT_TRUE(same_report(read_file("File"), expected(all, report_settings())));
        EXPECT_EQ(report_state().page, n == 56 ? 1 : 2);
    }
}

TEST_F(Layout, RangesRestrictWithoutShorteningTheRead) {
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    ReportSettings& s = report_settings();
    s.range_off[RANGE_ENTRY] = 0;
    s.entry_from = 15;
    s.entry_to = 115;
    s.range_off[RANGE_FIELD] = 0;
    s.field_from = "F2";
    s.field_to = "F6";
    print_report();
    // Entries 15-115 whose field name is from "F2" to "F6": F21-F29 up to
    // F51-F59 (F60-F69 sort above "F6"; every tenth entry is FIELDNAMEn).
    const std::vector<Entry> want =
        numbered(all, {21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                       41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 58, 59});
    EXPECT_TRUE(same_report(read_file("File"), expected(want, s)));
    EXPECT_EQ(report_state().read, 130) << "every record is read";
}

TEST_F(Layout, AnOrderedRangeStartsAtFromAndStopsAboveTo) {
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    ReportSettings& s = report_settings();
    s.range_off[RANGE_ENTRY] = 0;
    s.entry_from = 30;
    s.entry_to = 100;
    s.ordered_range = RANGE_ENTRY;
    print_report();
    std::vector<Entry> want(all.begin() + 29, all.begin() + 100);
    ASSERT_EQ(want.front().entry, 30);
    ASSERT_EQ(want.back().entry, 100);
    EXPECT_TRUE(same_report(read_file("File"), expected(want, s)));
    EXPECT_EQ(report_state().read, 71) << "from entry 30 to entry 100";
}

TEST_F(Layout, AnOrderedDatabaseRangeReadsOnlyThatDatabase) {
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    ReportSettings& s = report_settings();
    s.range_off[RANGE_DBNAME] = 0;
    s.db_from = "DB3";
    s.ordered_range = RANGE_DBNAME;
    s.report_key = 2;
    print_report();
    // DB3 holds entries 60-79 but for 60 and 70, which are LONGDATABASEn.
    const std::vector<Entry> want =
        numbered(all, {61, 62, 63, 64, 65, 66, 67, 68, 69, 71, 72, 73, 74, 75, 76, 77, 78, 79});
    EXPECT_TRUE(same_report(read_file("File"), expected(want, s)));
    EXPECT_EQ(report_state().read, 18);
}

TEST_F(Layout, AnOrderedRangeOfAnotherKeyOnlyRestrictsTheReport) {
    // Ordered by the database range while the report runs by field names:
    // the range neither starts nor stops the read, so every entry of both
    // databases is printed, in field-name order.
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    ReportSettings& s = report_settings();
    s.range_off[RANGE_DBNAME] = 0;
    s.db_from = "DB0";
    s.db_to = "DB2";
    s.ordered_range = RANGE_DBNAME;
    s.report_key = 3;
    print_report();
    // DB0 to DB2 hold entries 1-59 but for the tens (LONGDATABASEn).
    std::vector<Entry> want;
    for (const Entry& e : ordered(all, 3))
        if (e.entry < 60 && e.entry % 10 != 0) want.push_back(e);
    ASSERT_EQ(want.size(), 54u);
    EXPECT_TRUE(same_report(read_file("File"), expected(want, s)));
    EXPECT_EQ(report_state().read, 130);
}

TEST_F(Layout, NoRecordOrNoneInRangeSendsOnlyTheEmptyPage) {
    make_dict({});
    print_report();
    EXPECT_EQ(read_file("File"), Page(66).bytes());
    EXPECT_EQ(report_state().page, 0);

    report_reset();
    ASSERT_NO_FATAL_FAILURE(restart_file_set());
    std::remove("DBFDATA.DBF");
    for (const char* n : {"DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) std::remove(n);
    make_dict(entries(20));
    ReportSettings& s = report_settings();
    s.range_off[RANGE_ENTRY] = 0;
    s.entry_from = 500;
    s.entry_to = 600;
    print_report();
    EXPECT_EQ(read_file("File"), Page(66).bytes());
}

TEST_F(Layout, EscStopsTheReportWithAMessage) {
    make_dict(entries(130));
    // Lets the report's look for a key, made without waiting, take scripted events. While polls
    // are held the Esc would stay in the script and the report would run to its end.
    hold_polls() = false;
    keys({Esc, Enter});
    print_report();
    EXPECT_TRUE(report_state().aborted);
    // The Esc, then the acknowledgement of the box.
    ASSERT_EQ(snaps().size(), 2u);
    EXPECT_NE(snaps()[1].find("Report Program Aborted"), std::string::npos);
    EXPECT_EQ(read_file("File"), Page(66).bytes()) << "stopped before the first record: the empty page";
    EXPECT_TRUE(script_done());
}

TEST_F(Layout, OtherKeysAreThrownAway) {
    const std::vector<Entry> all = entries(60);
    make_dict(all);
    hold_polls() = false;
    // None of these is Esc. The empty script afterwards shows that the report read and dropped
    // them instead of leaving them for a later question.
    keys({'x', Enter, F2});
    print_report();
    EXPECT_FALSE(report_state().aborted);
    EXPECT_TRUE(script_done());
    EXPECT_TRUE(same_report(read_file("File"), expected(all, report_settings())));
}

TEST_F(Layout, KeysTypedBeforeEscAreThrownAwayAndEscStillStops) {
    make_dict(entries(60));
    hold_polls() = false;
    keys({'x', F2, Esc, Enter});
    print_report();
    EXPECT_TRUE(report_state().aborted);
    EXPECT_TRUE(script_done());
    EXPECT_EQ(read_file("File"), Page(66).bytes());
}

// A keyboard that has nothing for the first looks and then an Esc (and the
// Enter that acknowledges the box), counting the looks.
struct LateEsc {
    int looks = 0, esc_at = 0;
};
LateEsc& late_esc() {
    static LateEsc s;
    return s;
}
void late_collect(std::vector<plat::InputEvent>& out, int timeout_ms) {
    LateEsc& s = late_esc();
    if (timeout_ms >= 0 && ++s.looks != s.esc_at) return;
    plat::InputEvent e;
    e.key = timeout_ms >= 0 ? plat::BiosKey{27, 0x01} : plat::BiosKey{13, 0x1C};
    out.push_back(e);
}

TEST_F(Layout, TheKeyboardIsLookedAtAsTheReportRunsNotAtEveryRecord) {
    make_dict(entries(300));
    static plat::InputDevice keyboard = {"late", late_collect, [](bool) { return false; }};
    plat::use_devices(plat::mem_screen_device(), keyboard);
    late_esc() = LateEsc{0, 1000};
    print_report();
    EXPECT_FALSE(report_state().aborted);
    EXPECT_EQ(report_state().printed, 300);
    EXPECT_GE(late_esc().looks, 2);
    EXPECT_LE(late_esc().looks, 300 / 16) << "a look on a terminal is a system call";

    // An Esc that comes at the third look stops the report there.
    late_esc() = LateEsc{0, 3};
    print_report();
    EXPECT_TRUE(report_state().aborted);
    EXPECT_GT(report_state().read, 1);
    EXPECT_LT(report_state().read, 100);
    EXPECT_EQ(report_state().printed, report_state().read);
}

TEST_F(Layout, AShorterPrinterPageKeepsEveryLineAndTheFooter) {
    // A printer of 60 lines: detail rows 7 to 56, the footer on 57 to 60.
    std::ofstream("prtcap") << "BEGIN(short)\n  NUM_LINES 60\nEND\n";
    const std::string old_path = plat::env("PATH");
    // The current directory goes first so that this prtcap is found before another one along PATH.
    // PATH belongs to the whole process, so it is put back right after printing.
    setenv("PATH", (std::string(std::filesystem::current_path()) + ":" + old_path).c_str(), 1);
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    report_settings().printer_name = "short";
    print_report();
    setenv("PATH", old_path.c_str(), 1);
    const std::string got = read_file("File");
    EXPECT_TRUE(same_report(got, expected(all, report_settings(), 60)));
    EXPECT_EQ(report_state().page, 3) << "50 lines a page";
    EXPECT_NE(got.find("   130"), std::string::npos);
}

TEST(ReportPage, LinesFollowAShorterPrinterWithRoomForAPage) {
    EXPECT_EQ(report_page_lines(66), 66);
    EXPECT_EQ(report_page_lines(72), 66);
    EXPECT_EQ(report_page_lines(60), 60);
    // The smallest length that is followed: six lines above the details, one detail line and four
    // footer lines.
    EXPECT_EQ(report_page_lines(11), 11);
    EXPECT_EQ(report_page_lines(10), 66) << "no room for a detail line: the fixed layout";
    EXPECT_EQ(report_page_lines(0), 66);
}

TEST(ReportItems, NumbersWiderThanTheirPictureAreShownWhole) {
    InputField f;
    f.col = 65;
    f.picture = "zzz9";
    f.width = 4;
    f.type = IT_NUM;
    // A number wider than its field starts further left so that its last digit stays put: 12345 in
    // 4 cells at column 65 starts at 65 + 4 - 5 = 64 and still ends in column 68.
    const struct {
        const char* value;
        const char* text;
        int col;
    } cases[] = {
        {"7", "   7", 65}, {"9999", "9999", 65}, {"12345", "12345", 64}, {"32767", "32767", 64}, {"0", "   0", 65},
    };
    for (const auto& c : cases) {
        const ItemText t = item_text(f, c.value);
        EXPECT_EQ(t.text, c.text) << c.value;
        EXPECT_EQ(t.col, c.col) << c.value;
    }
    f.col = 68;
    f.picture = "Z9";
    f.width = 2;
    EXPECT_EQ(item_text(f, "100").text, "100");
    EXPECT_EQ(item_text(f, "100").col, 67) << "page 100 ends where page 99 ends";
}

}  // namespace

namespace {

TEST_F(Layout, FiveDigitEntryNumbersEndInTheNumberColumn) {
    // Numbers on both sides of the step to five digits. The columns are checked directly, because
    // expected() would start 10000 at column 65 instead of 64.
    make_dict({{9999, "A", "X", 'C', 1, 0}, {10000, "A", "Y", 'C', 1, 0}, {32767, "A", "Z", 'N', 5, 2}});
    print_report();
    std::istringstream in(read_file("File"));
    std::vector<std::string> lines;
    // getline leaves the CR at the end of the line; it is dropped here so that the texts below can
    // be compared up to the row's end.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
    ASSERT_GE(lines.size(), 9u);
    // Rows 7 to 9: the number's last digit in column 68, as "No." ends.
    EXPECT_EQ(lines[4].substr(65, 3), "No.");
    // Index 63 is column 64. Taking the rest of the row also checks that nothing follows column
    // 68.
    EXPECT_EQ(lines[6].substr(63), " 9999");
    EXPECT_EQ(lines[7].substr(63), "10000");
    EXPECT_EQ(lines[8].substr(63), "32767");
}

}  // namespace

namespace {

// The items the report lays out without taking their picture apart give
// the very text and column of the display form, for every value a field
// of their type can hold, and the planning sends every other picture or
// field type through the display form.
TEST(ReportItems, PlainItemsMatchTheDisplayForm) {
    const struct {
        const char* picture;
        int width, type, field_type;
        int shape;
    } plans[] = {
        {"zzz9", 4, IT_NUM, FT_LONG, SHAPE_DIGITS},   {"zz9", 3, IT_NUM, FT_SHORT, SHAPE_DIGITS},
        {"z9", 2, IT_NUM, FT_SHORT, SHAPE_DIGITS},    {"9999", 4, IT_NUM, FT_LONG, SHAPE_DIGITS},
        {"Z9Z", 3, IT_NUM, FT_SHORT, SHAPE_DIGITS},   {"9", 1, IT_NUM, FT_LONG, SHAPE_DIGITS},
        {"XXXXXXXXXXXXX", 13, IT_CHAR, FT_CHAR, SHAPE_TEXT}, {"xX", 2, IT_CHAR, FT_CHAR, SHAPE_TEXT},
        {"x", 1, IT_CHAR, FT_CHAR, SHAPE_TEXT},
        {"zz,zz9", 6, IT_NUM, FT_LONG, SHAPE_PICTURE}, {"zz9.9", 5, IT_NUM, FT_SHORT, SHAPE_PICTURE},
        {"-zz9", 4, IT_NUM, FT_SHORT, SHAPE_PICTURE},  {"$zz9", 4, IT_NUM, FT_SHORT, SHAPE_PICTURE},
        {"8888", 4, IT_NUM, FT_SHORT, SHAPE_PICTURE},  {"zz9", 3, IT_NUM, FT_DOUBLE, SHAPE_PICTURE},
        {"", 0, IT_NUM, FT_SHORT, SHAPE_PICTURE},      {"!XX", 3, IT_CHAR, FT_CHAR, SHAPE_PICTURE},
        {"XXX", 4, IT_CHAR, FT_CHAR, SHAPE_PICTURE},   {"XX^-^X", 3, IT_CHAR, FT_CHAR, SHAPE_PICTURE},
        {"XX", 2, IT_CHAR, FT_MEMO, SHAPE_PICTURE},    {"XX", 2, IT_NUM, FT_CHAR, SHAPE_PICTURE},
    };
    for (const auto& p : plans) {
        SCOPED_TRACE(p.picture);
        InputField f;
        f.col = 40;
        f.picture = p.picture;
        f.width = p.width;
        f.type = p.type;
        const ItemPlan plan = plan_item(f, p.field_type);
        ASSERT_EQ(plan.shape, p.shape);
        if (plan.shape == SHAPE_PICTURE) continue;
        const auto same = [&](const char* field, const std::string& value) {
            char text[REPORT_TEXT_LEN];
            int col = 0;
            const int n = plain_text(f, plan, p.field_type, field, text, col);
            const ItemText want = item_text(f, value.c_str());
            EXPECT_EQ(std::string(text, size_t(n)), want.text) << value;
            EXPECT_EQ(col, want.col) << value;
        };
        if (plan.shape == SHAPE_DIGITS) {
            std::vector<long> values;
            for (long v = -1100; v <= 1100; ++v) values.push_back(v);
            for (long v : {-32768L, -10000L, -9999L, 9999L, 10000L, 32767L, 99999L, 100000L, -2147483647L - 1,
                           2147483647L})
                values.push_back(v);
            for (long v : values) {
                char field[4];
                if (p.field_type == FT_SHORT) {
                    if (v < -32768 || v > 32767) continue;
                    const int16_t s = int16_t(v);
                    std::memcpy(field, &s, sizeof s);
                } else {
                    const int32_t l = int32_t(v);
                    std::memcpy(field, &l, sizeof l);
                }
                same(field, std::to_string(v));
            }
        } else {
            // Names shorter than the field, filling it (no NUL after them),
            // empty, and holding bytes of every kind but NUL.
            for (const std::string& name : {std::string("A"), std::string("ABCDEFGHIJKLM"), std::string(),
                                            std::string("a b\x8e\xff~"), std::string("XYZ")}) {
                char field[16] = {};
                std::memcpy(field, name.data(), std::min(name.size(), size_t(p.width)));
                const std::string value(field, strnlen(field, size_t(p.width)));
                same(field, value);
            }
        }
    }
}

}  // namespace
