// The structure report on the PostScript printer of the shipped printer
// capability file: Ghostscript renders it without an error, and the text
// Ghostscript finds on the pages holds the header and every entry.
#include "report_fixture.h"
#include "../require_tool.h"

#include <cstdlib>

using namespace test;

namespace {

class PostScript : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        old_path = plat::env("PATH");
        // The shipped file, found first along PATH.
        setenv("PATH", (std::string(KORAL_SOURCE_DIR) + "/data:" + old_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path.c_str(), 1);
        ReportFixture::TearDown();
    }
    std::string old_path;
};

TEST_F(PostScript, GhostscriptRendersTheReportAndFindsEveryEntry) {
    REQUIRE_TOOL(testtools::on_path("gs") && testtools::on_path("ps2ascii"), "Ghostscript (gs, ps2ascii)");
    const std::vector<Entry> all = entries(130);
    make_dict(all);
    report_settings().printer_name = "PostScript";
    print_report();
    EXPECT_EQ(report_state().page_lines, prt::page_lines()) << "the page follows the printer";
    EXPECT_LT(report_state().page_lines, 66);
    const std::string ps = read_file("File");
    ASSERT_EQ(ps.rfind("%!", 0), 0u) << ps.substr(0, 40);

    const int rendered = std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r40 "
                                     "-sOutputFile=page%d.png File >gs.out 2>&1");
    EXPECT_EQ(rendered, 0) << read_file("gs.out");
    EXPECT_EQ(read_file("gs.out").find("Error"), std::string::npos) << read_file("gs.out");
    // Four pages: three of the report and the empty one after it.
    for (int p = 1; p <= 4; ++p) EXPECT_FALSE(read_file("page" + std::to_string(p) + ".png").empty()) << p;
    EXPECT_TRUE(read_file("page5.png").empty());

    ASSERT_EQ(std::system("ps2ascii File text.out 2>gs.err"), 0) << read_file("gs.err");
    const std::string text = read_file("text.out");
    EXPECT_NE(text.find("Database report"), std::string::npos);
    EXPECT_NE(text.find("Ranges:"), std::string::npos);
    for (const Entry& e : all) {
        EXPECT_NE(text.find(e.field), std::string::npos) << e.field;
        EXPECT_NE(text.find(e.db), std::string::npos) << e.db;
    }
}

}  // namespace
