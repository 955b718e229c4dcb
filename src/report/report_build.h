// The structure report: DBFDATA read in the order of the report key, the
// records that pass the ranges laid out one per line into pages of the
// page buffer, with a page header, a ranges footer and page numbers, each
// finished page handed to the output device.
#pragma once

#include "records/dbfdata.h"
#include "records/tbl.h"
#include "screen/field.h"
#include "screen/form.h"
#include "util/datetime.h"

#include <cstdint>
#include <ctime>
#include <string>

// Rows of the report's page: 66, or the printer's page when it is shorter
// (and still holds the header, a detail line and the footer).
constexpr int REPORT_PAGE_LINES = 66;
constexpr int REPORT_MIN_LINES = 11;
// Rows of the page header; detail lines start below it.
constexpr int REPORT_HEADER_ROWS = 6;
// Columns of the report's page, and of the viewer showing a report file.
constexpr int REPORT_WIDTH = 80;

// Bands of the report form.
enum ReportBand : int { BAND_NONE = -1, BAND_HEADER = 0, BAND_DETAIL = 1, BAND_FOOTER = 2 };

// Items of the form: the placeholder, 15 items, the end marker.
constexpr int REPORT_ITEMS = 15;
// Room of an item's text buffer.
constexpr int REPORT_TEXT_LEN = 24;

// The text of a form item as the page shows it, and the column it starts
// in: the display form under the item's picture; a number with more digits
// than its picture has cells is shown whole, ending where the picture ends.
struct ItemText {
    std::string text;
    int col = 0;
};

// How the text of an item of the report form is made, worked out once per
// report: through the display form of its picture, or, for a plain picture
// of text cells or of digits over a text or an integer field, directly (the
// same text, without taking the picture apart for every line).
enum ItemShape : int { SHAPE_PICTURE = 0, SHAPE_TEXT = 1, SHAPE_DIGITS = 2 };
struct ItemPlan {
    int shape = SHAPE_PICTURE;
    int cells = 0;                     // display cells of the picture
    char empty[REPORT_TEXT_LEN] = {};  // SHAPE_DIGITS: each cell as it shows without a digit
    // A computed item: the text last shown and the value it was made from.
    bool shown_valid = false;
    std::string shown_value;
    ItemText shown;
};

// A detail item of a plain plan as the detail line writes it: what its
// item, plan and field give, gathered once per report.
struct PlainCell {
    int item = 0;                // the form item
    int row = 0, col = 0;        // its row in the band and first column
    int cells = 0;               // display cells of its picture
    int width = 0;               // its field's width in the record
    int offset = 0;              // its field's place in the record
    int shape = SHAPE_TEXT;
    int field_type = 0;
    uint16_t colour = 0;
    const char* empty = nullptr; // SHAPE_DIGITS: the plan's cells without a digit
};

struct ReportState {
    int32_t page = 0;            // pages started
    int line = 0;                // rows of the page in use
    int band = BAND_NONE;        // the band being printed
    bool first_page = true;      // no page header printed yet
    bool aborted = false;
    bool failed = false;         // the device took no more of the job
    int page_lines = REPORT_PAGE_LINES;   // rows of the layout for this report
    long read = 0;               // records read
    long printed = 0;            // detail lines printed
    DictRecord last{};           // the record printed last

    // The table context the report reads through.
    TableCtx t{};
    RowNode* head = nullptr;
    RowNode* cur = nullptr;
    DictRecord buf{};
    int first_row = 0, index = 1, match = 0, direction = 1, row = 0;

    // The report form: item and input tables and the item buffers.
    FormItem items[REPORT_ITEMS + 2] = {};
    InputField fields[REPORT_ITEMS + 1] = {};
    char texts[REPORT_ITEMS + 1][REPORT_TEXT_LEN] = {};
    Form form{};
    // The items of each band, in table order, and how their texts are made.
    int band_items[3][REPORT_ITEMS] = {};
    int band_size[3] = {};
    ItemPlan plans[REPORT_ITEMS + 1] = {};
    bool detail_plain = false;   // every detail item a field item of a plain plan
    PlainCell detail_cells[REPORT_ITEMS] = {};   // those items, when detail_plain
    // The footer's clock texts and the clock reading they were made from.
    std::time_t date_at = 0, time_at = 0;
    std::string date_text, time_text;

    // The line reports' title and column heading (report_lines.cpp).
    const char* lines_title = "";
    const char* lines_columns = "";
};

ReportState& report_state();
void report_reset();

// Puts the page and line counters back for a new report on the current
// printer's page length.
void report_begin(ReportState& r);

// Sets up the report's table context for the open DBFDATA and its form.
void report_setup(int db);

// The rows of the layout on a printer of `lines` lines: 66 when it has at
// least that many or too few for a page; otherwise its own length.
int report_page_lines(int lines);

// Esc typed while a report runs stops it (after a box saying so); other
// keys are thrown away. Reads the keys typed since the last look.
bool report_abort_requested();

// Builds the report onto the open device. Returns when it is complete, cut
// off by the ordered range, or aborted with Esc.
void build_report();

// The page header of a report with its title ("Database report"), and the
// ranges footer that finishes a page and prints it: shared with the other
// reports of the program, which print through the same form.
void report_start_page(const char* title);
void report_footer();
// Prints a band of the form at the current line.
void report_band(int band);

ItemText item_text(const InputField& f, const char* value);
// The plan of a form item over a field of the record description's type
// (FT_*): SHAPE_TEXT for a picture of only "X" or "x", one cell to each
// character of a text field; SHAPE_DIGITS for a picture of only "9", "Z"
// and "z" over a 16- or 32-bit integer; SHAPE_PICTURE otherwise.
ItemPlan plan_item(const InputField& f, int field_type);
// The text of an item of SHAPE_TEXT or SHAPE_DIGITS, as item_text makes it,
// from the bytes of its field in the record: into text (REPORT_TEXT_LEN
// bytes), its length returned and the column it starts in set.
int plain_text(const InputField& f, const ItemPlan& plan, int field_type, const char* field, char* text, int& col);
// The text of a computed item of the report form from its buffer: the same
// as item_text, made again only when the value has changed.
const ItemText& computed_text(int item);
