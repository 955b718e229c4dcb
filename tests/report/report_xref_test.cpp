// The cross-reference report of kor_lst: written to "File" with the
// built-in printer and read back line by line against its layout (header,
// rule, one line per use, "differs", the count, the ranges footer, the
// name again at the top of a page); the field name range choosing the
// names; the ninth item, its hot letter and F9 of the selection screen.
#include "line_report_fixture.h"

#include "report/report_xref.h"
#include "report/select_screen.h"

using namespace test;

namespace {

// Each test fills the dictionary first, through prepare() or its own make_dict, then print_xref()
// reads it back, builds the cross-reference and prints it to "File", which the test compares line
// by line.
class XrefReport : public ReportFixture {
protected:
    void prepare() {
        // CUSTNO is the one name whose uses disagree (C 6 in ORDERS, N 5 in CUSTOMER). ORDERNO and
        // PRICE repeat with equal definitions and NAME has a single use. ORDERS is entered before
        // CUSTOMER, so the expected lines also prove that the uses are sorted by database.
        make_dict({{1, "ORDERS", "ORDERNO", 'N', 6, 0},
                   {2, "ORDERS", "CUSTNO", 'C', 6, 0},
                   {3, "ORDERS", "PRICE", 'N', 8, 2},
                   {4, "CUSTOMER", "CUSTNO", 'N', 5, 0},
                   {5, "CUSTOMER", "NAME", 'C', 20, 0},
                   {6, "ITEMS", "ORDERNO", 'N', 6, 0},
                   {7, "ITEMS", "PRICE", 'N', 8, 2}});
    }
    static void print_xref() {
        std::vector<DictDatabase> dbs;
        std::string error;
        // A failed ASSERT leaves only this helper, so the calling test still goes on to read
        // "File".
        ASSERT_EQ(read_dict_databases("", dbs, error), 0) << error;
        print_with([&] { build_xref_report(xref_in_range(cross_reference(dbs))); });
    }
};

TEST_F(XrefReport, EveryUseOnItsLineInThePageLayout) {
    prepare();
    print_xref();
    const std::vector<std::string> l = lines_of(read_file("File"));
    ASSERT_EQ(l.size(), 132u) << "one page of 66 lines and the empty page";
    EXPECT_EQ(l[1].substr(29), "Field cross-reference");
    EXPECT_EQ(l[2].substr(61, 8), "Page   1");
    EXPECT_EQ(l[4].substr(8, 54), "Field       Database       Type  Width  Dec  Agreement");
    EXPECT_EQ(l[5], " " + std::string(77, '='));
    const std::vector<std::string> want = {
        "        CUSTNO      CUSTOMER       N         5    0  differs",
        "                    ORDERS         C         6    0  differs",
        "        NAME        CUSTOMER       C        20    0",
        "        ORDERNO     ITEMS          N         6    0",
        "                    ORDERS         N         6    0",
        "        PRICE       ITEMS          N         8    2",
        "                    ORDERS         N         8    2",
        "",
        "        4 field names, 3 used in more than one database, 1 disagrees",
    };
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[6 + i], want[i]) << "line " << 7 + i;
    // Nine expected lines end at index 14, so indexes 15 to 61 must be blank up to the footer's
    // rule at 62.
    for (size_t i = 6 + want.size(); i < 62; ++i) EXPECT_EQ(l[i], "") << "line " << i + 1;
    EXPECT_EQ(l[62], " " + std::string(78, '='));
    EXPECT_EQ(l[63].substr(1, 7), "Ranges:");
    for (size_t i = 66; i < 132; ++i) EXPECT_EQ(l[i], "") << "the empty page";
}

TEST_F(XrefReport, TheFieldNameRangeChoosesTheNames) {
    prepare();
    ReportSettings& s = report_settings();
    // Zero switches the range on. Both ends count: CUSTNO sorts below "D" and PRICE above
    // "ORDERNO", which leaves NAME with one use and ORDERNO with two.
    s.range_off[RANGE_FIELD] = 0;
    s.field_from = "D";
    s.field_to = "ORDERNO";
    print_xref();
    const std::string text = read_file("File");
    EXPECT_EQ(text.find("CUSTNO"), std::string::npos);
    EXPECT_EQ(text.find("PRICE"), std::string::npos);
    EXPECT_NE(text.find("NAME"), std::string::npos);
    EXPECT_NE(text.find("2 field names, 1 used in more than one database, 0 disagree"), std::string::npos);
}

TEST_F(XrefReport, ANameRunningOntoTheNextPageIsNamedAgain) {
    std::vector<Entry> entries;
    // Numbers from 101 to 160 keep three digits, so text order is also entry order.
    for (int i = 1; i <= 60; ++i) entries.push_back({i, "T" + std::to_string(100 + i), "SHARED", 'C', 5, 0});
    make_dict(entries);
    print_xref();
    const std::vector<std::string> l = lines_of(read_file("File"));
    ASSERT_EQ(l.size(), 3u * 66);
    EXPECT_EQ(l[6], "        SHARED      T101           C         5    0");
    // The 56 detail lines of page 1 hold T101 to T156.
    EXPECT_EQ(l[61], "                    T156           C         5    0");
    EXPECT_EQ(l[66 + 2].substr(61, 8), "Page   2");
    EXPECT_EQ(l[66 + 6], "        SHARED      T157           C         5    0");
    // T157 to T160 take indexes 6 to 9 of page 2, a blank line follows, and the count lands on 11.
    EXPECT_EQ(l[66 + 11].substr(8), "1 field name, 1 used in more than one database, 0 disagree");
}

class XrefItemTest : public OnSelectScreen<XrefReport> {};

TEST_F(XrefItemTest, F9AndTheHotLetterPrintTheCrossReference) {
    prepare();
    for (KeyCode start : {KeyCode(F9), KeyCode('f')}) {
        const std::string out = report_settings().device_name;
        // Without the removal, the second pass could succeed on the output left by the first.
        plat::remove_file(out);
        keys({start, 'n', Esc});
        select_screen();
        EXPECT_NE(read_file(plat::resolve(out)).find("Field cross-reference"), std::string::npos) << start;
    }
}

}  // namespace
