// The structure report's form: fifteen items in three bands (page header,
// detail line, ranges footer), their handlers, and the band printer that
// writes a band into the page buffer.
#include "report/report_build.h"

#include "print/page.h"
#include "records/dbdesc.h"
#include "records/fieldxfer.h"
#include "report/report_dbfdata.h"
#include "report/report_settings.h"
#include "screen/picture.h"
#include "util/datetime.h"
#include "util/numtext.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Every item belongs to this group of the form.
constexpr int kGroup = 1;

// Fill routines of the computed items: the item's text into its buffer.
void put_value(InputField* f, const std::string& v) {
    std::memset(f->buffer, 0, REPORT_TEXT_LEN);
    std::strncpy(f->buffer, v.c_str(), REPORT_TEXT_LEN - 1);
}
void fill_entry_from(InputField* f) { put_value(f, int_to_text(report_settings().entry_from, 11)); }
void fill_entry_to(InputField* f) { put_value(f, int_to_text(report_settings().entry_to, 11)); }
void fill_db_from(InputField* f) { put_value(f, report_settings().db_from.substr(0, RANGE_DBNAME_LEN)); }
void fill_db_to(InputField* f) { put_value(f, report_settings().db_to.substr(0, RANGE_DBNAME_LEN)); }
void fill_field_from(InputField* f) { put_value(f, report_settings().field_from.substr(0, RANGE_FIELD_LEN)); }
void fill_field_to(InputField* f) { put_value(f, report_settings().field_to.substr(0, RANGE_FIELD_LEN)); }
// The clock under a pattern, formatted again only when it has moved.
void fill_clock(InputField* f, std::time_t& at, std::string& text, const char* pattern) {
    const std::time_t now = dt_clock();
    if (now != at || text.empty()) {
        at = now;
        text = dt_format(dt_local(now), pattern);
    }
    put_value(f, text);
}
void fill_date(InputField* f) {
    ReportState& r = report_state();
    fill_clock(f, r.date_at, r.date_text, "MM-DD-YY");
}
void fill_time(InputField* f) {
    ReportState& r = report_state();
    fill_clock(f, r.time_at, r.time_text, "HH:NN");
}
void fill_page(InputField* f) { put_value(f, int_to_text(report_state().page, 11)); }

// The row a band's item rows count from.
int band_base(int band) {
    switch (band) {
    case BAND_DETAIL: return report_state().line;
    case BAND_FOOTER: return report_state().page_lines - 4;
    default: return 0;
    }
}

// "00" to "99", for writing numbers two digits at a time.
struct DigitPairs {
    char text[200] = {};
    constexpr DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// The digits of a number, right-aligned so that the last ends just before
// `end`, two at a time.
inline void put_digits(char* end, unsigned long u) {
    while (u >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs.text + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) std::memcpy(end - 2, kDigitPairs.text + 2 * u, 2);
    else end[-1] = char('0' + u);
}

inline int digit_count(unsigned long u) {
    int n = 1;
    for (; u >= 100; u /= 100) n += 2;
    return u >= 10 ? n + 1 : n;
}

// A plain item's value from its field.
inline long plain_number(int field_type, const char* field) {
    if (field_type == FT_SHORT) {
        int16_t v;
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    int32_t v;
    std::memcpy(&v, field, sizeof v);
    return v;
}

// A plain item's text made in exactly its `cells` cells at `to`: a name
// (its own bytes up to the field's end or a NUL, then blanks), or a number
// right-aligned with each cell without a digit as the picture shows it
// empty (the picture has no place for a minus sign). False, and nothing
// written, for a number longer than its cells, the sign counted.
[[gnu::always_inline]] inline bool plain_cells(int shape, int cells, int width, int field_type, const char* empty,
                                               const char* field, char* to) {
    if (shape == SHAPE_TEXT) {
        int n = 0;
        for (; n < width && field[n] != '\0'; ++n) to[n] = field[n];
        for (; n < cells; ++n) to[n] = ' ';
        return true;
    }
    const long value = plain_number(field_type, field);
    const unsigned long u = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    const int count = digit_count(u);
    if (count + (value < 0 ? 1 : 0) > cells) return false;
    for (int i = 0; i < cells - count; ++i) to[i] = empty[i];
    put_digits(to + cells, u);
    return true;
}

// plain_text, made inline for the detail lines: the item's text into
// `text` and its first column into col; returns its length. A number
// longer than its cells is shown whole, ending where they end.
[[gnu::always_inline]] inline int make_plain(const InputField& f, const ItemPlan& plan, int field_type, const char* field,
                                             char* text, int& col) {
    col = f.col;
    if (plain_cells(plan.shape, plan.cells, f.width, field_type, plan.empty, field, text)) return plan.cells;
    const long value = plain_number(field_type, field);
    const unsigned long u = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    const int count = digit_count(u);
    const int sign = value < 0 ? 1 : 0;
    col = f.col + plan.cells - count - sign;
    if (sign) text[0] = '-';
    put_digits(text + sign + count, u);
    return count + sign;
}

// Whether the band's items write now: the context on its one row and on a
// stored record (the same for every item of the band).
bool context_writes(const ReportState& r) { return *r.t.row < r.t.rows && r.cur && r.cur->state == NODE_STORED; }

// Whether an item is written now: a row holding a record, the item's band
// being printed, the context on its one row and on a stored record.
bool writes(int item, int attr) {
    const ReportState& r = report_state();
    return attr == ROW_RECORD && r.items[item].page == r.band && context_writes(r);
}

// An item's text at its row of the band being printed.
void put_item(int item, int col, std::string_view text) {
    const InputField& f = report_state().fields[item];
    prt::put_text(band_base(report_state().band) + f.row, col, uint16_t(f.edit_colour), text);
}
void put_item(int item, const ItemText& shown) { put_item(item, shown.col, shown.text); }

// A plain item's text made in its own cells of a page row when they are on
// the page and the text fills them (a name always; a number unless it is
// longer than its cells). False, with nothing written, otherwise.
inline bool plain_in_row(const prt::PageRow& on, int col, int cells, uint16_t colour, int shape, int width,
                         int field_type, const char* empty, const char* field) {
    if (!on.chars || col < 1 || col - 1 + cells > on.cols ||
        !plain_cells(shape, cells, width, field_type, empty, field, reinterpret_cast<char*>(on.chars) + (col - 1)))
        return false;
    std::fill_n(on.attrs + (col - 1), cells, colour);
    return true;
}

// A plain item (SHAPE_TEXT or SHAPE_DIGITS) on row `at` of the page as
// make_plain has it, wherever it starts: in its cells when they are on the
// page, else as much as the page takes.
void plain_anywhere(ReportState& r, int item, int at) {
    const InputField& f = r.fields[item];
    const FieldEntry& fe = r.t.fields[r.items[item].field];
    const uint16_t colour = uint16_t(f.edit_colour);
    char text[REPORT_TEXT_LEN];
    int col = 0;
    const int n = make_plain(f, r.plans[item], fe.type, static_cast<const char*>(r.t.rec) + fe.offset, text, col);
    if (uint8_t* cells = prt::put_run(at, col, colour, n))
        std::memcpy(cells, text, std::size_t(n));
    else
        prt::put_text(at, col, colour, std::string_view(text, std::size_t(n)));
}

// A plain item at its row of the band being printed.
inline void put_plain(ReportState& r, int item, int base) {
    const InputField& f = r.fields[item];
    const ItemPlan& plan = r.plans[item];
    const FieldEntry& fe = r.t.fields[r.items[item].field];
    const int at = base + f.row;
    if (!plain_in_row(prt::page_row(at), f.col, plan.cells, uint16_t(f.edit_colour), plan.shape, f.width, fe.type,
                      plan.empty, static_cast<const char*>(r.t.rec) + fe.offset))
        plain_anywhere(r, item, at);
}

// A detail line of plain items, the checks of the band made once for it,
// the page row looked up once for the items on it, and each item's text
// made in its cells where it fills them.
void plain_detail(ReportState& r) {
    const char* rec = static_cast<const char*>(r.t.rec);
    int row = -1;
    prt::PageRow on;
    for (int k = 0; k < r.band_size[BAND_DETAIL]; ++k) {
        const PlainCell& c = r.detail_cells[k];
        const int at = r.line + c.row;
        if (at != row) {
            row = at;
            on = prt::page_row(at);
        }
        if (!plain_in_row(on, c.col, c.cells, c.colour, c.shape, c.width, c.field_type, c.empty, rec + c.offset))
            plain_anywhere(r, c.item, at);
    }
}

KeyCode field_item(int item, int, int attr) {
    if (!writes(item, attr)) return 0;
    ReportState& r = report_state();
    const FieldEntry& fe = r.t.fields[r.items[item].field];
    if (r.plans[item].shape != SHAPE_PICTURE) {
        put_plain(r, item, band_base(r.band));
        return 0;
    }
    char number[24] = {};
    char* text = number;
    fld_to_text(text, r.fields[item].picture, int(sizeof number) - 1, r.t, fe);
    // A character field's text is the record's own bytes, not terminated
    // when the name fills the field.
    const int len = int(strnlen(text, size_t(r.fields[item].width)));
    const std::string value = r.fields[item].type == IT_NUM ? std::string(text) : std::string(text, size_t(len));
    put_item(item, item_text(r.fields[item], value.c_str()));
    return 0;
}

KeyCode computed_item(int item, int, int attr) {
    if (attr == ROW_BLANK) return 0;
    if (!writes(item, attr)) return 0;
    InputField& f = report_state().fields[item];
    if (f.post) f.post(&f);
    put_item(item, computed_text(item));
    return 0;
}

struct ItemDef {
    int band, row, col;
    const char* picture;
    int width, type, attr;
    int field;              // DBFDATA field of a field item, -1 for a computed item
    FieldPost fill;
};

const ItemDef kItems[REPORT_ITEMS] = {
    {BAND_FOOTER, 2, 11, "zzz9", 4, IT_NUM, 0, -1, fill_entry_from},
    {BAND_FOOTER, 2, 16, "zzz9", 4, IT_NUM, 0, -1, fill_entry_to},
    {BAND_DETAIL, 1, 65, "zzz9", 4, IT_NUM, 0, 0, nullptr},
    {BAND_DETAIL, 1, 38, "x", 1, IT_CHAR, 2, 3, nullptr},
    {BAND_DETAIL, 1, 44, "zz9", 3, IT_NUM, 2, 4, nullptr},
    {BAND_DETAIL, 1, 50, "z9", 2, IT_NUM, 2, 5, nullptr},
    {BAND_FOOTER, 3, 2, "XXXXXXXXXXXXX", 13, IT_CHAR, 0, -1, fill_db_from},
    {BAND_FOOTER, 3, 16, "XXXXXXXXXXXXX", 13, IT_CHAR, 0, -1, fill_db_to},
    {BAND_DETAIL, 1, 9, "XXXXXXXXXXXXX", 13, IT_CHAR, 0, 1, nullptr},
    {BAND_FOOTER, 4, 5, "XXXXXXXXXX", 10, IT_CHAR, 0, -1, fill_field_from},
    {BAND_FOOTER, 4, 16, "XXXXXXXXXX", 10, IT_CHAR, 0, -1, fill_field_to},
    {BAND_DETAIL, 1, 26, "XXXXXXXXXX", 10, IT_CHAR, 2, 2, nullptr},
    {BAND_FOOTER, 3, 56, "MM-DD-YY", 8, IT_DATE, 0, -1, fill_date},
    {BAND_FOOTER, 3, 67, "HH:NN", 5, IT_DATE, 0, -1, fill_time},
    {BAND_HEADER, 3, 68, "Z9", 2, IT_NUM, 2, -1, fill_page},
};

void build_form(ReportState& r) {
    r.items[0] = FormItem{};
    r.fields[0] = InputField{};
    for (int i = 1; i <= REPORT_ITEMS; ++i) {
        const ItemDef& d = kItems[i - 1];
        const bool computed = d.field < 0;
        r.items[i] = {d.band, 1, computed ? computed_item : field_item, kGroup, computed ? 0 : d.field};
        InputField& f = r.fields[i];
        f = InputField{};
        f.row = d.row;
        f.col = d.col;
        f.buffer = r.texts[i];
        f.picture = d.picture;
        f.width = d.width;
        f.type = d.type;
        f.edit_colour = d.attr;
        f.display_colour = 2;
        f.options = 0x41;
        f.post = d.fill;
    }
    r.items[REPORT_ITEMS + 1] = FormItem{-1, 0, nullptr, 0, 0};
    r.form = Form{r.items, r.fields, nullptr, 0};
    for (int& n : r.band_size) n = 0;
    for (int i = form_first(r.form, kGroup); i != FORM_END; i = form_next(r.form, kGroup, i)) {
        const int band = r.items[i].page;
        if (band >= BAND_HEADER && band <= BAND_FOOTER) r.band_items[band][r.band_size[band]++] = i;
    }
}

// How each item's text is made: a field item from its picture and the
// type of its field in the record description.
void plan_items(ReportState& r) {
    for (int i = 1; i <= REPORT_ITEMS; ++i) {
        const InputField& f = r.fields[i];
        r.plans[i] = r.items[i].handler == field_item ? plan_item(f, r.t.fields[r.items[i].field].type) : ItemPlan{};
    }
    r.detail_plain = true;
    for (int k = 0; k < r.band_size[BAND_DETAIL]; ++k) {
        const int i = r.band_items[BAND_DETAIL][k];
        if (r.items[i].handler != field_item || r.plans[i].shape == SHAPE_PICTURE) {
            r.detail_plain = false;
            continue;
        }
        const InputField& f = r.fields[i];
        const FieldEntry& fe = r.t.fields[r.items[i].field];
        r.detail_cells[k] = PlainCell{i,           f.row,     f.col,   r.plans[i].cells, f.width, fe.offset,
                                      r.plans[i].shape, fe.type, uint16_t(f.edit_colour), r.plans[i].empty};
    }
}

// The band printer: the items of the band being printed, in table order
// (the others write nothing). It starts as a walk of the form does, with
// the last key set to Enter.
void band_printer(int mode, int attr) {
    ReportState& r = report_state();
    set_last_key(Enter);
    if (r.band < BAND_HEADER || r.band > BAND_FOOTER) return;
    if (r.band == BAND_DETAIL && r.detail_plain) {
        // Plain items only, as field_item writes them, the checks made
        // once for the line.
        if (attr == ROW_RECORD && context_writes(r)) plain_detail(r);
        return;
    }
    for (int k = 0; k < r.band_size[r.band]; ++k) {
        const int i = r.band_items[r.band][k];
        r.items[i].handler(i, mode, attr);
    }
}

}  // namespace

ReportState& report_state() {
    static ReportState s;
    return s;
}

void report_reset() {
    if (report_state().t.row) tbl_free(report_state().t, &report_state().head, &report_state().cur);
    report_state() = ReportState{};
}

ItemText item_text(const InputField& f, const char* value) {
    const int cells = pic_cells(f.picture ? f.picture : "");
    const std::string v = value ? value : "";
    if (f.type == IT_NUM) {
        // Leading blanks and the sign do not count as digits.
        const size_t start = v.find_first_not_of(' ');
        const std::string digits = start == std::string::npos ? std::string() : v.substr(start);
        if (int(digits.size()) > cells) return {digits, f.col + cells - int(digits.size())};
    }
    InputField shown = f;
    char text[64] = {};
    std::strncpy(text, v.c_str(), sizeof text - 1);
    shown.buffer = text;
    return {field_text(&shown), f.col};
}

ItemPlan plan_item(const InputField& f, int field_type) {
    ItemPlan plan;
    const std::string_view pic = f.picture ? f.picture : "";
    plan.cells = pic_cells(pic);
    if (plan.cells >= REPORT_TEXT_LEN) return plan;
    if (f.type == IT_CHAR && field_type == FT_CHAR && plan.cells == f.width &&
        pic.find_first_not_of("Xx") == std::string_view::npos) {
        plan.shape = SHAPE_TEXT;
    } else if (f.type == IT_NUM && (field_type == FT_SHORT || field_type == FT_LONG) && !pic.empty() &&
               pic.find_first_not_of("9Zz") == std::string_view::npos) {
        plan.shape = SHAPE_DIGITS;
        for (int c = 0; c < plan.cells; ++c) plan.empty[c] = pic_empty(pic[size_t(c)], IT_NUM, true);
    }
    return plan;
}

int plain_text(const InputField& f, const ItemPlan& plan, int field_type, const char* field, char* text, int& col) {
    return make_plain(f, plan, field_type, field, text, col);
}

const ItemText& computed_text(int item) {
    ItemPlan& plan = report_state().plans[item];
    const InputField& f = report_state().fields[item];
    const std::string_view value(f.buffer, strnlen(f.buffer, REPORT_TEXT_LEN));
    if (!plan.shown_valid || plan.shown_value != value) {
        plan.shown = item_text(f, std::string(value).c_str());
        plan.shown_value = value;
        plan.shown_valid = true;
    }
    return plan.shown;
}

void report_setup(int db) {
    ReportState& r = report_state();
    build_form(r);
    TableCtx& t = r.t;
    tbl_init(t);
    t.show = band_printer;
    t.fields = report_db_desc().fields;
    t.perms = TBL_PERM_ADD | TBL_PERM_CHANGE | TBL_PERM_DELETE | TBL_PERM_READ;
    t.lock_retries = 0;
    t.db = db;
    t.table_no = 1;
    t.rows = 1;
    t.rec_len = int(sizeof(DictRecord));
    t.last_cmd = CMD_TOP;
    // The end of the data and a failed read end the report without a box.
    t.messages = false;
    t.confirm = false;
    t.first_row = &r.first_row;
    t.index = &r.index;
    t.match = &r.match;
    t.direction = &r.direction;
    t.row = &r.row;
    t.rec = &r.buf;
    plan_items(r);
}

void report_band(int band) {
    report_state().band = band;
    band_printer(SHOW_ROW, ROW_RECORD);
    report_state().band = BAND_NONE;
}
