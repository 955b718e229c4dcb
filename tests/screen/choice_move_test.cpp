// Choice items without the screen: hot letters and the movement between
// items in a column, a row and a grid.
#include "screen/choice.h"

#include <gtest/gtest.h>

namespace {

TEST(ChoiceHotLetter, FirstCapitalDigitOrBang) {
    EXPECT_EQ(hot_offset("eXit"), 1);
    EXPECT_EQ(hot_letter("eXit"), 'X');
    EXPECT_EQ(hot_offset("Yes"), 0);
    EXPECT_EQ(hot_offset("  open 2"), 7);
    EXPECT_EQ(hot_letter("  open 2"), '2');
    EXPECT_EQ(hot_offset("go!"), 2);
    // Without a capital, digit or "!": the first non-blank, in upper case.
    EXPECT_EQ(hot_offset("  quit"), 2);
    EXPECT_EQ(hot_letter("  quit"), 'Q');
    EXPECT_EQ(hot_offset(""), 0);
}

TEST(ChoiceHotLetter, TildeIsNotShown) {
    ChoiceItem it{1, 1, "~Toggle"};
    EXPECT_STREQ(choice_text(it), "Toggle");
    EXPECT_EQ(hot_letter(choice_text(it)), 'T');
}

TEST(ChoiceCount, WrapBothWays) {
    const ChoiceItem items[] = {{1, 1, "A"}, {2, 1, "B"}, {3, 1, "C"}, {1, 2, nullptr}};
    EXPECT_EQ(choice_count(items), 3);
    EXPECT_EQ(choice_wrap(items, -1), 2);
    EXPECT_EQ(choice_wrap(items, 3), 0);
    EXPECT_EQ(choice_wrap(items, 1), 1);
}

struct MoveCase {
    int from;
    KeyCode key;
    int expect;
};

void check(const ChoiceItem* items, std::initializer_list<MoveCase> cases, const char* what) {
    for (const MoveCase& c : cases)
        EXPECT_EQ(choice_wrap(items, choice_move(items, c.from, c.key)), c.expect)
            << what << ": from " << c.from << " key " << std::hex << c.key;
}

TEST(ChoiceMove, Column) {
    const ChoiceItem col[] = {{2, 2, "One"}, {3, 2, "Two"}, {4, 2, "Three"}, {1, 2, nullptr}};
    check(col,
          {{0, Down, 1}, {1, Down, 2}, {2, Down, 0},   // wraps to the top-most
           {0, Up, 2}, {2, Up, 1},                     // wraps to the bottom-most
           {0, Right, 1}, {2, Right, 0}, {1, Left, 0}, {0, Left, 2}},  // Left and Right step
          "column");
}

TEST(ChoiceMove, Row) {
    // The Yes/No/Cancel row of a question.
    const ChoiceItem row[] = {{4, 3, "Yes"}, {4, 8, "No"}, {4, 12, "Cancel"}, {2, 1, nullptr}};
    check(row,
          {{0, Right, 1}, {1, Right, 2}, {2, Right, 0}, {0, Left, 2}, {2, Left, 1},
           {0, Down, 1}, {2, Down, 0}, {0, Up, 2}, {1, Up, 0}},
          "row");
}

TEST(ChoiceMove, GridOfPickListColumns) {
    // Eleven items: ten in the first column, one at the top of the second.
    ChoiceItem grid[12];
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    for (int j = 0; j < 11; ++j) grid[j] = {j % 10 + 2, j / 10 * 3 + 2, names[j]};
    grid[11] = {1, 2, nullptr};
    check(grid,
          {{0, Right, 10}, {10, Left, 0}, {10, Right, 0},   // the same row, wrapping
           {9, Right, 10},                                    // alone in its row: the next
           {10, Down, 1},   // nearest row below, no item in that column: first in array order
           {10, Up, 9},     // wraps to the bottom-most row
           {9, Down, 0}, {5, Up, 4}},
          "grid");
}

TEST(ChoiceMove, SameColumnWinsWithinTheNearestRow) {
    const ChoiceItem items[] = {{2, 2, "a"}, {2, 10, "b"}, {3, 2, "c"}, {3, 10, "d"},
                                {1, 2, nullptr}};
    check(items, {{3, Up, 1}, {2, Up, 0}, {1, Down, 3}, {0, Down, 2}}, "grid 2x2");
}

TEST(ChoiceMove, StackedItemWithTheNeighbouringIndex) {
    const ChoiceItem items[] = {{2, 2, "a"}, {2, 2, "b"}, {3, 2, "c"}, {1, 2, nullptr}};
    EXPECT_EQ(choice_move(items, 0, Down), 1);
    EXPECT_EQ(choice_move(items, 1, Up), 0);
    EXPECT_EQ(choice_move(items, 1, Down), 2);
}

TEST(ChoiceMove, OtherKeysKeepTheSelection) {
    const ChoiceItem items[] = {{2, 2, "a"}, {3, 2, "b"}, {1, 2, nullptr}};
    EXPECT_EQ(choice_move(items, 1, Enter), 1);
}

}  // namespace
