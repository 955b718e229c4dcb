// Pick lists: the column layout, the cut to 10 characters from 21 items on,
// the window with its title, choosing and cancelling, and the type-of-match
// question with its remembered choice.
#include "form_fixture.h"

#include <cstring>
#include <vector>

namespace {

using PickList = FormsTest;

// Checks pick lists in two stages. First pick_layout runs alone, and its geometry and the item
// table in pick_state() are read right after the call. Then pick_list and match_type run on keys
// or clicks queued beforehand, since the calls wait for input. To see a window while it is open, a
// test queues "?", which calls the help hook snap_rows, and that copies the screen into g_rows.
// The chosen type of match is remembered from one call to the next, so the order of calls matters
// in the tests that use it.
std::vector<std::string> names(int n, const std::string& stem) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(stem + std::to_string(i));
    return v;
}
// The pointers borrow the characters of v, so v must outlive the result and stay unchanged while
// it is used. No null pointer ends the list; the count is passed separately.
std::vector<const char*> ptrs(const std::vector<std::string>& v) {
    std::vector<const char*> p;
    for (const std::string& s : v) p.push_back(s.c_str());
    return p;
}

// Width 9 is the 7 characters of "Entry #", one column after them and one more for the frame;
// height 3 is one item between two border rows. The table ends with an entry whose text is null,
// and that entry's row and col carry colours instead of a position.
TEST(PickLayout, OneItem) {
    const char* list[] = {"Entry #"};
    PickLayout g = pick_layout(list, 1, "Keys", 80);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.width, 9);
    EXPECT_EQ(g.height, 3);
    const ChoiceItem* it = pick_state().items.data();
    EXPECT_EQ(it[0].row, 2);
    EXPECT_EQ(it[0].col, 2);
    EXPECT_EQ(it[1].text, nullptr);
    EXPECT_EQ(it[1].row, 1) << "normal colour";
    EXPECT_EQ(it[1].col, 2) << "selected colour";
}

// A column holds 10 items, so item 9 ends the first at row 11 and item 10 starts the second at row
// 2. Each column takes 6 + 1 cells, which moves its start from 2 to 9.
TEST(PickLayout, ElevenItemsMakeTwoColumns) {
    auto v = names(11, "item");   // "item10" is the longest: 6
    auto p = ptrs(v);
    PickLayout g = pick_layout(p.data(), 11, "T", 80);
    EXPECT_EQ(g.columns, 2);
    EXPECT_EQ(g.item_width, 6);
    EXPECT_EQ(g.width, 2 * 7 + 1);
    EXPECT_EQ(g.height, 12);
    const ChoiceItem* it = pick_state().items.data();
    EXPECT_EQ(it[9].row, 11);
    EXPECT_EQ(it[9].col, 2);
    EXPECT_EQ(it[10].row, 2);
    EXPECT_EQ(it[10].col, 9);
    EXPECT_EQ(it[11].text, nullptr);
}

TEST(PickLayout, TenItemsStayInOneColumn) {
    auto v = names(10, "n");
    auto p = ptrs(v);
    PickLayout g = pick_layout(p.data(), 10, "T", 80);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.height, 12);
}

TEST(PickLayout, TwentyOneItemsAreCutToTenCharacters) {
    auto v = names(21, "a_long_table_name_");
    auto p = ptrs(v);
    PickLayout g = pick_layout(p.data(), 21, "Tables", 80);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.item_width, 10);
    EXPECT_EQ(g.width, 3 * 11 + 1);
    const ChoiceItem* it = pick_state().items.data();
    // The cut text cannot be the caller's own string, which must stay whole, so the table points
    // to separate storage here.
    EXPECT_STREQ(it[20].text, "a_long_tab");
    EXPECT_EQ(it[20].col, 2 * 11 + 2);
    EXPECT_EQ(v[20], "a_long_table_name_20") << "the caller's strings stay whole";
}

TEST(PickLayout, TwentyItemsAreNotCut) {
    auto v = names(20, "a_long_table_name_");
    auto p = ptrs(v);
    PickLayout g = pick_layout(p.data(), 20, "T", 80);
    EXPECT_EQ(g.item_width, 20);
    EXPECT_STREQ(pick_state().items[19].text, "a_long_table_name_19");
}

TEST(PickLayout, ALongTitleWidensTheWindow) {
    const char* list[] = {"ab", "cd"};
    PickLayout g = pick_layout(list, 2, "Printer Selection", 80);
    // The title's 17 characters plus 2 for the corners; the items alone would need only 2 + 2 = 4.
    EXPECT_EQ(g.width, 19);
}

// The names have at most 3 characters, but a list this long gets columns of a fixed 10. Seven
// columns take 7 * 11 + 1 = 78, an eighth would need 89, and the 30 items beyond 7 * 10 are left
// out.
TEST(PickLayout, OnlyTheColumnsThatFitTheScreen) {
    auto v = names(100, "x");
    auto p = ptrs(v);
    PickLayout g = pick_layout(p.data(), 100, "T", 80);
    EXPECT_EQ(g.columns, 7);
    EXPECT_EQ(g.count, 70);
    EXPECT_LE(g.width, 80);
}

// Snapshot of the screen rows of the list while it runs (help through "?").
std::vector<std::string> g_rows;
int g_help = -1;
// The refresh comes first so that the rows read back match the windows as they stand at that
// moment. Rows and columns in g_rows count from 0, while window positions count from 1.
void snap_rows(int help) {
    refresh_w();
    g_rows.clear();
    for (int r = 0; r < 24; ++r) g_rows.push_back(plat::mem_text(r, 0, 80));
    g_help = help;
}

TEST_F(PickList, TheWindowWithItsTitle) {
    set_help_hook(snap_rows);
    const char* list[] = {"Entry #", "Database", "Fieldname"};
    keys({'?', Esc});
    EXPECT_EQ(pick_list(list, 3, "Key Selection", 1, nullptr), 2);
    ASSERT_EQ(g_rows.size(), 24u);
    EXPECT_EQ(g_help, 2);
    // Width 15 (the title + 2), at row 8, column 40 - 7 = 33 (1-based).
    EXPECT_EQ(g_rows[7].substr(32, 15), "\xDAKey Selection\xBF");
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // \xB3 escape. "Fieldname" needs the same split.
    EXPECT_EQ(g_rows[8].substr(32, 15), "\xB3" "Entry #      \xB3");
    EXPECT_EQ(g_rows[10].substr(32, 15), "\xB3" "Fieldname    \xB3");
    std::string bottom(1, '\xC0');
    bottom.append(13, '\xC4').push_back('\xD9');
    EXPECT_EQ(g_rows[11].substr(32, 15), bottom);
}

TEST_F(PickList, ChoosingReturnsTheIndexPlusOne) {
    const char* list[] = {"Entry #", "Database", "Fieldname"};
    keys({Down, Enter});
    EXPECT_EQ(pick_list(list, 3, "Keys", 0, nullptr), 2);
    // A first letter chooses at once, without Enter.
    keys({'f'});
    EXPECT_EQ(pick_list(list, 3, "Keys", 0, nullptr), 3);
    keys({Enter});
    EXPECT_EQ(pick_list(list, 3, "Keys", -1, nullptr), 1) << "no current choice: the first";
}

// The Down before Esc has no effect on the result: it is the current index 2 plus one. A caller
// therefore can't tell a cancel from choosing the current item again, and gets 0 only when there
// was no current item.
TEST_F(PickList, CancellingReturnsTheCurrentPlusOneAndAsksNoMatch) {
    const char* list[] = {"Entry #", "Database", "Fieldname"};
    int match = 0;
    keys({Down, Esc});
    EXPECT_EQ(pick_list(list, 3, "Keys", 2, &match), 3);
    keys({Tab});
    EXPECT_EQ(pick_list(list, 3, "Keys", -1, &match), 0);
    EXPECT_EQ(match, 0);
    EXPECT_TRUE(script_done());
}

TEST_F(PickList, AChoiceIsFollowedByTheTypeOfMatch) {
    const char* list[] = {"Entry #", "Database", "Fieldname"};
    int match = 0;
    // The first Enter takes "Entry #", then Down and Enter answer the second question with the
    // exact match, mode 1.
    keys({Enter, Down, Enter});
    EXPECT_EQ(pick_list(list, 3, "Keys", 0, &match), 1);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(pick_state().match, 1);
    // A negative match mode: the type of match is not asked.
    int no_match = -1;
    keys({Enter});
    EXPECT_EQ(pick_list(list, 3, "Keys", 0, &no_match), 1);
    EXPECT_EQ(no_match, -1);
    EXPECT_TRUE(script_done());
}

// With a null match pointer no key is read at all. With a pointer, "e" goes straight to the match
// question and picks the exact match by its first letter.
TEST_F(PickList, OneStringShowsNoListAndGoesToTheMatchStep) {
    const char* list[] = {"Only"};
    EXPECT_EQ(pick_list(list, 1, "One", 0, nullptr), 1) << "returns at once";
    int match = 0;
    keys({'e'});
    EXPECT_EQ(pick_list(list, 1, "One", 0, &match), 1);
    EXPECT_EQ(match, 1);
}

TEST_F(PickList, TheTypeOfMatchWindow) {
    set_help_hook(snap_rows);
    int match = 0;
    keys({'?', Enter});
    EXPECT_EQ(match_type(10, 30, &match), 1);
    // The match window passes 3 to the help hook, where the list passes 2.
    EXPECT_EQ(g_help, 3);
    ASSERT_EQ(g_rows.size(), 24u);
    EXPECT_EQ(g_rows[9].substr(29, 20), "\xDA\xC4 Type of Match \xC4\xC4\xBF");
    EXPECT_EQ(g_rows[10].substr(29, 20), "\xB3Partial Key Match \xB3");
    EXPECT_EQ(g_rows[11].substr(29, 20), "\xB3" "Exact Key Match   \xB3");
}

// The calls build on each other: the first stores exact, the second confirms it with Enter alone,
// the cancel puts the preselection back to partial, and the last Enter shows that. Starting match
// at 7 proves that a cancel writes nothing to it.
TEST_F(PickList, TheRememberedMatchIsPreselectedAndACancelForgetsIt) {
    int match = 0;
    keys({Down, Enter});
    EXPECT_EQ(match_type(10, 30, &match), 1);
    EXPECT_EQ(match, 1);
    keys({Enter});
    match = 0;
    EXPECT_EQ(match_type(10, 30, &match), 1);
    EXPECT_EQ(match, 1) << "exact was preselected";
    keys({Esc});
    match = 7;
    EXPECT_EQ(match_type(10, 30, &match), 0);
    EXPECT_EQ(match, 7) << "a cancel leaves the match mode";
    keys({Enter});
    EXPECT_EQ(match_type(10, 30, &match), 1);
    EXPECT_EQ(match, 0) << "after a cancel partial is preselected";
}

// The click alone chooses, without Enter. Its arguments are column and row, counted from 1: the
// border is on row 8, so the second item is on row 10.
TEST_F(PickList, AClickChoosesAnItem) {
    mouse_init();
    const char* list[] = {"Entry #", "Database", "Fieldname"};
    // The window (width 10) sits at column 40 - 5 = 35, row 8: "Database"
    // is on screen row 10 from column 36.
    click(38, 10);
    EXPECT_EQ(pick_list(list, 3, "Keys", 0, nullptr), 2);
}

}  // namespace
