// Building the structure report: the read in key order with the ranges, the
// page header, the ranges footer, page breaks and the abort by Esc.
#include "report/report_build.h"

#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"
#include "records/fileset.h"
#include "report/report_range.h"
#include "report/report_settings.h"
#include "screen/keys.h"
#include "screen/msgbox.h"

#include <cstring>

namespace {

constexpr uint16_t kPlain = 0, kBold = 2;
// The keyboard is looked at before the first record and then every this
// many records: a look on a terminal is a system call, which would cost
// more than the record itself.
constexpr long kLookEvery = 32;
// Keys read at one look at most.
constexpr int kKeysLooked = 16;

// The first read goes through the report's context, which sets the file
// set's access (the report key, no match mode, no record locks) and holds
// the one row the band printer writes from.
int top(ReportState& r) { return tbl_top(r.t, &r.head, &r.cur, 1, ROW_RECORD); }
int seek(ReportState& r) { return tbl_seek(r.t, &r.head, &r.cur, 1, ROW_RECORD); }

// Every further record straight from the file set into the record buffer,
// under the same access: a report reads each record once and shows no page
// of records, so none is kept to scroll.
int next(ReportState& r) {
    const int rc = next_rec(r.t.db, r.t.rec);
    if (rc == 0 || rc == DB_LOCKED || rc == DB_NO_MORE) unlock_rec(r.t.db, r.t.rec);
    return rc;
}

}  // namespace

bool report_abort_requested() {
    // Every key typed since the last look (up to a keyboard buffer's worth).
    for (int n = 0; n < kKeysLooked; ++n) {
        const KeyCode key = keyready();
        if (key == 0) return false;
        if (key == Esc) {
            msg_box("Report Program Aborted");
            return true;
        }
    }
    return false;
}

int report_page_lines(int lines) {
    return lines >= REPORT_MIN_LINES && lines < REPORT_PAGE_LINES ? lines : REPORT_PAGE_LINES;
}

void report_start_page(const char* title) {
    ReportState& r = report_state();
    if (r.first_page) r.first_page = false;
    else report_footer();
    r.band = BAND_HEADER;
    ++r.page;
    r.line = 0;
    prt::rep_cell(6, 2, kBold, '=', 77);
    prt::put_text(5, 9, kBold, "Database         Field      Type  Width  Decimals        No.");
    prt::put_text(2, 30, kBold, title);
    prt::put_text(3, 62, kBold, "Page");
    prt::rep_cell(5, 69, kBold, ' ', 12);
    prt::put_cell(6, 1, kBold, ' ');
    report_band(BAND_HEADER);
    r.line += REPORT_HEADER_ROWS;
}

void report_footer() {
    ReportState& r = report_state();
    const DictRecord saved = r.buf;
    r.buf = r.last;
    const int base = r.page_lines - 4;
    r.line = base;
    prt::rep_cell(base + 1, 2, kBold, '=', 78);
    prt::put_text(base + 2, 2, kPlain, "Ranges:");
    report_band(BAND_FOOTER);
    r.line += 4;
    // A device that has failed takes nothing more of this job.
    if (prt::print_page() < 0) r.failed = true;
    prt::clear_page();
    r.buf = saved;
}

void report_begin(ReportState& r) {
    r.page = 0;
    r.band = BAND_NONE;
    r.first_page = true;
    r.aborted = r.failed = false;
    r.read = r.printed = 0;
    r.line = 0;
    r.page_lines = report_page_lines(prt::page_lines());
}

void build_report() {
    ReportState& r = report_state();
    const ReportSettings& s = report_settings();
    report_begin(r);
    r.index = s.report_key;
    r.match = 0;
    r.t.last_cmd = CMD_TOP;

    // An ordered range starts and stops the read only in the order of its
    // own key; in another order it just restricts the report.
    const bool ordered = s.ordered_range != RANGE_NONE && s.ordered_range == s.report_key;
    int rc = top(r);
    if (rc == 0 && ordered && r.head) {
        // Start at the first record not below the range's From values.
        DictRecord search = r.buf;
        range_seek_record(s, search);
        std::memcpy(r.head->rec(), &search, sizeof search);
        rc = seek(r);
    }
    while (rc == 0 && !r.failed) {
        if (r.read % kLookEvery == 0 && report_abort_requested()) {
            r.aborted = true;
            break;
        }
        ++r.read;
        if (range_pass(s, r.buf)) {
            if (r.first_page || r.line + 5 > r.page_lines) report_start_page("Database report");
            report_band(BAND_DETAIL);
            ++r.line;
            ++r.printed;
            r.last = r.buf;
        }
        rc = next(r);
        if (rc == 0 && ordered && range_stop(s, r.buf)) break;
    }
    if (!r.first_page && !r.failed) report_footer();
    // The empty page after the last (or the only one, when nothing qualified).
    if (!r.failed) prt::print_page();
    tbl_free(r.t, &r.head, &r.cur);
}
