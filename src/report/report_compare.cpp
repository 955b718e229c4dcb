// Building the comparison report: one line per finding of the comparison
// (database, field, what differs, the dictionary's and the table's side),
// a closing count, and the page header and ranges footer of the structure
// report's layout.
#include "report/report_compare.h"

#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"
#include "report/report_build.h"
#include "report/report_print.h"
#include "report/report_range.h"
#include "report/report_settings.h"
#include "screen/msgbox.h"

#include <set>

namespace {

// Lays the findings of a comparison out as report lines, on the same report state, form and page
// buffer as the structure report. act_compare makes the comparison, narrows it to the database
// range and passes the builder to run_report, which opens the device first. Before a body line is
// written, start_line breaks the page if needed; put then writes at the row after r.line, and the
// caller advances r.line once the line is complete. When printing a page fails, r.failed is set
// and the build sends no further page.
constexpr uint16_t kPlain = 0, kBold = 2;

// Columns of a detail line.
constexpr int kColDatabase = 9, kColField = 26, kColWhat = 38, kColDict = 57, kColTable = 68;
constexpr int kDatabaseWidth = RANGE_DBNAME_LEN, kFieldWidth = 10, kWhatWidth = 18, kSideWidth = 10;

// The computed items of a band (page number; ranges, date and time), from
// the report form, written at the band's base row. They need no record.
void computed_band(int band, int base) {
    ReportState& r = report_state();
    for (int i = 1; i <= REPORT_ITEMS; ++i) {
        if (r.items[i].page != band) continue;
        InputField& f = r.fields[i];
        // Field items carry no post routine, so this test leaves only the computed ones. The call
        // must come before item_text, because it fills f.buffer.
        if (!f.post) continue;
        f.post(&f);
        const ItemText shown = item_text(f, f.buffer);
        prt::put_text(base + f.row, shown.col, uint16_t(f.edit_colour), shown.text);
    }
}

// Needs no swap of the last record into r.buf as report_footer does, since the computed items take
// their text from settings, clock and page count. On a 66-row page base is 62: the rule lands on
// row 63 and the ranges on rows 64 to 66.
void compare_footer() {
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

void compare_start_page() {
    ReportState& r = report_state();
    if (r.first_page) r.first_page = false;
    else compare_footer();
    // The page number item reads r.page, so the count goes up before computed_band prints the
    // header.
    ++r.page;
    r.line = 0;
    prt::rep_cell(6, 2, kBold, '=', 77);
    // Blanks columns 69 to 80 and has to precede the headings on the same row, whose last word
    // reaches past column 69.
    prt::rep_cell(5, 69, kBold, ' ', 12);
    prt::put_text(5, 9, kBold, "Database         Field      Difference         Dictionary Table");
    prt::put_text(2, 30, kBold, "Comparison report");
    prt::put_text(3, 62, kBold, "Page");
    prt::put_cell(6, 1, kBold, ' ');
    computed_band(BAND_HEADER, 0);
    r.line += REPORT_HEADER_ROWS;
}

// One line of the body, on a new page when this one is full.
bool start_line() {
    ReportState& r = report_state();
    if (r.failed) return false;
    if (r.first_page || r.line + 5 > r.page_lines) compare_start_page();
    // Starting a page prints the one before it, which may have failed just now.
    return !r.failed;
}

void put(int col, uint16_t attr, const std::string& text, int width) {
    prt::put_ntext(report_state().line + 1, col, attr, text, width);
}

struct Sides {
    const char* what;
    std::string dict, disk;
};

// An empty side leaves its column without text. Agrees shows a field count on the dictionary side,
// such as "1 field" or "12 fields", and the table's name on the other.
Sides sides(const CompareItem& it) {
    switch (it.kind) {
    case CompareKind::Agrees:
        return {"agrees", std::to_string(it.field_count) + (it.field_count == 1 ? " field" : " fields"), it.table};
    case CompareKind::TableMissing: return {"no table", "", ""};
    case CompareKind::Unreadable: return {"cannot be read", "", it.table};
    case CompareKind::OnlyInDictionary: return {"only in dictionary", compare_field_type(it.dict), ""};
    case CompareKind::OnlyInTable: return {"only in table", "", compare_field_type(it.disk)};
    case CompareKind::TypeDiffers: return {"type", std::string(1, it.dict.type), std::string(1, it.disk.type)};
    case CompareKind::WidthDiffers:
        return {"width", std::to_string(it.dict.width), std::to_string(it.disk.width)};
    case CompareKind::DecimalsDiffers:
        return {"decimals", std::to_string(it.dict.decimals), std::to_string(it.disk.decimals)};
    case CompareKind::PositionDiffers:
        return {"position", std::to_string(it.dict_position), std::to_string(it.disk_position)};
    case CompareKind::NotInDictionary: return {"not in dictionary", "", it.table};
    }
    return {"", "", ""};
}

// The caller must have had true from start_line, which guarantees room for the first line only.
void detail(const CompareItem& it) {
    ReportState& r = report_state();
    const Sides s = sides(it);
    put(kColDatabase, kPlain, it.database, kDatabaseWidth);
    put(kColField, kBold, it.field, kFieldWidth);
    put(kColWhat, kPlain, s.what, kWhatWidth);
    put(kColDict, kBold, s.dict, kSideWidth);
    // The last column gets what is left of the page: 80 - 68 + 1 = 13 cells.
    put(kColTable, kBold, s.disk, REPORT_WIDTH - kColTable + 1);
    ++r.line;
    // Counts findings, not rows: an error text below advances r.line alone, and may fall on the
    // next page.
    ++r.printed;
    // The kit's reason for an unreadable table on a line of its own.
    if (it.kind == CompareKind::Unreadable && !it.error.empty() && start_line()) {
        put(kColField, kPlain, it.error, REPORT_WIDTH - kColField + 1);
        ++r.line;
    }
}

}  // namespace

Comparison compare_in_range(const Comparison& all) {
    const ReportSettings& s = report_settings();
    Comparison c;
    std::set<std::string> compared, differing;
    for (const CompareItem& it : all.items) {
        if (!s.range_off[RANGE_DBNAME] &&
            !name_in_range(std::string_view(it.database).substr(0, RANGE_DBNAME_LEN), s.db_from, s.db_to))
            continue;
        c.items.push_back(it);
        // The sets count a database once however many findings it has: two differences in one
        // database and agreement in another give databases 2 and differing 1. An unreadable table
        // counts as compared but not as differing; a table not in the dictionary counts only as
        // unknown.
        switch (it.kind) {
        case CompareKind::NotInDictionary: ++c.unknown; break;
        case CompareKind::Unreadable: ++c.unreadable; compared.insert(it.database); break;
        case CompareKind::Agrees: compared.insert(it.database); break;
        default:
            compared.insert(it.database);
            differing.insert(it.database);
        }
    }
    c.databases = int(compared.size());
    c.differing = int(differing.size());
    return c;
}

void build_compare_report(const Comparison& c) {
    ReportState& r = report_state();
    report_begin(r);
    for (const CompareItem& it : c.items) {
        if (report_abort_requested()) {
            r.aborted = true;
            break;
        }
        ++r.read;
        if (!start_line()) break;
        detail(it);
    }
    // The count closes the report, after a blank line.
    if (!r.aborted && start_line()) {
        // Directly below a header no blank line is added, as when there are no findings at all.
        // Otherwise the blank may use up the page's last free row, hence the second start_line.
        if (r.line > REPORT_HEADER_ROWS) ++r.line;
        if (start_line()) {
            put(kColDatabase, kBold, compare_summary(c), REPORT_WIDTH - kColDatabase + 1);
            ++r.line;
        }
    }
    // An aborted report still gets the footer of the page it had begun, though not the count.
    if (!r.first_page && !r.failed) compare_footer();
    if (!r.failed) prt::print_page();
}

void act_compare() {
    Comparison all;
    std::string error;
    // Comparing comes before run_report, so a failure here shows its message without opening the
    // device.
    if (compare_tables("", all, error) < 0) {
        msg_box("%s", error.c_str());
        return;
    }
    const Comparison c = compare_in_range(all);
    // The lambda can hold c by reference because run_report calls it before returning.
    run_report([&c] { build_compare_report(c); });
}
