// The report viewer's search: "/" with a text, "n" and "N" to the next and
// the previous line holding it, case ignored, printer escapes and
// overstrikes seen through, and "Pattern not found" at either end.
#include "report/viewer_search.h"

#include "viewer_fixture.h"

using namespace test;

namespace {

class ViewerSearch : public ViewerTest {
protected:
    static void type(const std::string& s) {
        for (char c : s) key(KeyCode(static_cast<unsigned char>(c)));
    }
    static std::string top_row(int i) { return row(i, 0); }
};

// 100 lines "line 0" ...; every tenth names a table.
std::string report() {
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += "line " + std::to_string(i) + (i % 10 == 5 ? " CUSTOMER" : "") + "\r\n";
    return s;
}

TEST_F(ViewerSearch, SlashFindsTheNextLineAndNRepeatsForwardAndBack) {
    write("REP", report());
    key('/');
    type("customer");
    keys({Enter, 'n', 'n', 'N', Esc});
    view("REP", 80);
    const size_t n = snaps().size();
    ASSERT_GE(n, 5u);
    // Snapshots taken at 'n', 'n', 'N', Esc.
    EXPECT_EQ(top_row(int(n) - 4), "line 5 CUSTOMER") << "case is ignored";
    EXPECT_EQ(top_row(int(n) - 3), "line 15 CUSTOMER");
    EXPECT_EQ(top_row(int(n) - 2), "line 25 CUSTOMER");
    EXPECT_EQ(top_row(int(n) - 1), "line 15 CUSTOMER");
}

TEST_F(ViewerSearch, NothingFoundSaysSoAndStays) {
    write("REP", report());
    key('/');
    type("ORDERS");
    keys({Enter, Enter, Esc});
    view("REP", 80);
    const size_t n = snaps().size();
    EXPECT_NE(snaps()[n - 2].find("Pattern not found"), std::string::npos) << snaps()[n - 2];
    EXPECT_EQ(top_row(int(n) - 1), "line 0");
}

TEST_F(ViewerSearch, EscAtThePromptSearchesNothingAndNFirstAsks) {
    write("REP", report());
    key('/');
    type("line 7");
    keys({Esc, 'n'});   // no text yet: n asks
    type("line 9");
    keys({Enter, Esc});
    view("REP", 80);
    const size_t n = snaps().size();
    EXPECT_EQ(top_row(int(n) - 1), "line 9");
}

TEST_F(ViewerSearch, FindSeesThroughEscapesAndOverstrikes) {
    EXPECT_EQ(view_plain_text("\x1b" "EC\bCU\bUS\bST\r\n"), "CUST");
    write("REP", "first\r\nB\bBO\bOL\bLD\r\n\x1b" "Fplain\r\n");
    std::FILE* f = std::fopen("REP", "rb");
    ASSERT_NE(f, nullptr);
    const std::vector<int64_t> offsets = view_scan(f);
    EXPECT_EQ(view_find(f, offsets, "bold", -1, true), 1);
    EXPECT_EQ(view_find(f, offsets, "Fplain", -1, true), -1) << "the escape's code is not text";
    EXPECT_EQ(view_find(f, offsets, "first", 1, false), 0);
    EXPECT_EQ(view_find(f, offsets, "first", 0, false), -1);
    EXPECT_EQ(view_find(f, offsets, "", -1, true), -1);
    std::fclose(f);
}

}  // namespace
