// Building the cross-reference report: one line per use of a field name
// (the name on its first line and again at the top of a page), "differs"
// beside every use of a name whose uses disagree, and the closing count.
#include "report/report_xref.h"

#include <cstdio>

#include "report/report_build.h"
#include "report/report_lines.h"
#include "report/report_print.h"
#include "report/report_range.h"
#include "report/report_settings.h"
#include "screen/msgbox.h"

namespace {

constexpr uint16_t kPlain = 0, kBold = 2;

// Columns of a detail line, under the heading's words.
constexpr const char* kHeading = "Field       Database       Type  Width  Dec  Agreement";
constexpr int kColField = 9, kColDatabase = 21, kColType = 36, kColWidth = 42, kColDecimals = 49,
              kColMark = 54;

std::string number(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

void detail(const XrefName& n, const XrefUse& u, bool first) {
    ReportState& r = report_state();
    // The name again on the first line of a page.
    if (first || r.line == REPORT_HEADER_ROWS) lines_put(kColField, kBold, n.name, RANGE_FIELD_LEN);
    lines_put(kColDatabase, kPlain, u.database, RANGE_DBNAME_LEN);
    lines_put(kColType, kPlain, std::string(1, u.field.type), 1);
    lines_put(kColWidth, kPlain, number(u.field.width, 5), 5);
    lines_put(kColDecimals, kPlain, number(u.field.decimals, 3), 3);
    if (n.disagrees) lines_put(kColMark, kBold, "differs", 7);
    lines_next();
    ++r.printed;
}

}  // namespace

CrossReference xref_in_range(const CrossReference& all) {
    const ReportSettings& s = report_settings();
    return xref_filter(all, [&s](const XrefName& n) {
        return s.range_off[RANGE_FIELD] ||
               name_in_range(std::string_view(n.name).substr(0, RANGE_FIELD_LEN), s.field_from, s.field_to);
    });
}

void build_xref_report(const CrossReference& c) {
    ReportState& r = report_state();
    lines_begin("Field cross-reference", kHeading);
    for (const XrefName& n : c.names) {
        if (report_abort_requested()) {
            r.aborted = true;
            break;
        }
        ++r.read;
        bool first = true;
        for (const XrefUse& u : n.uses) {
            if (!lines_start_line()) break;
            detail(n, u, first);
            first = false;
        }
        if (r.failed) break;
    }
    lines_close(xref_summary(c));
    lines_end();
}

void act_xref() {
    std::vector<DictDatabase> databases;
    std::string error;
    if (read_dict_databases("", databases, error) < 0) {
        msg_box("%s", error.c_str());
        return;
    }
    const CrossReference c = xref_in_range(cross_reference(databases));
    run_report([&c] { build_xref_report(c); });
}
