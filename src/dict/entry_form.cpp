// The entry screen's form: its fields and their hooks, the field handler
// and the form walk.
#include "dict/entry_form.h"

#include "dict/entry_state.h"
#include "dict/koral_state.h"
#include "records/autokey.h"
#include "records/fieldxfer.h"
#include "screen/choice.h"
#include "screen/draw.h"
#include "screen/keybar.h"
#include "screen/msgbox.h"
#include "screen/picture.h"
#include "screen/video.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs the six-field entry row, both for showing and for editing. entry_walk steps an item
// position through kItems and calls entry_field_handler, which copies the item's field out of the
// shared record buffer into an edit text, runs it with the hooks from kFields, redraws it and
// copies it back. The mode, the type letter and the record live in entry_state(), where the hooks
// read them. At the end of an editing walk complete_record must accept the record before the
// context's save hooks are called.
constexpr const char* kInvalid = "Data Invalid - Please Re-Enter";

int db_pre(InputField* f);
KeyCode db_editor(InputField* f);
int type_pre(InputField* f);
int width_default(InputField* f);
int dec_default(InputField* f);
int entry_pre(InputField* f);
int db_check(InputField* f);
int name_check(InputField* f);
int width_check(InputField* f);
int dec_check(InputField* f);

// The fields on the page's first row; the handler adds the row counter.
const InputField kFields[ITEM_COUNT] = {
    {},
    {.row = ENTRY_FIRST_ROW, .col = 22, .picture = "XXXXXXXXXXXXX", .help = 15, .width = 13, .type = IT_CHAR,
     .edit_colour = 2, .display_colour = 3, .options = 0x41, .pre = db_pre, .editor = db_editor,
     .validator = db_check},
    {.row = ENTRY_FIRST_ROW, .col = 38, .picture = "XXXXXXXXXX", .help = 16, .width = 10, .type = IT_CHAR,
     .edit_colour = 2, .display_colour = 3, .options = 0x41, .editor = edit_field, .validator = name_check},
    {.row = ENTRY_FIRST_ROW, .col = 51, .picture = "x", .help = 17, .width = 1, .type = IT_CHAR,
     .edit_colour = 2, .display_colour = 3, .options = 0x41, .pre = type_pre, .editor = type_chooser},
    {.row = ENTRY_FIRST_ROW, .col = 56, .picture = "zz9", .help = 18, .width = 3, .type = IT_NUM,
     .edit_colour = 2, .display_colour = 3, .options = 0x41, .pre = width_default, .editor = edit_field,
     .validator = width_check},
    {.row = ENTRY_FIRST_ROW, .col = 64, .picture = "z9", .help = 19, .width = 2, .type = IT_NUM,
     .edit_colour = 2, .display_colour = 3, .options = 0x41, .pre = dec_default, .editor = edit_field,
     .validator = dec_check},
    {.row = ENTRY_FIRST_ROW, .col = 13, .picture = "zz,zz9", .help = 20, .width = 6, .type = IT_NUM,
     .edit_colour = 1, .display_colour = 3, .options = 0x41, .pre = entry_pre},
};

// Item i edits field kItems[i].field of the record description.
const FormItem kItems[] = {
    {},
    {1, ENTRY_ROWS, entry_field_handler, 1, 1},
    {1, ENTRY_ROWS, entry_field_handler, 1, 2},
    {1, ENTRY_ROWS, entry_field_handler, 1, 3},
    {1, ENTRY_ROWS, entry_field_handler, 1, 4},
    {1, ENTRY_ROWS, entry_field_handler, 1, 5},
    {1, ENTRY_ROWS, entry_field_handler, 1, 0},
    {-1, 0, nullptr, 0, 0},
};

// EDIT_KEY belongs neither here nor to showing(): such a walk takes input but saves nothing.
bool editing(int mode) { return mode == EDIT_ADD || mode == EDIT_CHANGE; }
bool showing(int mode) { return mode == ROW_RECORD || mode == ROW_BLANK; }

// Item order differs from record order: the entry number is item 6 but field 0. An item number
// must go through kItems and not index the fields directly.
const FieldEntry& field_of(int item) { return entry_state().fields[kItems[item].field]; }

char* rec_bytes() { return reinterpret_cast<char*>(&entry_state().rec); }

// The edit text of an item from the record buffer. Character fields are
// copied out rather than edited in place: the field input ends its value
// with a zero at the width, which would fall on the next field's first byte.
void load_text(int item, InputField& f) {
    EntryState& e = entry_state();
    const FieldEntry& fe = field_of(item);
    char* text = e.text[item];
    std::memset(text, 0, ENTRY_TEXT_LEN);
    if (fe.type == FT_CHAR) {
        const char* p = rec_bytes() + fe.offset;
        // The length is bounded because a value that fills its field has no terminator. Trailing
        // blanks are then cut, so a blank-padded name comes out as the bare name.
        size_t n = strnlen(p, size_t(fe.length));
        while (n > 0 && p[n - 1] == ' ') --n;
        std::memcpy(text, p, n);
    } else {
        fld_to_text(text, f.picture, f.width, e.tc, fe);
    }
    f.buffer = text;
}

// The edit text back into the record buffer.
void store_text(int item, const char* text) {
    EntryState& e = entry_state();
    const FieldEntry& fe = field_of(item);
    if (fe.type == FT_CHAR) {
        char* p = rec_bytes() + fe.offset;
        // Clears the whole field first, so that a shorter value leaves no tail of the old one. The
        // padding is zero bytes, which load_text and blank_text accept just as they do blanks.
        std::memset(p, 0, size_t(fe.length));
        std::memcpy(p, text, strnlen(text, size_t(fe.length)));
    } else {
        text_to_fld(text, kFields[item].picture, e.tc, fe);
    }
}

void set_text(InputField* f, const char* value) {
    // The buffer must hold width + 1 bytes: strncpy adds no terminator when the value fills the
    // width, as "10" does in a two-column field.
    std::memset(f->buffer, 0, size_t(f->width) + 1);
    std::strncpy(f->buffer, value, size_t(f->width));
}

bool blank_text(const char* p, size_t n) {
    // A zero byte ends the text, so a field of zeros counts as blank just like a field of spaces.
    for (size_t i = 0; i < n && p[i]; ++i)
        if (p[i] != ' ') return false;
    return true;
}

bool numeric_type(char t) { return t == 'N' || t == 'F'; }

// Width and decimals follow the type letter last chosen.
void type_rule(int item, InputField& f) {
    // A blank letter, as the handler sets on the Database and Fieldname items, leaves both texts
    // alone. C, N and F leave the width free; C, L, D and M force the decimals to 0.
    const char t = entry_state().type_letter;
    if (item == ITEM_WIDTH) {
        if (t == 'D') set_text(&f, "8");
        else if (t == 'L') set_text(&f, "1");
        else if (t == 'M') set_text(&f, "10");
    } else if (item == ITEM_DECIMALS) {
        if (!numeric_type(t) && t != ' ') set_text(&f, "0");
    }
}

void edit_keybar(bool with_other) {
    const int mode = entry_state().mode;
    if (mode == EDIT_ADD) {
        if (with_other) keybar({{F1, "Help"}, {F2, "Add"}, {F6, "Other"}, {Esc, "Exit"}});
        else keybar({{F1, "Help"}, {F2, "Add"}, {Esc, "Exit"}});
    } else if (mode == EDIT_CHANGE) {
        if (with_other) keybar({{F1, "Help"}, {F3, "Chg"}, {F6, "Other"}, {Esc, "Exit"}});
        else keybar({{F1, "Help"}, {F3, "Chg"}, {Esc, "Exit"}});
    } else {
        if (with_other) keybar({{F1, "Help"}, {Enter, "Accept"}, {F6, "Other"}, {Esc, "Exit"}});
        else keybar({{F1, "Help"}, {Enter, "Accept"}, {Esc, "Exit"}});
    }
}

int db_pre(InputField*) {
    // The handler draws a bar without F6 before it runs a field; this hook replaces it with one
    // that offers F6 on the Database field.
    edit_keybar(true);
    return 1;
}

// The Database a new row offers from the row above is taken with Enter;
// a character typed first replaces it rather than overtyping its start.
KeyCode db_editor(InputField* f) {
    EntryState& e = entry_state();
    if (e.mode == EDIT_ADD && e.db_offered) {
        e.db_offered = false;
        show_field(f, f->edit_colour);
        cursor_w(f->row, f->col);
        const KeyCode k = getkey();
        if (k >= 32 && k <= 255) std::memset(f->buffer, 0, size_t(f->width) + 1);
        pushkey(k);
    }
    return edit_field(f);
}

int type_pre(InputField*) {
    edit_keybar(false);
    return 1;
}

int width_default(InputField* f) {
    // type_rule has already put in 8 for D or 1 for L by now, so only a width that is still empty
    // or zero becomes 10.
    if (entry_state().mode == EDIT_ADD && std::strtol(f->buffer, nullptr, 10) == 0) set_text(f, "10");
    return 1;
}

int dec_default(InputField* f) {
    if (entry_state().mode == EDIT_ADD && f->buffer[0] == '\0') set_text(f, "0");
    return 1;
}

// A new record takes the next entry number, reserved in the table at once
// so that other users adding at the same time get the following ones.
int entry_pre(InputField* f) {
    EntryState& e = entry_state();
    if (e.mode != EDIT_ADD) return 1;
    // Empty text reads as 0 too, so auto_key is given 1 rather than an empty number.
    if (std::strtol(f->buffer, nullptr, 10) == 0) set_text(f, "1");
    auto_key(*f, e.tc, &e.head, &e.cur, e.fields[0]);
    return 1;
}

// After the message the value is refused while a record is edited.
int refused() {
    raise_w(&entry_state().background);
    return editing(entry_state().mode) ? 0 : 1;
}

int db_check(InputField* f) {
    // Stored before any test, because the check below reads the record and not the edit text;
    // name_check relies on the same order.
    store_text(ITEM_DATABASE, f->buffer);
    const KeyCode k = last_key();
    // These keys may leave the field while the name is empty. On F2 or F3 complete_record finds
    // the gap and sends the walk back here.
    if (k == Tab || k == Esc || k == Left || k == Up || k == F2 || k == F3) return 1;
    const EntryState& e = entry_state();
    if (showing(e.mode)) return 1;
    if (!blank_text(e.rec.dbfname, sizeof e.rec.dbfname)) return 1;
    entry_message(kInvalid);
    return refused();
}

int name_check(InputField* f) {
    store_text(ITEM_FIELDNAME, f->buffer);
    const EntryState& e = entry_state();
    if (showing(e.mode)) return 1;
    if (!blank_text(e.rec.fieldname, sizeof e.rec.fieldname)) return 1;
    entry_message(kInvalid);
    return refused();
}

int range_check(InputField* f, long low, long high) {
    const long v = std::strtol(f->buffer, nullptr, 10);
    if (v >= low && v <= high) return 1;
    char message[64];
    std::snprintf(message, sizeof message, "Valid Responses are %ld thru %ld", low, high);
    entry_message(message);
    return refused();
}

// A C field holds 1 to 254 characters (as a dBASE table can have it).
constexpr long kMaxCharWidth = 254;

int width_check(InputField* f) {
    const EntryState& e = entry_state();
    if (showing(e.mode)) return 1;
    if (numeric_type(e.rec.fieldtype)) return range_check(f, 0, 19);
    if (e.rec.fieldtype == 'C') return range_check(f, 1, kMaxCharWidth);
    return 1;
}

// Decimals of a number leave room for a digit and the point (at most 15):
// N(3,5) would become N(3,1) in the table.
int dec_check(InputField* f) {
    const EntryState& e = entry_state();
    if (showing(e.mode)) return 1;
    if (!numeric_type(e.rec.fieldtype)) {
        set_text(f, "0");
        return 1;
    }
    return range_check(f, 0, std::min<long>(15, e.rec.width >= 3 ? e.rec.width - 2 : 0));
}

// The cells a field takes on the screen.
int field_cells(const InputField& f) { return int(pic_parse(f.picture, f.type).cells.size()); }

// The same six letters as in the type chooser. strchr also finds the closing zero byte, which is
// why complete_record tests for a zero type separately.
const char kTypes[] = "CNLDMF";

// Before a save: the record must name its database, field and type (a
// save by F2 or F3 can come before those fields were visited). A new
// record gets the width its type implies and its reserved entry number.
// Returns 0, or the item to go back to after the message.
int complete_record(TableCtx& t, RowNode** head, RowNode** cur) {
    EntryState& e = entry_state();
    DictRecord& r = e.rec;
    int item = 0;
    if (blank_text(r.dbfname, sizeof r.dbfname)) item = ITEM_DATABASE;
    else if (blank_text(r.fieldname, sizeof r.fieldname)) item = ITEM_FIELDNAME;
    else if (!r.fieldtype || !std::strchr(kTypes, r.fieldtype)) item = ITEM_TYPE;
    if (item) {
        entry_message(kInvalid);
        raise_w(&e.background);
        return item;
    }
    // A changed record keeps its width, decimals and number as they stand.
    if (e.mode != EDIT_ADD) return 0;
    // A width still at 0 becomes 8 for D, 1 for L and 10 for C, N, M and F.
    if (r.width == 0) r.width = r.fieldtype == 'D' ? 8 : r.fieldtype == 'L' ? 1 : 10;
    if (!numeric_type(r.fieldtype)) r.decimals = 0;
    // Without a node before the current one auto_key runs even for a record that already has a
    // number. The text handed to it holds that number, or 1 when the number is not positive.
    if (r.entrynum == 0 || !(*cur && (*cur)->prior)) {
        char* text = e.text[ITEM_ENTRY];
        std::snprintf(text, ENTRY_TEXT_LEN, "%ld", long(r.entrynum > 0 ? r.entrynum : 1));
        auto_key(text, kFields[ITEM_ENTRY].picture, kFields[ITEM_ENTRY].width, t, head, cur, e.fields[0]);
        text_to_fld(text, kFields[ITEM_ENTRY].picture, t, e.fields[0]);
    }
    return 0;
}

}  // namespace

Form& entry_form() {
    Form& f = entry_state().form;
    if (!f.items) f = Form{kItems, kFields, entry_field_handler, 0};
    return f;
}

const InputField& entry_field(int item) { return kFields[item]; }

KeyCode entry_field_handler(int item, int mode, int row) {
    static const KeyCode exits[] = {F6, F3, F2, Esc, Tab, Up, Down, Left, Right, 0};
    EntryState& e = entry_state();
    // The hooks read the mode from entry_state(), so it is set for this one item and put back at
    // the end. A call in another mode during a walk thus leaves the walk's mode as it was.
    const int walk_mode = e.mode;
    e.mode = mode;
    // A copy, so that the row and the hooks can be changed for this call while kFields stays as
    // laid out.
    InputField f = kFields[item];
    f.row += row;
    if (showing(mode)) {
        // The validator stays set for a row that is only shown, so the check hooks test showing()
        // themselves.
        f.pre = nullptr;
        f.editor = nullptr;
    } else if (mode == EDIT_KEY) {
        // In this mode a value is taken without defaults, checks or a reserved number.
        f.pre = nullptr;
        f.validator = nullptr;
        f.post = nullptr;
        // Entry # is the one item without an editor in kFields; here it gets one, so that its
        // number can be typed.
        if (!f.editor) f.editor = edit_field;
    }
    if (editing(mode)) raise_w(&e.background);
    // Shown fields are painted in edit_colour further down, so changing it here is what sets the
    // current row apart.
    if (mode == ROW_RECORD && e.show_mode == SHOW_CURRENT) f.edit_colour = 3;
    if (mode == EDIT_CHANGE) keybar({{F1, "Help"}, {F3, "Chg"}, {Esc, "Exit"}});
    else if (mode == EDIT_ADD) keybar({{F1, "Help"}, {F2, "Add"}, {Esc, "Exit"}});

    load_text(item, f);
    // Applied before the field runs, so that an add already offers the implied value, such as
    // width 8 after D. It overwrites the loaded text and so must follow load_text.
    if (mode == EDIT_ADD) type_rule(item, f);
    const KeyCode key = run_field(&f, exits);

    if (row < ENTRY_ROWS) {
        // A blank node is painted as underscores in the other modes too. Otherwise a field whose
        // editor was cleared above, or which has none, takes edit_colour, and one that could be
        // edited takes display_colour.
        if (mode == ROW_BLANK || (e.cur && e.cur->state == NODE_BLANK))
            fill_h(f.row, f.col, 1, field_cells(f), '_');
        else
            show_field(&f, f.editor ? f.display_colour : f.edit_colour);
    }
    if (item == ITEM_DATABASE) {
        // The database of the current row (or of the record being edited)
        // is the one the main menu works on.
        KoralState& st = koral_state();
        const bool current = editing(mode) || (mode == ROW_RECORD && e.show_mode == SHOW_CURRENT);
        // The cast keeps negative char values away from isalpha, which is undefined for them. Text
        // that does not begin with a letter leaves the previous selection in place.
        if (current && std::isalpha(static_cast<unsigned char>(f.buffer[0])))
            st.current_db.assign(f.buffer, strnlen(f.buffer, CURRENT_DB_LEN));
        // Comes after the assignment, so that a name typed into an empty dictionary does not stay
        // selected.
        if (current && dict_count() < 1) st.current_db.clear();
    }
    // Forgets the letter at the start of a row, so that the type chosen for one record does not
    // force its width on the next.
    if (item == ITEM_DATABASE || item == ITEM_FIELDNAME) e.type_letter = ' ';
    // Must come before store_text, or the forced value would not reach the record.
    if (mode != ROW_BLANK) type_rule(item, f);
    // Needed for every item: only the Database and Fieldname checks store their text themselves,
    // and EDIT_KEY runs without checks.
    store_text(item, f.buffer);
    e.mode = walk_mode;
    return key;
}

namespace {

// A new row starts with the Database of the row before it, so that the
// fields of one table are added one after another.
void database_from_row_above(RowNode* cur) {
    EntryState& e = entry_state();
    e.db_offered = false;
    if (!cur || !cur->prev || !blank_text(e.rec.dbfname, sizeof e.rec.dbfname)) return;
    std::memcpy(e.rec.dbfname, cur->prev->rec() + offsetof(DictRecord, dbfname), sizeof e.rec.dbfname);
    e.db_offered = !blank_text(e.rec.dbfname, sizeof e.rec.dbfname);
}

}  // namespace

int entry_walk(int mode, TableCtx& t, RowNode** head, RowNode** cur, int) {
    EntryState& e = entry_state();
    Form& form = entry_form();
    if (mode == EDIT_ADD) database_from_row_above(*cur);
    e.mode = mode;
    e.bar_key = mode == EDIT_ADD ? F2 : mode == EDIT_CHANGE ? F3 : F5;
    form.row_offset = *t.row;
    int pos = form_first(form, 1);
    for (;;) {
        while (pos > 0) {
            const KeyCode k = kItems[pos].handler(pos, mode, *t.row);
            e.mode = mode;
            switch (k) {
            case Tab: case Left: pos = form_prev(form, 1, pos); break;
            case Up: pos = form_up(form, 1, 1, pos); break;
            case Down: pos = form_down(form, 1, 1, pos); break;
            case Esc:
                pos = FORM_CANCEL;
                if (t.esc_leaves) pushkey(Esc);
                break;
            case M_Press: case M_Release: pos = form_pointer(form, 1, 1, pos); break;
            default:
                if (k == F2 && mode == EDIT_ADD) pos = FORM_SAVE_NEW;
                else if (k == F3 && mode == EDIT_CHANGE) pos = FORM_SAVE_CHANGE;
                else pos = form_next(form, 1, pos);
                break;
            }
        }
        if (showing(mode) && pos == FORM_END) return 1;
        if (pos == FORM_CANCEL || !editing(mode)) return 0;
        // Past the last field, or F2 / F3: save.
        if (const int back = complete_record(t, head, cur)) {
            pos = back;
            continue;
        }
        if (mode == EDIT_ADD) {
            if (t.add_save && t.add_save(t, head, cur)) {
                if (t.stop_at_end && *t.row >= t.rows - 1) pushkey(Esc);
                return 1;
            }
        } else if (t.change_save && t.change_save(t, head, cur)) {
            return 0;
        }
        pos = form_first(form, 1);
    }
}

KeyCode type_chooser(InputField* f) {
    static const KeyCode exits[] = {F3, F2, Esc, Tab, Left, Right, 0};
    static const ChoiceItem items[] = {
        {2, 2, "C"}, {3, 2, "N"}, {4, 2, "L"}, {5, 2, "D"}, {6, 2, "M"}, {7, 2, "F"}, {1, 2, nullptr},
    };
    int selected = 0;
    // The null text of the last item ends the loop. A letter that is not in the list leaves C
    // selected.
    for (int i = 0; items[i].text; ++i)
        if (f->buffer[0] == items[i].text[0]) selected = i;
    creat_w(9, 49, 8, 3);
    fill_w(5, ' ');
    box_w(BOX_SINGLE, 5);
    const int chosen = run_actions(items, selected, 6, exits);
    delete_w();
    // A negative result means that no type was chosen; the old letter and type_letter then stay.
    if (chosen >= 0) {
        set_text(f, items[chosen].text);
        // Remembered for type_rule, which adapts width and decimals when the handler reaches those
        // items.
        entry_state().type_letter = items[chosen].text[0];
    }
    show_field(f, f->display_colour);
    // The walk moves on by this key, just as it does after a field edited as text.
    return last_key();
}
