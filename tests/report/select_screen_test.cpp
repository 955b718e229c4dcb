// The selection screen on the in-memory screen: its layout, the keys that
// leave it, and the Key, Ranges, Device and Printer dialogues; Print and
// Align through the print layer onto the file "File".
#include "report_fixture.h"

#include "report/select_screen.h"
#include "report/viewer.h"
#include "screen/draw.h"

using namespace test;

namespace {

// Drives the selection screen from a prepared script: a test queues its keys, then makes one
// blocking call to select_screen(), which reads them until one leaves the screen. Expectations run
// afterwards, on the recorded snapshots, the shared report settings and the file written. Snapshot
// i is taken before event i acts, so the effect of key i shows first in snapshot i + 1. Each
// script must therefore answer every dialogue it opens and end with a key that leaves the screen
// itself.
class Select : public SelectFixture {
protected:
    // An index past the last snapshot gives false instead of throwing, so an EXPECT_FALSE on it
    // also passes when that snapshot was never taken.
    static bool shows(size_t i, const char* text) {
        return i < snaps().size() && snaps()[i].find(text) != std::string::npos;
    }
    // Row r counts from 0 and is reached by reading r + 1 lines; a missing snapshot throws through
    // at().
    static std::string line(size_t i, int r) {
        std::istringstream in(snaps().at(i));
        std::string l;
        for (int k = 0; k <= r; ++k) std::getline(in, l);
        return l;
    }
};

TEST_F(Select, TheScreenAsLaidOut) {
    keys({Esc});
    select_screen();
    ASSERT_EQ(snaps().size(), 1u);
    EXPECT_EQ(line(0, 2).substr(13, 51), "KOR_LST - database structure and comparison reports");
    EXPECT_EQ(line(0, 22).substr(8, 25), "Version 1.00  Feb 19 1992");
    const struct {
        int row, col;
        const char* text;
    } items[] = {{15, 30, "Check paper alignment"}, {17, 32, "Print the report"}, {7, 32, "Range selections"},
                 {9, 30, "Select alternate key"},   {11, 33, "select Device"},     {13, 33, "seLect printer"},
                 {21, 38, "eXit"},                  {19, 29, "cOmpare with the tables"},
                 {20, 30, "Field cross-reference"}};
    for (const auto& it : items)
        EXPECT_EQ(line(0, it.row - 1).substr(size_t(it.col - 1), std::strlen(it.text)), it.text) << it.text;
    EXPECT_NE(line(0, 23).find("F1 Help F4 Align F2 Print F3 Range F5 Key F6 Dev F7 Prt F8 Cmp F9 Ref Esc Exit"),
              std::string::npos)
        << line(0, 23);
    // The title's colour and the three blanks after it.
    EXPECT_EQ(plat::mem_cell(2, 13).attr, video_state().active[5]);
    EXPECT_EQ(plat::mem_cell(2, 79).attr, video_state().active[5]);
    EXPECT_EQ(plat::mem_cell(22, 8).attr, video_state().active[1]);
}

TEST_F(Select, FunctionKeysAndHotLettersMapToTheirItems) {
    const struct {
        KeyCode key;
        int item;
    } cases[] = {{Esc, SEL_EXIT}, {F2, SEL_PRINT}, {F3, SEL_RANGE}, {F4, SEL_ALIGN}, {F5, SEL_KEY},
                 {F6, SEL_DEVICE}, {F7, SEL_PRINTER}, {Tab, SEL_LEAVE}, {F8, SEL_COMPARE}, {F9, SEL_XREF}, {F10, SEL_LEAVE}};
    // Esc and Tab both end the screen but map to different items, SEL_EXIT and SEL_LEAVE; F10
    // shares the latter with Tab.
    for (const auto& c : cases) EXPECT_EQ(select_key_item(c.key), c.item) << c.key;
    const char hot[] = {'C', 'P', 'R', 'S', 'D', 'L', 'X', 'O', 'F'};
    // The letters stand in the order of select_items, so reordering that array means reordering
    // hot[]. The odd capitals in the texts pick the letter: "seLect printer" answers to L because
    // its first capital is the L.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(hot_letter(choice_text(select_items[i])), hot[i]) << i;
}

// One key is queued per call, so an empty script afterwards shows that the key was read and that
// it alone was enough to leave.
TEST_F(Select, TabAndExitLeaveTheScreen) {
    for (KeyCode k : {KeyCode(Tab), KeyCode('x'), KeyCode(Esc)}) {
        key(k);
        select_screen();
        EXPECT_TRUE(script_done()) << k;
    }
    // Enter on eXit, reached from the first item with Up.
    keys({Down, Down, Down, Down, Enter});   // Align -> Print -> cOmpare -> Field cross-reference -> eXit
    select_screen();
}

// F5 is event 0, so the dialogue it opens is first seen in snapshot 1, when 'F' is read. The
// second F5 opens it again, the first Esc closes it with key 3 kept, and the last Esc leaves the
// screen.
TEST_F(Select, KeyChoosesTheReportKeyAndEscKeepsIt) {
    keys({F5, 'F', F5, Esc, Esc});
    select_screen();
    EXPECT_TRUE(shows(1, " Report Key Selection "));
    EXPECT_EQ(report_settings().report_key, 3);
    EXPECT_EQ(report_settings().ordered_range, RANGE_NONE);
}

TEST_F(Select, ADatabaseRangeOrderedSwitchesTheKeyAndANewKeyDropsTheOrder) {
    // Ranges: Database, From "CUST", To confirmed empty, order by it: Yes;
    // Esc leaves the dialogue. Then Key: Fieldname, which says that the
    // range no longer orders the report (Enter takes the message).
    keys({F3, 'D'});
    plat::mem_type("CUST");
    keys({Enter, Enter, 'y', Esc, F5, 'F', Enter, Esc});
    select_screen();
    const ReportSettings& s = report_settings();
    EXPECT_EQ(s.db_from, "CUST");
    EXPECT_EQ(s.db_to, "");
    // 0 means the range is in force: the new key ends only the ordering, and the range itself goes
    // on limiting the report.
    EXPECT_EQ(s.range_off[RANGE_DBNAME], 0);
    EXPECT_EQ(s.ordered_range, RANGE_NONE);
    EXPECT_EQ(s.report_key, 3);
    bool asked = false, told = false;
    // Both boxes are gone by the end, so all snapshots are searched; this also keeps the test free
    // of the exact event numbers.
    for (size_t i = 0; i < snaps().size(); ++i) {
        asked = asked || shows(i, "Order the Report by this Keyed Field");
        told = told || shows(i, "Database range no longer orders the report");
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(told);
}

// Key 3 is already set and 'F' chooses 3 again, so nothing changes and no message may appear. The
// script holds no Enter to acknowledge one.
TEST_F(Select, TheSameKeyAgainKeepsTheOrder) {
    ReportSettings& s = report_settings();
    s.range_off[RANGE_FIELD] = 0;
    s.field_from = "A";
    s.ordered_range = RANGE_FIELD;
    s.report_key = 3;
    keys({F5, 'F', Esc});
    select_screen();
    EXPECT_EQ(s.ordered_range, RANGE_FIELD);
    for (size_t i = 0; i < snaps().size(); ++i) EXPECT_FALSE(shows(i, "no longer orders")) << i;
}

// The question appears only in snapshot 2, when 'y' is read. Removal must reset the limits 5 and 9
// to 0 and also clear ordered_range, which would otherwise name a range that is off.
TEST_F(Select, RemovingTheOrderedRangeEndsTheOrder) {
    ReportSettings& s = report_settings();
    s.range_off[RANGE_ENTRY] = 0;
    s.entry_from = 5;
    s.entry_to = 9;
    s.ordered_range = RANGE_ENTRY;
    keys({F3, 'E', 'y', Esc, Esc});
    select_screen();
    EXPECT_TRUE(shows(2, "Remove Range Check ?"));
    EXPECT_EQ(s.range_off[RANGE_ENTRY], 1);
    EXPECT_EQ(s.entry_from, 0);
    EXPECT_EQ(s.entry_to, 0);
    EXPECT_EQ(s.ordered_range, RANGE_NONE);
}

// The three Escs leave the From field, the range dialogue and the screen in turn. Kept texts do
// not mean an active range: range_off decides.
TEST_F(Select, NoToRemoveEditsAndEscFromFromKeepsTheOldValuesWithTheRangeOff) {
    ReportSettings& s = report_settings();
    s.range_off[RANGE_FIELD] = 0;
    s.field_from = "A";
    s.field_to = "K";
    keys({F3, 'F', 'n', Esc, Esc, Esc});
    select_screen();
    EXPECT_EQ(s.range_off[RANGE_FIELD], 1);
    EXPECT_EQ(s.field_from, "A");
    EXPECT_EQ(s.field_to, "K");
}

// No answer to a removal question is queued, since the range starts switched off and 'E' leads
// straight to the From field.
TEST_F(Select, AnEntryRangeTakesItsNumbers) {
    keys({F3, 'E'});
    plat::mem_type("30");
    key(Enter);
    plat::mem_type("100");
    keys({Enter, 'n', Esc, Esc});
    select_screen();
    const ReportSettings& s = report_settings();
    EXPECT_EQ(s.range_off[RANGE_ENTRY], 0);
    EXPECT_EQ(s.entry_from, 30);
    EXPECT_EQ(s.entry_to, 100);
    EXPECT_EQ(s.ordered_range, RANGE_NONE) << "No to the order";
    EXPECT_EQ(s.report_key, 1);
}

TEST_F(Select, DeviceWithoutPortsAsksForTheFileAtOnce) {
    // Typing overwrites the preset "File"; Del takes its last letter.
    key(F6);
    // "out" over "File" leaves "oute", and Del then removes the "e". Del is sent as a raw pair
    // because key() has no case for it.
    plat::mem_type("out");
    plat::mem_key(0, 0x53);
    keys({Enter, F6, Esc, Esc});
    select_screen();
    EXPECT_TRUE(shows(1, " Output file "));
    EXPECT_EQ(report_settings().device_name, "out") << "Esc keeps the preset name";
    EXPECT_EQ(report_settings().device_index, 0);
}

// The index counts from 0 with "File" first, so "Lpt1" is 2.
TEST_F(Select, DeviceChoosesAPort) {
    report_settings().devices = {"File", "com1", "Lpt1"};
    keys({F6, 'L', Esc});
    select_screen();
    EXPECT_TRUE(shows(1, " Device Selection "));
    EXPECT_EQ(report_settings().device_index, 2);
    EXPECT_EQ(report_settings().device_name, "Lpt1");
}

TEST_F(Select, PrinterWithoutACapabilityFileSaysSo) {
    keys({F7, Enter, Esc});
    select_screen();
    EXPECT_TRUE(shows(1, " No printer file found!  Using defaults "));
    EXPECT_EQ(report_settings().printer_name, "");
}

// With names present and listed set, F7 offers the list where the previous test got the message;
// "Laser" is index 1.
TEST_F(Select, PrinterChoosesFromTheList) {
    prt::prtcap_state().printers = {"Epson", "Laser", "PostScript"};
    prt::prtcap_state().listed = true;
    keys({F7, 'L', Esc});
    select_screen();
    EXPECT_TRUE(shows(1, " Printer Selection "));
    EXPECT_EQ(report_settings().printer_index, 1);
    EXPECT_EQ(report_settings().printer_name, "Laser");
}

TEST_F(Select, PrintToFileOffersTheViewer) {
    make_dict(entries(70));
    keys({F2, 'y', PgDn, Esc, Esc});
    select_screen();
    const std::string file = read_file("File");
    EXPECT_NE(file.find("Database report"), std::string::npos);
    EXPECT_TRUE(shows(0, " View Report ") || shows(1, " View Report "));
    // The viewer showed the report's first page and then its next one.
    size_t viewer = 0;
    // Keeps the first snapshot that shows the viewer's key bar. Index 0 doubles as "not found",
    // which works because snapshot 0 is taken before F2 has acted.
    for (size_t i = 0; i < snaps().size(); ++i)
        if (shows(i, "PgDn Scroll Down")) viewer = viewer ? viewer : i;
    ASSERT_GT(viewer, 0u);
    EXPECT_NE(line(viewer, 1).find("Database report"), std::string::npos);
    EXPECT_EQ(report_state().page, 2);
}

// The report is written before the viewer is offered, so 'n' skips only the viewing and the file
// must still hold the report.
TEST_F(Select, PrintAnsweredNoGoesBackToTheScreen) {
    make_dict(entries(3));
    keys({F2, 'n', Esc});
    select_screen();
    EXPECT_NE(read_file("File").find("Database report"), std::string::npos);
}

TEST_F(Select, AlignPrintsTheAlignmentPage) {
    keys({F4, Esc});
    select_screen();
    const std::string file = read_file("File");
    EXPECT_NE(file.find(" TOF "), std::string::npos);
    EXPECT_NE(file.find(" BOF "), std::string::npos);
    // Newlines are counted over the whole file, so an extra line or a second page fails the test
    // as surely as a short page.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 66);
}

}  // namespace
