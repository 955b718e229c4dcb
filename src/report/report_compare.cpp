// Building the comparison report: one line per finding of the comparison
// (database, field, what differs, the dictionary's and the table's side),
// a closing count, and the page header and ranges footer of the structure
// report's layout.
#include "report/report_compare.h"

#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"
#include "report/report_build.h"
#include "report/report_lines.h"
#include "report/report_print.h"
#include "report/report_range.h"
#include "report/report_settings.h"
#include "screen/msgbox.h"

#include <set>

namespace {

// Prints a finished dictionary-to-table comparison as a paged report. The menu action makes the
// comparison, narrows it to the database range and hands run_report a builder, which opens the
// line layout, starts a line before each finding, and closes with the summary. Progress and abort
// are kept in the shared report state.
constexpr uint16_t kPlain = 0, kBold = 2;

// Columns of a detail line.
constexpr int kColDatabase = 9, kColField = 26, kColWhat = 38, kColDict = 57, kColTable = 68;
// Each width ends short of the next column: what differs starts at 38 and takes 18 cells, 38 to
// 55, leaving 56 blank before 57.
constexpr int kDatabaseWidth = RANGE_DBNAME_LEN, kFieldWidth = 10, kWhatWidth = 18, kSideWidth = 10;

struct Sides {
    const char* what;
    std::string dict, disk;
};

// Picks the two side texts for a finding; an empty string leaves that side blank. An agreeing
// table has no difference to show, so its field count ("1 field", "12 fields") goes on the
// dictionary side and its table on the other.
Sides sides(const CompareItem& it) {
    const char* what = compare_what(it.kind);
    switch (it.kind) {
    case CompareKind::Agrees:
        return {what, std::to_string(it.field_count) + (it.field_count == 1 ? " field" : " fields"), it.table};
    case CompareKind::TableMissing: return {what, "", ""};
    case CompareKind::Unreadable: return {what, "", it.table};
    case CompareKind::OnlyInDictionary: return {what, compare_field_type(it.dict), ""};
    case CompareKind::OnlyInTable: return {what, "", compare_field_type(it.disk)};
    case CompareKind::TypeDiffers: return {what, std::string(1, it.dict.type), std::string(1, it.disk.type)};
    case CompareKind::WidthDiffers: return {what, std::to_string(it.dict.width), std::to_string(it.disk.width)};
    case CompareKind::DecimalsDiffers:
        return {what, std::to_string(it.dict.decimals), std::to_string(it.disk.decimals)};
    case CompareKind::PositionDiffers:
        return {what, std::to_string(it.dict_position), std::to_string(it.disk_position)};
    case CompareKind::NotInDictionary: return {what, "", it.table};
    }
    return {what, "", ""};
}

// The caller must already have started the line. An unreadable table's reason starts a second one
// itself, and is dropped if that fails; it does not add to the printed count.
void detail(const CompareItem& it) {
    ReportState& r = report_state();
    const Sides s = sides(it);
    lines_put(kColDatabase, kPlain, it.database, kDatabaseWidth);
    lines_put(kColField, kBold, it.field, kFieldWidth);
    lines_put(kColWhat, kPlain, s.what, kWhatWidth);
    lines_put(kColDict, kBold, s.dict, kSideWidth);
    // The last column runs to the page edge: 80 - 68 + 1 = 13 cells.
    lines_put(kColTable, kBold, s.disk, REPORT_WIDTH - kColTable + 1);
    lines_next();
    ++r.printed;
    // The kit's reason for an unreadable table on a line of its own.
    if (it.kind == CompareKind::Unreadable && !it.error.empty() && lines_start_line()) {
        lines_put(kColField, kPlain, it.error, REPORT_WIDTH - kColField + 1);
        lines_next();
    }
}

}  // namespace

Comparison compare_in_range(const Comparison& all) {
    const ReportSettings& s = report_settings();
    Comparison c;
    // Sets, because one database can have several findings: three differing fields in one table
    // count as one database compared and one differing.
    std::set<std::string> compared, differing;
    for (const CompareItem& it : all.items) {
        if (!s.range_off[RANGE_DBNAME] &&
            !name_in_range(std::string_view(it.database).substr(0, RANGE_DBNAME_LEN), s.db_from, s.db_to))
            continue;
        c.items.push_back(it);
        switch (it.kind) {
        // Adds to the unknown count only, not to the databases compared.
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
    lines_begin("Comparison report", "Database         Field      Difference         Dictionary Table");
    for (const CompareItem& it : c.items) {
        if (report_abort_requested()) {
            r.aborted = true;
            break;
        }
        ++r.read;
        if (!lines_start_line()) break;
        detail(it);
    }
    // Reached after Esc too; the summary covers all of c, not just the lines printed.
    lines_close(compare_summary(c));
    lines_end();
}

void act_compare() {
    Comparison all;
    std::string error;
    if (compare_tables("", all, error) < 0) {
        msg_box("%s", error.c_str());
        return;
    }
    const Comparison c = compare_in_range(all);
    // c is captured by reference, so the builder must run before this function returns.
    run_report([&c] { build_compare_report(c); });
}
