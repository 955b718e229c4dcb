// The entry screen beyond one row at a time: PgUp and PgDn, a click on a
// row, the key order line and the page read again in a new order, the page
// after one's own adds, and the count line after adds and deletes.
#include "entry_fixture.h"

#include "dict/entry_order.h"
#include "dict/entry_paging.h"

namespace {

std::vector<int> page_entries() {
    std::vector<int> out;
    for (int i = 0; i < ENTRY_ROWS; ++i) out.push_back(EntryScreen::shown_entry(i));
    return out;
}

std::vector<int> run(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    while (v.size() < size_t(ENTRY_ROWS)) v.push_back(0);
    return v;
}

TEST_F(EntryScreen, PageDownAndUpTurnThePageAndKeepTheRow) {
    make_numbered(40);
    start();
    // Row 3 current; the bottom row (16) opens the next page at its top.
    keys({Down, Down, Down, PgDn, Esc});
    pass();
    EXPECT_EQ(page_entries(), run(16, 31));
    EXPECT_EQ(current_row(), 3);
    EXPECT_EQ(entry_state().rec.entrynum, 19);
    // Past the end: the last page, the last entry current; then back (a
    // new pass would start on the first page: the paging is called as the
    // pass calls it).
    entry_page(true);
    EXPECT_EQ(page_entries(), run(25, 40));
    EXPECT_EQ(current_row(), 15);
    entry_page(false);
    EXPECT_EQ(page_entries(), run(10, 25));
    EXPECT_EQ(current_row(), 15);
    entry_page(false);
    EXPECT_EQ(page_entries(), run(1, 16));
    EXPECT_EQ(current_row(), 0);
    EXPECT_TRUE(messages().empty()) << messages().front();
    // The file position follows: the next step reads entry 2.
    ASSERT_EQ(tbl_next(entry_state().tc, &entry_state().head, &entry_state().cur, 1, ROW_RECORD), 0);
    EXPECT_EQ(entry_state().rec.entrynum, 2);
}

TEST_F(EntryScreen, PagingAShortDictionaryMovesToItsEnds) {
    make_numbered(12);
    start();
    keys({Down, PgDn, Esc});
    pass();
    EXPECT_EQ(page_entries(), run(1, 12));
    EXPECT_EQ(current_row(), 11);
    entry_page(false);
    EXPECT_EQ(current_row(), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(EntryScreen, AClickOnARowMakesItCurrent) {
    make_numbered(20);
    start();
    ASSERT_TRUE(mouse_state().present);
    // Pressed and let go on screen row 10 (page row 4), in the page.
    plat::mem_mouse(40, 10, 1);
    plat::mem_mouse(40, 10, 0);
    key(Esc);
    pass();
    EXPECT_EQ(current_row(), 4);
    EXPECT_EQ(entry_state().rec.entrynum, 5);
    // Back up to row 1, and a click off the page changes nothing.
    plat::mem_mouse(30, 7, 1);
    plat::mem_mouse(30, 7, 0);
    plat::mem_mouse(75, 12, 1);
    plat::mem_mouse(75, 12, 0);
    key(Esc);
    pass();
    EXPECT_EQ(current_row(), 1);
    EXPECT_EQ(entry_state().rec.entrynum, 2);
}

TEST_F(EntryScreen, TheOrderLineNamesTheKeyAndAChangeRereadsThePage) {
    const struct {
        int index, match;
        const char* text;
    } cases[] = {{1, MATCH_NONE, "by Entry #, partial"}, {2, MATCH_KEY, "by Database, exact"},
                 {3, MATCH_NONE, "by Fieldname, partial"}};
    for (const auto& c : cases) EXPECT_EQ(key_order_text(c.index, c.match), c.text);

    make_dict({{"ZEBRA", "A1", 'C', 5, 0}, {"APPLE", "B1", 'N', 4, 1}, {"MANGO", "C1", 'D', 8, 0},
               {"APPLE", "D1", 'C', 2, 0}});
    start();
    EXPECT_EQ(trimmed(4, 42, 25), "by Entry #, partial");
    // Keys: Database, partial; the current entry (3, MANGO) stays current
    // and the page shows the database order around it at once.
    keys({Down, Down, F10, Down, Enter, Enter, Esc});
    pass();
    EXPECT_EQ(trimmed(4, 42, 25), "by Database, partial");
    EXPECT_EQ(shown_db(0), "APPLE");
    EXPECT_EQ(shown_db(1), "APPLE");
    EXPECT_EQ(shown_db(2), "MANGO");
    EXPECT_EQ(shown_db(3), "ZEBRA");
    EXPECT_EQ(current_row(), 2);
    EXPECT_EQ(entry_state().rec.entrynum, 3);
    // Exact match, in the next pass (which starts on the first page): said
    // in the line, and the page holds the entries of that database only.
    keys({F10, Enter, Down, Enter, Esc});
    pass();
    EXPECT_EQ(trimmed(4, 42, 25), "by Database, exact");
    EXPECT_EQ(entry_state().rec.entrynum, 2);
    EXPECT_EQ(shown_db(1), "APPLE");
    EXPECT_EQ(shown_entry(2), 0);
}

TEST_F(EntryScreen, AnAddFromTheFirstPageShowsThePageInKeyOrder) {
    // 22 entries, the first page: after the add of entry 23 the page ends
    // with it, 8 to 22 above, and Up goes to 22 without a word.
    make_numbered(22);
    start();
    key(F2);
    add_row("NEWTAB", "AMOUNT");
    keys({Esc, Up, Esc});
    pass();
    EXPECT_EQ(messages(), std::vector<std::string>{"Add : Confirm ?"});
    EXPECT_EQ(page_entries(), run(8, 23));
    EXPECT_EQ(current_row(), 14);
    EXPECT_EQ(entry_state().rec.entrynum, 22);
    EXPECT_EQ(trimmed(23, 15, 12), "23 entries");
}

TEST_F(EntryScreen, TheCountLineFollowsAddsAndDeletes) {
    make_numbered(30);
    start();
    // Two adds in a row: the line counts each one as it is saved.
    key(F2);
    for (const char* field : {"ONE", "TWO"}) add_row("NEW", field);
    keys({Esc, Esc});
    pass();
    EXPECT_EQ(trimmed(23, 15, 12), "32 entries");
    // A delete (after the pack that small dictionaries get): one fewer.
    keys({Home, F4});
    type("y");
    key(Esc);
    pass();
    EXPECT_EQ(trimmed(23, 15, 12), "31 entries");
    close_dictionary();
    EXPECT_EQ(live().size(), 31u);
}

}  // namespace
