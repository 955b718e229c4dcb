// The page of the line reports: header with the title and the column
// heading, the ranges footer, page breaks, the closing count.
#include "report/report_lines.h"

#include "print/device.h"
#include "print/page.h"
#include "report/report_build.h"

namespace {

constexpr uint16_t kPlain = 0, kBold = 2;
// The column of the heading and of the closing line.
constexpr int kColFirst = 9;

// The computed items of a band (page number; ranges, date and time), from
// the report form, written at the band's base row. They need no record.
void computed_band(int band, int base) {
    ReportState& r = report_state();
    for (int i = 1; i <= REPORT_ITEMS; ++i) {
        if (r.items[i].page != band) continue;
        InputField& f = r.fields[i];
        if (!f.post) continue;
        f.post(&f);
        const ItemText& shown = computed_text(i);
        prt::put_text(base + f.row, shown.col, uint16_t(f.edit_colour), shown.text);
    }
}

void footer() {
    ReportState& r = report_state();
    const int base = r.page_lines - 4;
    r.line = base;
    prt::rep_cell(base + 1, 2, kBold, '=', 78);
    prt::put_text(base + 2, 2, kPlain, "Ranges:");
    computed_band(BAND_FOOTER, base);
    r.line += 4;
    if (prt::print_page() < 0) r.failed = true;
    prt::clear_page();
}

void start_page() {
    ReportState& r = report_state();
    if (r.first_page) r.first_page = false;
    else footer();
    ++r.page;
    r.line = 0;
    prt::rep_cell(6, 2, kBold, '=', 77);
    prt::rep_cell(5, 69, kBold, ' ', 12);
    prt::put_text(5, kColFirst, kBold, report_state().lines_columns);
    prt::put_text(2, 30, kBold, report_state().lines_title);
    prt::put_text(3, 62, kBold, "Page");
    prt::put_cell(6, 1, kBold, ' ');
    computed_band(BAND_HEADER, 0);
    r.line += REPORT_HEADER_ROWS;
}

}  // namespace

void lines_begin(const char* title, const char* columns) {
    ReportState& r = report_state();
    r.lines_title = title;
    r.lines_columns = columns;
    report_begin(r);
}

bool lines_start_line() {
    ReportState& r = report_state();
    if (r.failed) return false;
    if (r.first_page || r.line + 5 > r.page_lines) start_page();
    return !r.failed;
}

void lines_put(int col, uint16_t attr, const std::string& text, int width) {
    prt::put_ntext(report_state().line + 1, col, attr, text, width);
}

void lines_next() { ++report_state().line; }

void lines_close(const std::string& text) {
    ReportState& r = report_state();
    // The count closes the report, after a blank line.
    if (r.aborted || !lines_start_line()) return;
    if (r.line > REPORT_HEADER_ROWS) ++r.line;
    if (lines_start_line()) {
        lines_put(kColFirst, kBold, text, REPORT_WIDTH - kColFirst + 1);
        lines_next();
    }
}

void lines_end() {
    ReportState& r = report_state();
    if (!r.first_page && !r.failed) footer();
    if (!r.failed) prt::print_page();
}
