// The form item table: the order of the input fields of a data-entry form
// and the operations that find the first, last, next, previous, upper,
// lower or clicked field. The screen that walks a form runs each item's
// handler and turns the key it returns into the next position.
#pragma once

#include "screen/field.h"
#include "screen/keys.h"

// A field handler of a screen: edits (or shows) one item and returns the
// key that ended it. item is the index in the form item table; mode and row
// are the screen's own (its walk mode and the page row, or a row attribute).
using FormHandler = KeyCode (*)(int item, int mode, int row);

struct FormItem {
    int page = 0;          // the window the field lives in; -1 ends the table
    int rows = 0;          // rows the field repeats over in a list
    FormHandler handler = nullptr;
    int group = 0;         // the form the item belongs to
    int field = 0;         // index of the field in the record description
};

// Reserved positions.
enum : int { FORM_CANCEL = -1, FORM_SAVE_NEW = -2, FORM_SAVE_CHANGE = -3, FORM_END = -6 };

// A form: its item table (item 0 an all-zero placeholder, the fields from
// item 1, ended by page -1), the input fields that go with the items (entry
// i with item i; may be null for a form without screen positions), and the
// screen's standard field handler.
struct Form {
    const FormItem* items = nullptr;
    const InputField* fields = nullptr;
    FormHandler standard = nullptr;
    int row_offset = 0;    // added to the fields' rows: the current row of a list page
};

// Number of items before the end marker, the placeholder included.
int form_size(const Form& form);

int form_first(const Form& form, int group);              // sets the last key to Enter
int form_last(const Form& form, int group);
int form_next(const Form& form, int group, int pos);
int form_prev(const Form& form, int group, int pos);       // wraps to form_last
int form_stay(const Form& form, int group, int pos);
int form_item(const Form& form, int field, int group);     // 0 when none
int form_up(const Form& form, int group, int page, int pos);
int form_down(const Form& form, int group, int page, int pos);
// The item whose field lies under the mouse pointer, on that page, in the
// current window; pos when it is not a field of the standard handler with
// an editor.
int form_pointer(const Form& form, int group, int page, int pos);
// The same for a pointer cell given in window coordinates (1-based).
int form_pointer_at(const Form& form, int group, int page, int pos, int row, int col);
