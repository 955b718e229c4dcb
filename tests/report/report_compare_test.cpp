// The comparison report of kor_lst: written to "File" with the built-in
// printer and read back line by line against its layout (header, rule,
// one line per finding, the count, the ranges footer, page numbers, the
// empty page at the end); the database range choosing the databases; the
// eighth item and F8 of the selection screen; and the report through a
// PostScript printer rendered by Ghostscript.
#include "line_report_fixture.h"
#include "../require_tool.h"

#include "report/report_compare.h"
#include "report/select_screen.h"

#include <algorithm>

using namespace test;

namespace {

// A table in the current directory, closed again (the dictionary stays open).
void table(const char* name, std::vector<KitFieldDef> fields) {
    // A failed ASSERT returns from this helper alone; the calling test goes on without the table.
    int ref = kit_create(name, int(fields.size()), fields.data(), 1);
    ASSERT_GE(ref, 0) << name;
    kit_close(ref);
}

// Columns count from 1, as on paper: cell(line, 9, 13) takes indexes 8 to 20. A line that ends
// before the column gives an empty string, where substr alone could throw.
std::string cell(const std::string& line, int col, size_t n) {
    return line.size() >= size_t(col) ? line.substr(size_t(col - 1), n) : "";
}

// A detail line as the layout places it.
std::string detail(const std::string& db, const std::string& field, const std::string& what,
                   const std::string& dict, const std::string& disk) {
    // Each put overwrites as many blanks as its text is long, so the columns after it stay in
    // place. The blanks left at the end are cut, so that a line without table values ends with its
    // last text.
    std::string l(80, ' ');
    auto put = [&](int col, const std::string& s) { l.replace(size_t(col - 1), s.size(), s); };
    put(9, db);
    put(26, field);
    put(38, what);
    put(57, dict);
    put(68, disk);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    return l;
}

// A test first writes the dictionary and the tables, with prepare or by itself, and then calls
// print_compare, which compares them and has closed the device when it returns, so that "File" can
// be read.
class CompareReport : public ReportFixture {
protected:
    // The dictionary and tables with a difference of every kind.
    void prepare() {
        make_dict({{1, "ORDERS", "ORDERNO", 'N', 6, 0},
                   {2, "ORDERS", "PRICE", 'N', 8, 2},
                   {3, "ORDERS", "NOTE", 'M', 10, 0},
                   {4, "ORDERS", "SHIPPED", 'D', 8, 0},
                   {5, "ORDERS", "CUSTNO", 'N', 5, 0},
                   {6, "CUSTOMER", "NAME", 'C', 20, 0},
                   {7, "GONE", "X", 'C', 1, 0}});
        // CUSTNO stands second here and fifth in the dictionary. That pushes PRICE from second to
        // third, yet the expected report has a position line for CUSTNO only.
        table("ORDERS", {kit_field_def("ORDERNO", 'C', 6), kit_field_def("CUSTNO", 'N', 5), kit_field_def("PRICE", 'N', 10, 3),
                         kit_field_def("SHIPPED", 'D', 8), kit_field_def("REMARK", 'C', 30)});
        table("CUSTOMER", {kit_field_def("NAME", 'C', 20)});
        table("EXTRA", {kit_field_def("A", 'C', 1)});
    }
    static void print_compare() {
        Comparison all;
        std::string error;
        ASSERT_EQ(compare_tables("", all, error), 0) << error;
        // The comparison is made over all databases and cut to the range of the settings only
        // here, before it is printed.
        print_with([&] { build_compare_report(compare_in_range(all)); });
    }
};

TEST_F(CompareReport, EveryFindingOnItsLineInThePageLayout) {
    prepare();
    print_compare();
    const std::vector<std::string> l = lines_of(read_file("File"));
    ASSERT_EQ(l.size(), 132u) << "one page of 66 lines and the empty page";
    EXPECT_EQ(cell(l[1], 30, 17), "Comparison report");
    EXPECT_EQ(cell(l[2], 62, 8), "Page   1");
    // Asking for 100 characters, more than are left, takes the rest of the line, so the blanks at
    // its end are compared too.
    EXPECT_EQ(cell(l[4], 9, 100), "Database         Field      Difference         Dictionary Table         ");
    EXPECT_EQ(l[5], " " + std::string(77, '='));
    const std::vector<std::string> body(l.begin() + 6, l.begin() + 62);
    // Databases come by name, not in the order of their entries, and the table without a
    // dictionary entry comes last. PRICE has a line for each of its two differences, SHIPPED has
    // none because it is the same on both sides. GONE counts among the two that differ, EXTRA is
    // counted apart.
    const std::vector<std::string> want = {
        detail("CUSTOMER", "", "agrees", "1 field", "CUSTOMER.DBF"),
        detail("GONE", "", "no table", "", ""),
        detail("ORDERS", "ORDERNO", "type", "N", "C"),
        detail("ORDERS", "PRICE", "width", "8", "10"),
        detail("ORDERS", "PRICE", "decimals", "2", "3"),
        detail("ORDERS", "NOTE", "only in dictionary", "M(10)", ""),
        detail("ORDERS", "CUSTNO", "position", "5", "2"),
        detail("ORDERS", "REMARK", "only in table", "", "C(30)"),
        detail("EXTRA", "", "not in dictionary", "", "EXTRA.DBF"),
        "",
        "        3 databases compared: 1 agrees, 2 differ; 1 table not in the dictionary",
    };
    ASSERT_GE(body.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(body[i], want[i]) << "line " << 7 + i;
    for (size_t i = want.size(); i < body.size(); ++i) EXPECT_EQ(body[i], "") << "line " << 7 + i;
    EXPECT_EQ(l[62], " " + std::string(78, '='));
    EXPECT_EQ(cell(l[63], 2, 7), "Ranges:");
    // The time of fixed_clock, without its seconds.
    EXPECT_EQ(cell(l[64], 56, 16), "12-24-26   07:45");
    for (size_t i = 66; i < 132; ++i) EXPECT_EQ(l[i], "") << "the empty page";
}

TEST_F(CompareReport, TheDatabaseRangeChoosesTheDatabases) {
    prepare();
    ReportSettings& s = report_settings();
    // Zero switches the range on. Both ends belong to it: CUSTOMER sorts before EXTRA and falls
    // out, while EXTRA, GONE and ORDERS stay.
    s.range_off[RANGE_DBNAME] = 0;
    s.db_from = "EXTRA";
    s.db_to = "ORDERS";
    print_compare();
    const std::vector<std::string> l = lines_of(read_file("File"));
    std::vector<std::string> dbs;
    // The blank line before the count ends the findings.
    for (size_t i = 6; i < 62 && !l[i].empty(); ++i) dbs.push_back(cell(l[i], 9, 13));
    // Only neighbours are merged: the six lines of ORDERS become one name, but a database whose
    // lines were split up would show twice and fail the comparison below.
    dbs.erase(std::unique(dbs.begin(), dbs.end()), dbs.end());
    for (std::string& d : dbs) d.erase(d.find_last_not_of(' ') + 1);
    EXPECT_EQ(dbs, (std::vector<std::string>{"GONE", "ORDERS", "EXTRA"}));
    EXPECT_NE(read_file("File").find("2 databases compared: 0 agree, 2 differ; 1 table not in the dictionary"),
              std::string::npos);
    // The footer shows the range as the structure report does.
    EXPECT_EQ(cell(l[64], 2, 27), "EXTRA         ORDERS       ");
}

TEST_F(CompareReport, ManyFindingsRunOverPagesWithTheirFooters) {
    std::vector<Entry> entries;
    for (int i = 1; i <= 60; ++i) entries.push_back({i, "WIDE", "F" + std::to_string(i), 'C', 5, 0});
    make_dict(entries);
    std::vector<KitFieldDef> fields;
    for (int i = 1; i <= 60; ++i) fields.push_back(kit_field_def(("F" + std::to_string(i)).c_str(), 'C', 6));
    table("WIDE", fields);
    print_compare();
    const std::vector<std::string> l = lines_of(read_file("File"));
    ASSERT_EQ(l.size(), 3u * 66);
    EXPECT_EQ(cell(l[2], 62, 8), "Page   1");
    EXPECT_EQ(cell(l[66 + 2], 62, 8), "Page   2");
    EXPECT_EQ(l[62], " " + std::string(78, '='));
    EXPECT_EQ(l[66 + 62], " " + std::string(78, '='));
    // 56 lines on the first page, the other 4, a blank and the count on the second.
    EXPECT_EQ(l[61], detail("WIDE", "F56", "width", "5", "6"));
    EXPECT_EQ(l[66 + 6], detail("WIDE", "F57", "width", "5", "6"));
    EXPECT_EQ(l[66 + 11].substr(8), "1 database compared: 0 agree, 1 differs; 0 tables not in the dictionary");
}

TEST_F(CompareReport, EscStopsTheReportWithAMessage) {
    prepare();
    hold_polls() = false;
    // Esc is meant for the running report, Enter for the message that follows.
    keys({Esc, Enter});
    print_compare();
    hold_polls() = true;
    EXPECT_TRUE(report_state().aborted);
    ASSERT_EQ(snaps().size(), 2u);
    // A snapshot belongs to a key read, so the second one shows the screen as Enter was read, with
    // the message still up.
    EXPECT_NE(snaps()[1].find("Report Program Aborted"), std::string::npos);
    std::string empty_page;
    for (int i = 0; i < 66; ++i) empty_page += "\r\n";
    EXPECT_EQ(read_file("File"), empty_page) << "stopped before the first line: the empty page alone";
    EXPECT_TRUE(script_done());
}

TEST_F(CompareReport, ThroughPostScriptRenderedByGhostscript) {
    REQUIRE_TOOL(plat::exists("/usr/bin/gs"), "Ghostscript");
    // The name after BEGIN must be the printer_name set below.
    std::ofstream("prtcap") << "BEGIN(PostScript)\n\tNUM_LINES\t60\n\tNUM_COLS\t80\n\tPOSTSCRIPT\nEND\n";
    prepare();
    report_settings().printer_name = "PostScript";
    print_compare();
    // With a start position of 0, rfind looks at the beginning of the file only.
    ASSERT_EQ(read_file("File").rfind("%!", 0), 0u) << "not PostScript";
    // The txtwrite device extracts the text of the pages into out.txt. Messages go to gs.log,
    // which the check below prints if the run fails.
    const int rc = std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=out.txt File "
                               ">gs.log 2>&1");
    ASSERT_EQ(rc, 0) << read_file("gs.log");
    const std::string text = read_file("out.txt");
    for (const char* want : {"Comparison report", "Page   1", "ORDERS", "only in dictionary", "M(10)",
                             "EXTRA.DBF", "3 databases compared: 1 agrees, 2 differ", "Ranges:"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// The selection screen's eighth item.
class CompareItemTest : public OnSelectScreen<CompareReport> {};

TEST_F(CompareItemTest, F8AndTheHotLetterPrintTheComparison) {
    prepare();
    // The casts give both keys one type, which the braced list needs.
    for (KeyCode start : {KeyCode(F8), KeyCode('o')}) {
        const std::string out = report_settings().device_name;
        // Without this the second pass could find the report of the first and pass although its
        // key printed nothing.
        plat::remove_file(out);
        // The 'n' declines to view the report, Esc leaves the screen.
        keys({start, 'n', Esc});
        select_screen();
        EXPECT_NE(read_file(plat::resolve(out)).find("Comparison report"), std::string::npos) << start << " " << out;
    }
    bool shown = false;
    for (const std::string& s : snaps()) shown = shown || s.find("cOmpare with the tables") != std::string::npos;
    EXPECT_TRUE(shown);
    const std::string first = snaps().at(0);
    EXPECT_NE(first.find("F7 Prt F8 Cmp F9 Ref Esc Exit"), std::string::npos);
}

TEST_F(CompareItemTest, ADictionaryOfAnotherLayoutIsSaidInABox) {
    // The comparison reads DBFDATA.DBF itself; a table of that name that is
    // no dictionary cannot be compared, and nothing is printed.
    table("DBFDATA", {kit_field_def("NAME", 'C', 10)});
    // Enter answers the box. act_compare is called directly, so no Esc is needed to leave the
    // selection screen.
    keys({Enter});
    act_compare();
    // The refusal must come before the device is opened, or an output file would be there.
    EXPECT_FALSE(plat::exists("File"));
    bool said = false;
    for (const std::string& s : snaps()) said = said || s.find("is not a dictionary") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
