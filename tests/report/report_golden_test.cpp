// The reports of kor_lst byte for byte against files kept in
// tests/report/golden: the structure report through every kind of printer
// (the built-in one, control strings for bold, bold by overstrike, the
// national character sets, an international mode, attributes refreshed on
// every line, PostScript, a page of one detail line running past page 99),
// with long and short entries, numbers wider than their columns, ranges in
// the footer, an empty dictionary; the comparison and the cross-reference.
//
// The files hold what the report printed when they were written; any change
// of a byte is a change of what users get on paper. After a deliberate
// change of a report, KORAL_WRITE_GOLDEN=1 writes them anew (the tests then
// skip) and the difference is reviewed before it is committed.
#include "line_report_fixture.h"

#include "report/report_compare.h"
#include "report/report_range.h"
#include "report/report_xref.h"

#include <cstdlib>

using namespace test;

namespace {

const std::string kGoldenDir = std::string(KORAL_SOURCE_DIR) + "/tests/report/golden/";

// Printers of our own beside the shipped ones: an international mode, a
// page narrower than the report (the columns beyond it are lost, one item
// in part), and a page holding one detail line.
const char* const kExtraPrinters =
    "BEGIN(Intl-Mode)\n"
    "\tBOLD_ON\t\\E[1m\n"
    "\tBOLD_OFF\t\\E[0m\n"
    "\tINTL_ON\t\\E{\n"
    "\tINTL_OFF\t\\E}\n"
    "\tLF\t\\n\n"
    "END\n"
    "BEGIN(Narrow)\n"
    "\tNUM_LINES\t20\n"
    "\tNUM_COLS\t45\n"
    "\tBOLD_ON\t<\n"
    "\tBOLD_OFF\t>\n"
    "END\n"
    "BEGIN(One-Line)\n"
    "\tNUM_LINES\t11\n"
    "\tNUM_COLS\t80\n"
    "\tBOLD_ON\t<\n"
    "\tBOLD_OFF\t>\n"
    "END\n";

// The entries of the structure report's fixture: the usual mix of long and
// short names over three pages, and entries at the edges of the columns.
std::vector<Entry> golden_entries() {
    std::vector<Entry> v = entries(118);
    v.push_back({0, "ZERO", "Z", 'C', 0, 0});
    v.push_back({9999, "EDGE", "FOUR", 'N', 999, 99});
    v.push_back({10000, "EDGE", "FIVE", 'N', 254, 15});
    v.push_back({32767, "EDGE", "MOST", 'N', 1, 1});
    v.push_back({99999, "EDGEDATABASE1", "LAST_FIELD", 'F', 20, 10});
    // Negative numbers, as only a damaged table holds them.
    v.push_back({-7, "BAD", "NEGATIVE", 'N', -5, -1});
    v.push_back({-1234, "BAD", "NEGWIDE", 'N', -99, -9});
    // A blank type, lower case and the characters national sets replace.
    v.push_back({200, "odd", "lower", ' ', 3, 0});
    v.push_back({201, "NAT[@]", "A\\B{|}~", 'C', 7, 0});
    v.push_back({202, std::string("UML\x8e\x99\x9a"), std::string("\x84\x94\x81\xe1"), 'C', 4, 0});
    return v;
}

class Golden : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        old_path = plat::env("PATH");
        // The shipped printers and ours, in a capability file found first
        // along PATH.
        std::ofstream(dir.path() + "/prtcap") << read_file(std::string(KORAL_SOURCE_DIR) + "/data/prtcap") << "\n"
                                              << kExtraPrinters;
        setenv("PATH", (dir.path() + ":" + old_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path.c_str(), 1);
        ReportFixture::TearDown();
    }
    std::string old_path;

    // The report file against its golden file.
    static void check(const std::string& name) {
        const std::string got = read_file("File");
        ASSERT_FALSE(got.empty()) << name;
        const std::string path = kGoldenDir + name;
        if (std::getenv("KORAL_WRITE_GOLDEN")) {
            std::ofstream(path, std::ios::binary) << got;
            GTEST_SKIP() << "written " << path;
        }
        const std::string want = read_file(path);
        ASSERT_FALSE(want.empty()) << "no golden file " << path;
        if (got == want) return;
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        FAIL() << name << ": differs from byte " << at << " (sizes " << got.size() << ", " << want.size()
               << ")\n got  [" << got.substr(at > 40 ? at - 40 : 0, 80) << "]\n want ["
               << want.substr(at > 40 ? at - 40 : 0, 80) << "]";
    }
};

TEST_F(Golden, TheStructureReportOnEveryPrinter) {
    make_dict(golden_entries());
    const struct {
        const char* printer;
        const char* file;
    } cases[] = {
        {"", "structure_builtin.out"},
        {"Epson-ESCP", "structure_epson.out"},
        {"Epson-ESCP-German", "structure_epson_german.out"},
        {"HP-LaserJet", "structure_laserjet.out"},
        {"Plain-Overstrike", "structure_overstrike.out"},
        {"Intl-Mode", "structure_intl.out"},
        {"PostScript", "structure_postscript.out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        report_settings().printer_name = c.printer;
        print_report();
        check(c.file);
    }
}

TEST_F(Golden, EveryReportKeyAndTheRangesInTheFooter) {
    make_dict(golden_entries());
    ReportSettings& s = report_settings();
    s.printer_name = "Epson-ESCP";
    s.range_off[RANGE_ENTRY] = 0;
    s.entry_from = 5;
    s.entry_to = 10000;
    s.range_off[RANGE_DBNAME] = 0;
    s.db_from = "DB1";
    s.db_to = "LONGDATABASE5";
    s.range_off[RANGE_FIELD] = 0;
    s.field_from = "F";
    s.field_to = "FIELDNAME7";
    for (int key = 1; key <= 3; ++key) {
        SCOPED_TRACE(key);
        s.report_key = key;
        print_report();
        check("structure_ranges_key" + std::to_string(key) + ".out");
    }
    // An ordered range that starts and stops the read.
    s.report_key = 2;
    s.ordered_range = RANGE_DBNAME;
    print_report();
    check("structure_ranges_ordered.out");
}

TEST_F(Golden, PagesOfOneLinePastPageNinetyNine) {
    make_dict(entries(101));
    report_settings().printer_name = "One-Line";
    print_report();
    EXPECT_EQ(report_state().page, 101);
    check("structure_one_line.out");
}

TEST_F(Golden, APageNarrowerThanTheReport) {
    make_dict(golden_entries());
    report_settings().printer_name = "Narrow";
    print_report();
    check("structure_narrow.out");
}

TEST_F(Golden, AnEmptyDictionary) {
    make_dict({});
    for (const char* printer : {"", "Epson-ESCP", "PostScript"}) {
        SCOPED_TRACE(printer);
        report_settings().printer_name = printer;
        print_report();
        check(std::string("empty_") + (*printer ? printer : "builtin") + ".out");
    }
}

TEST_F(Golden, TheComparisonReport) {
    make_dict({{1, "ORDERS", "ORDERNO", 'N', 6, 0},
               {2, "ORDERS", "PRICE", 'N', 8, 2},
               {3, "ORDERS", "NOTE", 'M', 10, 0},
               {4, "GONE", "X", 'C', 1, 0},
               {5, "CUSTOMER", "NAME", 'C', 20, 0}});
    for (const auto& [name, fields] :
         std::vector<std::pair<const char*, std::vector<KitFieldDef>>>{
             {"ORDERS", {kit_field_def("ORDERNO", 'C', 6), kit_field_def("PRICE", 'N', 10, 3),
                         kit_field_def("REMARK", 'C', 30)}},
             {"CUSTOMER", {kit_field_def("NAME", 'C', 20)}},
             {"EXTRA", {kit_field_def("A", 'C', 1)}}}) {
        std::vector<KitFieldDef> f = fields;
        const int ref = kit_create(name, int(f.size()), f.data(), 1);
        ASSERT_GE(ref, 0) << name;
        kit_close(ref);
    }
    report_settings().printer_name = "Epson-ESCP";
    Comparison all;
    std::string error;
    ASSERT_EQ(compare_tables("", all, error), 0) << error;
    print_with([&] { build_compare_report(compare_in_range(all)); });
    check("compare_epson.out");
}

TEST_F(Golden, TheCrossReferenceOverTwoPages) {
    std::vector<Entry> v;
    for (int i = 1; i <= 60; ++i)
        v.push_back({i, "T" + std::to_string(100 + i), i % 3 ? "SHARED" : "OTHER", 'C', 5 + i % 2, 0});
    v.push_back({61, "ONE", "ALONE", 'N', 4, 1});
    make_dict(v);
    report_settings().printer_name = "";
    std::vector<DictDatabase> dbs;
    std::string error;
    ASSERT_EQ(read_dict_databases("", dbs, error), 0) << error;
    print_with([&] { build_xref_report(xref_in_range(cross_reference(dbs))); });
    check("xref_builtin.out");
}

}  // namespace
