// Adding, changing and deleting entries on the entry screen, with the
// field rules and refusals of its form.
#include "entry_fixture.h"

namespace {

using Entry = Scratch::Entry;

std::vector<EntryScreen::Row> five() {
    return {{"CUST", "CUSTNO", 'N', 5, 0}, {"CUST", "NAME", 'C', 25, 0}, {"CUST", "SINCE", 'D', 8, 0},
            {"ORDERS", "ORDNO", 'N', 6, 0}, {"ORDERS", "NOTE", 'M', 10, 0}};
}

bool shown(const std::string& text) {
    for (const std::string& m : EntryScreen::messages())
        if (m == text) return true;
    return false;
}

TEST_F(EntryScreen, AddTakesTheNextEntryNumberAndKeepsTheOthers) {
    make_dict(five());
    start();
    key(F2);
    type("NEWTAB");
    key(Enter);
    type("AMOUNT");
    key(Enter);
    type("N");            // the type chooser's hot letter
    retype("9");
    key(Enter);
    retype("2", 2);
    key(Enter);           // Entry # takes the number, the add is confirmed
    type("y");
    key(Esc);             // the next blank row: no further record
    key(Esc);
    pass();
    EXPECT_EQ(messages(), std::vector<std::string>{"Add : Confirm ?"});
    close_dictionary();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[5], (Entry{6, "NEWTAB", "AMOUNT", "N", 9, 2}));
    const std::vector<Row> rows = five();
    for (size_t i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(e[i], (Entry{long(i + 1), r.dbf, r.field, std::string(1, r.type), r.width, r.decimals}));
    }
}

TEST_F(EntryScreen, ANewRowOffersTheDatabaseOfTheRowAbove) {
    // Two fields of ORDERS after the page's last row (ORDERS NOTE): Enter
    // takes the Database offered; the second row offers it again. A third
    // row: a letter typed replaces the offer rather than overtyping it.
    make_dict(five());
    start();
    key(F2);
    for (const char* field : {"TOTAL", "PAID"}) add_row(nullptr, field);
    add_row("NEW", "ID");
    keys({Esc, Esc});
    pass();
    close_dictionary();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[5].dbfname, "ORDERS");
    EXPECT_EQ(e[5].fieldname, "TOTAL");
    EXPECT_EQ(e[6].dbfname, "ORDERS");
    EXPECT_EQ(e[6].fieldname, "PAID");
    EXPECT_EQ(e[7].dbfname, "NEW");
    EXPECT_EQ(e[7].fieldname, "ID");
}

// The type letter sets the width and decimals it implies; C keeps the
// width typed and has no decimals.
struct TypeCase {
    char letter;
    const char* width;      // typed over the default 10
    long want_width, want_decimals;
};

class TypeRule : public EntryScreen, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeRule, WidthAndDecimalsFollowTheType) {
    const TypeCase c = GetParam();
    make_dict(five());
    start();
    key(F2);
    type("T");
    key(Enter);
    type("F");
    key(Enter);
    type(std::string(1, c.letter));
    retype(c.width);
    key(Enter);
    retype("3", 2);
    key(Enter);
    key(Enter);
    type("y");
    keys({Esc, Esc});
    pass();
    close_dictionary();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[5], (Entry{6, "T", "F", std::string(1, c.letter), c.want_width, c.want_decimals}));
}

INSTANTIATE_TEST_SUITE_P(Types, TypeRule,
                         ::testing::Values(TypeCase{'D', "4", 8, 0}, TypeCase{'L', "4", 1, 0},
                                           TypeCase{'M', "4", 10, 0}, TypeCase{'C', "40", 40, 0},
                                           TypeCase{'N', "12", 12, 3}, TypeCase{'F', "12", 12, 3}));

TEST_F(EntryScreen, NumericWidthAndDecimalsOutOfRangeAreRefused) {
    make_dict(five());
    start();
    key(F2);
    type("T");
    key(Enter);
    type("F");
    key(Enter);
    type("N");
    retype("20");
    key(Enter);           // refused: the user stays in Width
    key(Enter);           // acknowledges the message
    retype("19");
    key(Enter);
    retype("25", 2);
    key(Enter);
    key(Enter);
    retype("4", 2);
    key(Enter);
    key(Enter);
    type("y");
    keys({Esc, Esc});
    pass();
    // Decimals leave room for a digit and the point, 15 at most.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Valid Responses are 0 thru 19", "Valid Responses are 0 thru 15",
                                                    "Add : Confirm ?"}));
    close_dictionary();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[5], (Entry{6, "T", "F", "N", 19, 4}));
}

TEST_F(EntryScreen, EmptyDatabaseMayBeLeftWithUpButNotWithEnter) {
    make_dict(five());
    start();
    key(F2);
    type(" ");           // a blank over the Database offered from the row above
    key(Enter);           // refused
    key(Enter);
    key(Up);              // allowed: wraps through Entry # to Dec.
    key(Esc);             // the add is abandoned
    key(Esc);
    pass();
    EXPECT_EQ(messages(), std::vector<std::string>{"Data Invalid - Please Re-Enter"});
    close_dictionary();
    EXPECT_EQ(live().size(), 5u);
}

TEST_F(EntryScreen, SavingByF2BeforeEveryFieldWasVisitedStillGivesAWholeEntry) {
    make_dict(five());
    start();
    key(F2);
    type(" ");           // the Database offered from the row above is blanked
    key(F2);              // nothing typed: the database is asked for
    key(Enter);
    type("QUICK");
    key(Enter);
    type("ID");
    key(F2);              // saved from Fieldname: the type is asked for
    key(Enter);
    type("L");
    key(F2);
    type("y");
    keys({Esc, Esc});
    pass();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Data Invalid - Please Re-Enter", "Data Invalid - Please Re-Enter",
                                                    "Add : Confirm ?"}));
    close_dictionary();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[5], (Entry{6, "QUICK", "ID", "L", 1, 0}));
}

TEST_F(EntryScreen, ChangeRewritesOneFieldAndLeavesTheRestOfTheRecord) {
    make_dict(five());
    start();
    key(Down);
    key(F3);
    key(Enter);           // Database kept
    for (int i = 0; i < 10; ++i) key(Del);
    type("FULLNAME");
    key(F3);
    type("y");
    key(Esc);
    pass();
    EXPECT_EQ(messages(), std::vector<std::string>{"Update : Save Changes ?"});
    EXPECT_EQ(shown_field(1), "FULLNAME");
    close_dictionary();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[1], (Entry{2, "CUST", "FULLNAME", "C", 25, 0}));
    EXPECT_EQ(e[0], (Entry{1, "CUST", "CUSTNO", "N", 5, 0}));
}

TEST_F(EntryScreen, TabFromDatabaseWrapsPastEntryNumberToDecimals) {
    make_dict(five());
    start();
    key(F3);
    key(Tab);
    retype("3", 2);
    key(F3);
    type("y");
    key(Esc);
    pass();
    close_dictionary();
    EXPECT_EQ(live()[0], (Entry{1, "CUST", "CUSTNO", "N", 5, 3}));
}

TEST_F(EntryScreen, ChangeAbandonedWithEscWritesNothing) {
    make_dict(five());
    start();
    key(F3);
    for (int i = 0; i < 13; ++i) key(Del);
    type("OTHER");
    key(Enter);
    key(Esc);
    type("y");            // abandon the changes
    key(Esc);
    pass();
    close_dictionary();
    EXPECT_EQ(live()[0], (Entry{1, "CUST", "CUSTNO", "N", 5, 0}));
}

TEST_F(EntryScreen, DeleteIsRefusedInADictionaryOfTenOrFewer) {
    make_dict(five());
    start();
    keys({F4, Enter});
    pass();   // the pack before it ends the pass for a rebuild
    EXPECT_EQ(messages(), std::vector<std::string>{"You may not DELETE the last entries.  Use Zap.  Press a key."});
    EXPECT_EQ(entry_state().run, 2);
    close_dictionary();
    EXPECT_EQ(live().size(), 5u);
}

TEST_F(EntryScreen, DeleteInASmallDictionaryPacksAndEndsThePassForARebuild) {
    make_numbered(14);
    start();
    key(F4);
    type("y");
    pass();               // no Esc: the small-dictionary rule ends the pass
    EXPECT_EQ(messages(), std::vector<std::string>{"Delete : Are you sure ?"});
    EXPECT_EQ(entry_state().run, 2);
    EXPECT_EQ(koral_state().pending_rebuild, REBUILD_SILENT + 1);
    close_dictionary();
    // Marked deleted; the next delete packs it away.
    EXPECT_EQ(entries().size(), 14u);
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 13u);
    EXPECT_EQ(e[0].entrynum, 2);
}

TEST_F(EntryScreen, DeletesBelowFiftyPackAndAdviseZapAfterFour) {
    make_numbered(30);
    start();
    for (int i = 0; i < 5; ++i) {
        key(F4);
        type("y");
    }
    key(Enter);           // the advice
    key(Esc);
    pass();
    EXPECT_EQ(std::count(messages().begin(), messages().end(), "Delete : Are you sure ?"), 5);
    EXPECT_TRUE(shown("Please, Zap the last few entries instead of Deleting them."));
    EXPECT_EQ(entry_state().deletes, 2);
    // Esc ends the program's loop even though a delete asked for a rebuild.
    EXPECT_EQ(entry_state().run, 0);
    close_dictionary();
    // Every delete but the last was packed away by the one after it.
    kit_use("DBFDATA");
    EXPECT_EQ(kit_reccount(), 26);
    kit_close_all();
    const std::vector<Entry> e = live();
    ASSERT_EQ(e.size(), 25u);
    EXPECT_EQ(e[0].entrynum, 6);
}

}  // namespace
