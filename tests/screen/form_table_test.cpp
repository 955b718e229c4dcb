// The form item table: first, last, next, previous, stay, item by field
// number, up, down and the item under the pointer.
#include "screen/form.h"

#include <gtest/gtest.h>

namespace {

KeyCode standard(int, int, int) { return Enter; }
KeyCode other(int, int, int) { return Enter; }
KeyCode an_editor(InputField*) { return Enter; }

// Two groups on two pages:
//   item 1: group 1, page 1, row 2 col 10   item 2: group 1, page 1, row 2 col 30
//   item 3: group 2, page 1, row 3 col 10   item 4: group 1, page 1, row 5 col 10
//   item 5: group 1, page 2, row 4 col 10   item 6: group 1, page 1, row 4 col 30 (other handler)
//   item 7: group 1, page 1, row 7 col 10 (no editor)
const FormItem kItems[] = {
    {},
    {1, 1, standard, 1, 10}, {1, 1, standard, 1, 11}, {1, 1, standard, 2, 12},
    {1, 1, standard, 1, 13}, {2, 1, standard, 1, 14}, {1, 1, other, 1, 15},
    {1, 1, standard, 1, 16},
    {-1, 0, nullptr, 0, 0},
};

InputField field_at(int row, int col, const char* pic, bool editor = true) {
    InputField f;
    f.row = row;
    f.col = col;
    f.picture = pic;
    f.editor = editor ? an_editor : nullptr;
    return f;
}

const InputField kFields[] = {
    {}, field_at(2, 10, "XXXX"), field_at(2, 30, "99"), field_at(3, 10, "XX"),
    field_at(5, 10, "X^--^X"), field_at(4, 10, "XX"), field_at(4, 30, "XX"),
    field_at(7, 10, "XX", false),
};

const Form kForm{kItems, kFields, standard};

TEST(FormTable, FirstLastNextPrev) {
    set_last_key(0);
    EXPECT_EQ(form_first(kForm, 1), 1);
    EXPECT_EQ(last_key(), Enter);
    EXPECT_EQ(form_first(kForm, 2), 3);
    EXPECT_EQ(form_first(kForm, 9), FORM_END);
    EXPECT_EQ(form_last(kForm, 1), 7);
    EXPECT_EQ(form_last(kForm, 2), 3);
    EXPECT_EQ(form_last(kForm, 9), FORM_END);
    EXPECT_EQ(form_next(kForm, 1, 2), 4);
    EXPECT_EQ(form_next(kForm, 1, 7), FORM_END);
    EXPECT_EQ(form_next(kForm, 2, 3), FORM_END);
    EXPECT_EQ(form_prev(kForm, 1, 4), 2);
    EXPECT_EQ(form_prev(kForm, 1, 1), 7);   // wraps to the last
    EXPECT_EQ(form_prev(kForm, 2, 3), 3);
    EXPECT_EQ(form_size(kForm), 8);
}

TEST(FormTable, PlaceholderBelongsToNoGroup) {
    // Item 0 has group 0, but it is never an answer.
    EXPECT_EQ(form_first(kForm, 0), FORM_END);
    EXPECT_EQ(form_last(kForm, 0), FORM_END);
    EXPECT_EQ(form_stay(kForm, 0, 0), FORM_END);
}

TEST(FormTable, Stay) {
    EXPECT_EQ(form_stay(kForm, 1, 4), 4);
    EXPECT_EQ(form_stay(kForm, 2, 4), FORM_END);
    EXPECT_EQ(form_stay(kForm, 1, FORM_END), FORM_END);
    EXPECT_EQ(form_stay(kForm, 1, 99), FORM_END);
}

TEST(FormTable, ItemByFieldNumberAndStandardHandler) {
    EXPECT_EQ(form_item(kForm, 13, 1), 4);
    EXPECT_EQ(form_item(kForm, 15, 1), 0);   // another handler
    EXPECT_EQ(form_item(kForm, 12, 1), 0);   // another group
    EXPECT_EQ(form_item(kForm, 99, 1), 0);
}

TEST(FormTable, UpAndDownInTheSameColumnAndPage) {
    EXPECT_EQ(form_down(kForm, 1, 1, 1), 4);   // row 5 (item 5 lies on page 2, item 3 in group 2)
    EXPECT_EQ(form_down(kForm, 1, 1, 4), 7);
    EXPECT_EQ(form_up(kForm, 1, 1, 7), 4);
    EXPECT_EQ(form_up(kForm, 1, 1, 4), 1);
    // Nothing above or below: the previous or next item.
    EXPECT_EQ(form_up(kForm, 1, 1, 1), 7);
    EXPECT_EQ(form_down(kForm, 1, 1, 7), FORM_END);
    EXPECT_EQ(form_down(kForm, 1, 1, 2), 6);   // item 6 below, same column: row 4
    EXPECT_EQ(form_up(kForm, 1, 1, 6), 2);
}

TEST(FormTable, PointerOverAField) {
    // Row 2, columns 10..13 are item 1 (four cells).
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 4, 2, 10), 1);
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 4, 2, 13), 1);
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 4, 2, 14), 4);   // just beyond
    // "^" takes no cell: "X^--^X" is four cells, columns 10..13.
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 1, 5, 13), 4);
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 1, 5, 14), 1);
    // Another handler or no editor keeps the position.
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 1, 4, 30), 1);
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 1, 7, 10), 1);
    // Other page, other group.
    EXPECT_EQ(form_pointer_at(kForm, 1, 2, 1, 4, 10), 5);
    EXPECT_EQ(form_pointer_at(kForm, 1, 1, 1, 3, 10), 1);
}

TEST(FormTable, PointerWithTheRowOfAListPage) {
    Form paged = kForm;
    paged.row_offset = 3;
    EXPECT_EQ(form_pointer_at(paged, 1, 1, 4, 5, 31), 2);
    EXPECT_EQ(form_pointer_at(paged, 1, 1, 4, 2, 31), 4);
}

}  // namespace
