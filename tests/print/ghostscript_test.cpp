// Our PostScript as Ghostscript sees it: the alignment page and a page of
// every line-drawing character and each font render without an error, the
// texts come back out of the PDF, and a box drawn with the line-drawing
// characters joins from row to row.
#include "print_fixture.h"
#include "../require_tool.h"

#include <cstdio>
#include <fstream>

using namespace prt;

namespace {

// Fails under CI, skips elsewhere, when a tool is missing.
#define NEED_TOOLS()                                                                       \
    do {                                                                                   \
        ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);                      \
        for (const char* t : {"gs", "ps2pdf", "pdftotext"})                                \
            REQUIRE_TOOL(testtools::on_path(t), t);                                        \
    } while (0)

// Runs a command in the test directory; its exit status and what it wrote
// to standard error.
int run(const std::string& cmd, std::string& err) {
    const std::string full = cmd + " 2> gs.err";
    const int status = std::system(full.c_str());
    std::ifstream in("gs.err");
    err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return status;
}

void render_ok(const std::string& ps) {
    std::string err;
    EXPECT_EQ(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile=page%d.png " + ps, err), 0) << err;
    EXPECT_EQ(err.find("Error"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists("page1.png"));
}

std::string pdf_text(const std::string& ps) {
    std::string err;
    EXPECT_EQ(run("ps2pdf -dSAFER " + ps + " out.pdf", err), 0) << err;
    EXPECT_EQ(run("pdftotext -layout out.pdf out.txt", err), 0) << err;
    std::ifstream in("out.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(PrintTest, GhostscriptRendersTheAlignmentPage) {
    NEED_TOOLS();
    std::filesystem::copy_file(KORAL_PRTCAP, dir / "prtcap");
    open_dev("alignment-page.ps", "", "PostScript");
    align_page(page_lines(), 80);
    EXPECT_EQ(close_dev(), 0);
    render_ok("./alignment-page.ps");
    const std::string text = pdf_text("./alignment-page.ps");
    EXPECT_NE(text.find("TOF"), std::string::npos) << text;
    EXPECT_NE(text.find("BOF"), std::string::npos) << text;
}

TEST_F(PrintTest, GhostscriptRendersEveryGlyphAndFont) {
    NEED_TOOLS();
    prtcap_with("POSTSCRIPT\nNUM_LINES 60\nNUM_COLS 80\n");
    open_dev("fonts.ps", "", "P");
    int row = 1;
    for (uint16_t bold : {uint16_t(0), uint16_t(PA_BOLD)}) {
        int col = 1;
        for (int ch = 0xB0; ch <= 0xDF; ++ch) put_cell(row, col++, uint16_t(PA_BOX | bold), uint8_t(ch));
        row += 2;
    }
    struct {
        uint16_t attr;
        const char* text;
    } samples[] = {
        {0, "Courier plain"},          {PA_BOLD, "Courier bold"},
        {PA_ITALIC, "Courier oblique"}, {PA_BOLD | PA_ITALIC, "Courier bold oblique"},
        {PA_PROP, "Helvetica plain"},  {PA_PROP | PA_BOLD | PA_ITALIC, "Helvetica bold oblique"},
        {PA_CPI5, "Five per inch"},    {PA_CPI12, "Twelve per inch"},
        {PA_CPI16, "Sixteen per inch"}, {PA_UNDER, "Underlined text"},
        {PA_CONDENSED | PA_DBL_HIGH, "Condensed high"}, {PA_SUB, "Subscript"},
    };
    for (const auto& s : samples) {
        row += 2;
        put_text(row, 1, s.attr, s.text);
    }
    print_page();
    EXPECT_EQ(close_dev(), 0);
    render_ok("./fonts.ps");
    const std::string text = pdf_text("./fonts.ps");
    for (const auto& s : samples) EXPECT_NE(text.find(s.text), std::string::npos) << s.text << "\n" << text;
}

TEST_F(PrintTest, LineDrawingBoxJoins) {
    NEED_TOOLS();
    prtcap_with("POSTSCRIPT\nNUM_LINES 20\nNUM_COLS 40\n");
    open_dev("box.ps", "", "P");
    // A box from line 5 to line 10, columns 10 to 20.
    put_cell(5, 10, PA_BOX, 0xDA);
    rep_cell(5, 11, PA_BOX, 0xC4, 9);
    put_cell(5, 20, PA_BOX, 0xBF);
    for (int r = 6; r <= 9; ++r) {
        put_cell(r, 10, PA_BOX, 0xB3);
        put_cell(r, 20, PA_BOX, 0xB3);
    }
    put_cell(10, 10, PA_BOX, 0xC0);
    rep_cell(10, 11, PA_BOX, 0xC4, 9);
    put_cell(10, 20, PA_BOX, 0xD9);
    print_page();
    close_dev();
    std::string err;
    ASSERT_EQ(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r144 -g1224x1584 -sOutputFile=box.pgm ./box.ps", err), 0)
        << err;
    std::ifstream in("box.pgm", std::ios::binary);
    // The header: magic, then width, height and maximum, with comment
    // lines allowed between them.
    std::string magic;
    int fields[3] = {};
    in >> magic;
    for (int& f : fields) {
        while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
        in >> f;
    }
    in.get();
    const int w = fields[0], h = fields[1];
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> px(std::size_t(w) * h);
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    ASSERT_TRUE(in);
    // Dark pixel columns of one scanline between two x positions (points).
    auto dark = [&](double y_pt, double x0, double x1) {
        std::vector<int> cols;
        const int y = int((792 - y_pt) * 2);
        for (int x = int(x0 * 2); x < int(x1 * 2); ++x)
            if (px[std::size_t(y) * w + x] < 128) cols.push_back(x);
        return cols;
    };
    // Column 10 spans x = 18 + 7.2 * 9 to 18 + 7.2 * 10; line n's cell runs
    // from its baseline 756 - 12 (n - 1) up 12 points.
    const double x0 = 18 + 7.2 * 9, x1 = 18 + 7.2 * 10;
    std::vector<int> first;
    for (int n = 6; n <= 9; ++n) {
        const double base = 756 - 12.0 * (n - 1);
        for (double y : {base + 1.5, base + 6, base + 10.5}) {
            const auto cols = dark(y, x0, x1);
            ASSERT_FALSE(cols.empty()) << "line " << n << " y " << y;
            if (first.empty()) first = cols;
            EXPECT_EQ(cols, first) << "line " << n << " y " << y;
        }
    }
    // And the corner pieces carry the line on into the rows above and below.
    EXPECT_EQ(dark(756 - 12.0 * 4 + 2, x0, x1), first);   // lower half of the top-left corner
    EXPECT_EQ(dark(756 - 12.0 * 9 + 10, x0, x1), first);  // upper half of the bottom-left corner
}
