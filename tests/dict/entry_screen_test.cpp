// The entry screen on the in-memory screen: its layout, browsing, and the
// end of a pass.
#include "entry_fixture.h"

#include "dict/entry_count.h"
#include "dict/entry_layout.h"

#include <filesystem>

namespace {

const uint8_t kBand = colour_table[12];

TEST_F(EntryScreen, FirstOpenCreatesTheDictionaryAndShowsTheEmptyScreen) {
    start(true);
    for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"})
        EXPECT_TRUE(file_exists(f)) << f;

    // The header band with "Other" and the clock, the frame and headings.
    EXPECT_EQ(text(1, 63, 5), "Other");
    EXPECT_EQ(attr(1, 1), kBand);
    EXPECT_EQ(attr(1, 80), kBand);
    EXPECT_EQ(text(4, 22, 13), "no  selection");
    EXPECT_EQ(attr(4, 22), colour_table[1]);
    EXPECT_EQ(text(5, 12, 9), " Entry # ");
    EXPECT_EQ(text(5, 21, 10), " Database ");
    EXPECT_EQ(text(5, 37, 11), " Fieldname ");
    EXPECT_EQ(text(5, 50, 4), "Type");
    EXPECT_EQ(text(5, 55, 7), " Width ");
    EXPECT_EQ(attr(5, 55), kBand);
    // Box characters in code page 437: corners, lines, tees.
    EXPECT_EQ(ch(5, 11), 0xD5);
    EXPECT_EQ(ch(5, 67), 0xB8);
    EXPECT_EQ(ch(5, 35), 0xCD);
    EXPECT_EQ(ch(22, 11), 0xD4);
    EXPECT_EQ(ch(22, 67), 0xBE);
    for (int col : {20, 36, 49, 54, 61}) EXPECT_EQ(ch(22, col), 0xCF) << col;
    for (int col : {11, 20, 36, 49, 54, 61, 67}) {
        EXPECT_EQ(ch(6, col), 0xB3) << col;
        EXPECT_EQ(ch(21, col), 0xB3) << col;
        EXPECT_EQ(attr(21, col), colour_table[5]) << col;
    }
    // The empty page: "_" in every cell of every field column.
    for (int row = 6; row <= 21; ++row) {
        EXPECT_EQ(text(row, 13, 6), "______") << row;
        EXPECT_EQ(text(row, 22, 13), "_____________") << row;
        EXPECT_EQ(text(row, 38, 10), "__________") << row;
        EXPECT_EQ(text(row, 51, 1), "_") << row;
        EXPECT_EQ(text(row, 56, 3), "___") << row;
        EXPECT_EQ(text(row, 64, 2), "__") << row;
    }
    EXPECT_EQ(text(23, 15, 13), "No entries   ");
    // The pass puts up its key bar and action bar; Esc ends it.
    key(Esc);
    pass();
    EXPECT_EQ(entry_state().run, 0);
    EXPECT_EQ(text(24, 2, 7), "F1 Help");
    EXPECT_EQ(text(1, 75, 1), ":");
}

TEST_F(EntryScreen, LaterPassOfAnEmptyDictionarySaysEmptySystem) {
    start(false);
    key(Esc);
    pass();
    EXPECT_EQ(text(4, 22, 13), "empty system ");
}

TEST_F(EntryScreen, OnlyEscF1F2AndTheMouseActOnAnEmptyDictionary) {
    start();
    // Down, Home, F3, F4, F5 and F10 come back to the action bar unheard.
    keys({Down, Home, F3, F4, F5, F10, Esc});
    pass();
    EXPECT_EQ(entry_state().run, 0);
    close_dictionary();
    EXPECT_TRUE(entries().empty());
}

TEST_F(EntryScreen, PagesThroughTheDictionaryInEntryOrder) {
    make_numbered(40);
    start();
    // The pass opens on the first page, its first row current.
    keys({Esc});
    pass();
    for (int i = 0; i < ENTRY_ROWS; ++i) EXPECT_EQ(shown_entry(i), i + 1) << i;
    EXPECT_EQ(current_row(), 0);
    EXPECT_EQ(text(23, 15, 13), "40 entries   ");
    EXPECT_EQ(text(4, 22, 13), "T00          ");
    EXPECT_EQ(attr(4, 22), kBand);

    // Down past the last row scrolls by one row.
    std::vector<KeyCode> downs(16, Down);
    for (KeyCode k : downs) key(k);
    key(Esc);
    pass();
    EXPECT_EQ(shown_entry(0), 2);
    EXPECT_EQ(shown_entry(15), 17);
    EXPECT_EQ(current_row(), 15);

    // End: the last page with the last record current; Home: back to 1.
    keys({End, Esc});
    pass();
    EXPECT_EQ(shown_entry(15), 40);
    EXPECT_EQ(current_row(), 15);
    EXPECT_EQ(text(4, 22, 13), "T04          ");
    // Up on the first record: the file set's notice, acknowledged.
    keys({Home, Up, Enter, Esc});
    pass();
    EXPECT_EQ(shown_entry(0), 1);
    EXPECT_EQ(current_row(), 0);
}

TEST_F(EntryScreen, ActionBarByHotLetterArrowsAndEnter) {
    make_numbered(20);
    start();
    // "E" is End; then Right from End selects "Other"... Left twice back to
    // "Next", Enter runs it (Prev from the last row).
    type("E");
    keys({Esc});
    pass();
    EXPECT_EQ(shown_entry(15), 20);
    EXPECT_EQ(current_row(), 15);
    type("T");      // Top
    type("N");      // Next
    type("N");
    keys({Esc});
    pass();
    EXPECT_EQ(shown_entry(0), 1);
    EXPECT_EQ(current_row(), 2);
    // The action last chosen stays selected: Enter runs Next again (the
    // pass opens on the first page).
    keys({Enter, Esc});
    pass();
    EXPECT_EQ(current_row(), 1);
}

TEST_F(EntryScreen, KeysChoosesTheOrderAndSelectFindsByIt) {
    make_dict({{"ZEBRA", "A1", 'C', 5, 0}, {"APPLE", "B1", 'N', 4, 1}, {"MANGO", "C1", 'D', 8, 0},
               {"APPLE", "A2", 'L', 1, 0}});
    start();
    // F10, Down to "Database", Enter; the match type: partial (Enter).
    keys({F10, Down, Enter, Enter, Home, Esc});
    pass();
    EXPECT_EQ(entry_state().index, 2);
    EXPECT_EQ(shown_db(0), "APPLE");
    EXPECT_EQ(shown_db(1), "APPLE");
    EXPECT_EQ(shown_db(2), "MANGO");
    EXPECT_EQ(shown_db(3), "ZEBRA");
    // F5 asks for the Database on the first row: "MA" finds MANGO; then
    // Esc in the search field keeps that page.
    key(F5);
    type("MA");
    key(Enter);
    key(F5);
    type("Z");
    keys({Esc, Esc});
    pass();
    EXPECT_EQ(shown_db(0), "MANGO");
    EXPECT_EQ(shown_db(1), "ZEBRA");
    EXPECT_EQ(current_row(), 0);
}

}  // namespace
