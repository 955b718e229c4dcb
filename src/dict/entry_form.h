// The entry screen's form: six input fields on the current row of the page
// (Database, Fieldname, Type, Width, Dec., Entry #), the form item table
// that orders them, the field handler that edits or shows one of them, and
// the form walk that the table operations call as their edit hook.
#pragma once

#include "records/tbl.h"
#include "screen/field.h"
#include "screen/form.h"

// Form items, by position in the item table.
enum EntryItem : int {
    ITEM_DATABASE = 1, ITEM_FIELDNAME, ITEM_TYPE, ITEM_WIDTH, ITEM_DECIMALS, ITEM_ENTRY, ITEM_COUNT
};

// The form (item table, input fields, field handler); its row offset is the
// row counter of the current walk.
Form& entry_form();
// The input field of an item as laid out on the page's first row.
const InputField& entry_field(int item);

// Edits or shows one item in a mode (EDIT_ADD, EDIT_CHANGE, EDIT_KEY,
// ROW_RECORD, ROW_BLANK) on a row of the page (0-based); returns the key
// that ended it.
KeyCode entry_field_handler(int item, int mode, int row);

// The edit hook: walks the form in a mode; for EDIT_ADD and EDIT_CHANGE
// saves through the context's save hooks. Non-zero lets tbl_add go on
// with a further record.
int entry_walk(int mode, TableCtx& t, RowNode** head, RowNode** cur, int form);

// The type chooser, the editor of the Type field.
KeyCode type_chooser(InputField* f);
