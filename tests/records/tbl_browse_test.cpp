// Browsing a real DBFDATA table through a TableCtx: the first and last page,
// steps with scrolling, select, seek, the index choice, detail tables and
// the permission check.
#include "tbl_fixture.h"

namespace {

using test::DictRec;
using test::shown;
using test::hooks;
using Strings = std::vector<std::string>;

// Drives the page commands of a TableCtx over a real table and checks the result from several
// sides: the nodes of the page list, the record buffer, the current row and the text drawn on the
// screen. A test usually fills the table, calls top() to load a page and then moves from there.
// Replies to messages are queued with ok() before the command that needs them, and hooks() stands
// in for the key form and the index choice by changing buf or index. Many tests end with one more
// next() or prev(), because only a further read shows that the file-set position agrees with the
// current node.
class Browse : public test::TableTest {};

TEST_F(Browse, EmptyTableTopAndEndFailNextAndPrevDoNothing) {
    ok();   // "Key value ... not found" of the first-record read
    EXPECT_EQ(top(), DB_NOT_FOUND);
    ok();   // "No more records" of the last-record read
    EXPECT_EQ(end(), DB_NO_MORE);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(cur, nullptr);
    // Forget the drawing done by top() and end(), so that the check below sees what next() and
    // prev() draw on a page without nodes.
    hooks().shows.clear();
    EXPECT_EQ(next(), 0);
    EXPECT_EQ(prev(), 0);
    EXPECT_TRUE(hooks().shows.empty());
    EXPECT_EQ(head, nullptr);
    // The two messages above used up the queued replies but came from the file set, and shown()
    // does not list those.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(screen_row(0), "");
}

TEST_F(Browse, WithMessagesOffNothingIsShown) {
    t.messages = false;
    EXPECT_EQ(top(), DB_NOT_FOUND);
    EXPECT_EQ(end(), DB_NO_MORE);
    fill_table(3);
    ASSERT_EQ(top(), 0);
    EXPECT_EQ(prev(), DB_NO_PRIOR);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Browse, TopReadsTheFirstPageAndDrawsIt) {
    fill_table(20);
    ASSERT_EQ(top(), 0);
    Page p = page();
    // A page is 16 rows here, so 20 records leave four unread. The database name follows the entry
    // number by tens, which is why row 15 with entry 16 shows T01.
    EXPECT_EQ(p.entries, range(1, 16));
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    EXPECT_EQ(screen_row(0), row_text(true, 1, "T00", "F1"));
    EXPECT_EQ(screen_row(15), row_text(false, 16, "T01", "F16"));
    EXPECT_EQ(screen_row(16), "");
}

TEST_F(Browse, NextOnTheLastAndPrevOnTheFirstKeepPageAndRow) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    ok();
    EXPECT_EQ(prev(), DB_NO_PRIOR);
    EXPECT_EQ(shown(), Strings{});   // the file set's own message, not ours
    EXPECT_EQ(page().entries, range(1, 5));
    EXPECT_EQ(page().cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    // Four steps from entry 1 reach entry 5 on row 4, the last record, so the next() after them
    // has nothing left to read.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(next(), 0);
    EXPECT_EQ(row, 4);
    ok();
    EXPECT_EQ(next(), DB_NO_MORE);
    EXPECT_EQ(page().entries, range(1, 5));
    EXPECT_EQ(page().cur, 4);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(buf.entrynum, 5);
    EXPECT_EQ(screen_row(4), row_text(true, 5, "T00", "F5"));
    EXPECT_EQ(screen_row(3), row_text(false, 4, "T00", "F4"));
    // The position is still on the last record: stepping back reads the 4th.
    ASSERT_EQ(prev(), 0);
    EXPECT_EQ(buf.entrynum, 4);
}

TEST_F(Browse, ScrollingDownFromTheBottomRowAndUpFromTheTopRow) {
    fill_table(20);
    ASSERT_EQ(top(), 0);
    // Fifteen steps move from row 0 to row 15 inside the loaded page, without scrolling. The
    // sixteenth step has no row left, so it drops the top node and appends entry 17.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(next(), 0);
    EXPECT_EQ(row, 15);
    EXPECT_EQ(screen_row(15), row_text(true, 16, "T01", "F16"));

    ASSERT_EQ(next(), 0);
    Page p = page();
    EXPECT_EQ(p.entries, range(2, 17));   // the node of entry 1 is gone
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 15);
    EXPECT_EQ(row, 15);
    EXPECT_EQ(buf.entrynum, 17);
    EXPECT_EQ(screen_row(0), row_text(false, 2, "T00", "F2"));
    EXPECT_EQ(screen_row(14), row_text(false, 16, "T01", "F16"));
    EXPECT_EQ(screen_row(15), row_text(true, 17, "T01", "F17"));

    // Going back is the mirror case: 15 steps climb from entry 17 on row 15 to entry 2 on row 0,
    // and one more scrolls the page down.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(prev(), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 2);
    ASSERT_EQ(prev(), 0);
    p = page();
    EXPECT_EQ(p.entries, range(1, 16));   // the node of entry 17 is gone
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    EXPECT_EQ(screen_row(0), row_text(true, 1, "T00", "F1"));
    EXPECT_EQ(screen_row(15), row_text(false, 16, "T01", "F16"));
    EXPECT_TRUE(shown().empty());
}

TEST_F(Browse, EndShowsTheLastPageWithTheLastRecordCurrent) {
    fill_table(20);
    ASSERT_EQ(end(), 0);
    Page p = page();
    // The page is filled backwards from the last record: 20 - 16 + 1 = 5 is its first entry.
    EXPECT_EQ(p.entries, range(5, 20));
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 15);
    EXPECT_EQ(row, 15);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(buf.entrynum, 20);
    EXPECT_EQ(screen_row(15), row_text(true, 20, "T02", "F20"));
    ok();
    EXPECT_EQ(next(), DB_NO_MORE);
    ASSERT_EQ(prev(), 0);
    EXPECT_EQ(buf.entrynum, 19);
}

TEST_F(Browse, EndOfAShortTable) {
    fill_table(3);
    ASSERT_EQ(end(), 0);
    // With fewer records than rows the page starts at entry 1, and the current row is the last one
    // filled, row 2, not the bottom of the screen.
    EXPECT_EQ(page().entries, range(1, 3));
    EXPECT_EQ(page().cur, 2);
    EXPECT_EQ(row, 2);
    ASSERT_EQ(prev(), 0);
    EXPECT_EQ(buf.entrynum, 2);
    EXPECT_EQ(row, 1);
}

TEST_F(Browse, SelectCancelledWithEscLeavesEverythingAsItWas) {
    fill_table(20);
    ASSERT_EQ(top(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(next(), 0);
    // The hook spoils both copies of the current record: buf directly, and the node through
    // tbl_row, which copies buf into the node of the current row. After Esc, select() has to
    // restore buf, the node and the drawn line of entry 4.
    hooks().key_entry = [this](int ix) {
        EXPECT_EQ(ix, 1);
        EXPECT_EQ(tbl_last_key(), Enter);
        buf = test::dict_rec(999, "TYPED", "KEY", 'C', 1, 0);
        tbl_row(t, &head, &cur, row);   // the key form redraws the current row
        tbl_set_last_key(Esc);
    };
    EXPECT_EQ(select(), 0);
    Page p = page();
    EXPECT_EQ(p.entries, range(1, 16));
    EXPECT_EQ(p.cur, 3);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(buf.entrynum, 4);
    EXPECT_EQ(screen_row(3), row_text(true, 4, "T00", "F4"));
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 5);
}

TEST_F(Browse, SelectOfAMissingKeyBringsTheOldPageBack) {
    fill_table(20);
    ASSERT_EQ(top(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(next(), 0);
    // Unlike Esc, this key is really looked up, and the failed read disturbs the file-set
    // position. So select() must restore the position as well as the page, and still returns 0.
    hooks().key_entry = [this](int) {
        buf = test::dict_rec(999, "", "", 0, 0, 0);
        tbl_row(t, &head, &cur, row);
    };
    ok();   // "Key value ... not found"
    EXPECT_EQ(select(), 0);
    Page p = page();
    EXPECT_EQ(p.entries, range(1, 16));
    EXPECT_EQ(p.cur, 3);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(buf.entrynum, 4);
    EXPECT_EQ(screen_row(3), row_text(true, 4, "T00", "F4"));
    EXPECT_EQ(screen_row(0), row_text(false, 1, "T00", "F1"));
    // The position is back on the current record.
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 5);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Browse, SelectReadsThePageFromTheKeyTyped) {
    fill_table(20);
    ASSERT_EQ(top(), 0);
    hooks().key_entry = [this](int) { buf = test::dict_rec(10, "", "", 0, 0, 0); };
    ASSERT_EQ(select(), 0);
    // The page starts at the typed key and is not filled up from the records before it: entries 10
    // to 20 take 11 rows, and row 11 stays blank.
    EXPECT_EQ(page().entries, range(10, 20));
    EXPECT_EQ(page().cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(screen_row(0), row_text(true, 10, "T01", "F10"));
    EXPECT_EQ(screen_row(11), "");
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 11);

    // By the database name (index 2): the first record of "T01".
    index = 2;
    // Under index 2 the database name is the key and the entry number stays 0. T01 begins at entry
    // 10, so the page again holds 11 records.
    hooks().key_entry = [this](int ix) {
        EXPECT_EQ(ix, 2);
        buf = test::dict_rec(0, "T01", "", 0, 0, 0);
    };
    ASSERT_EQ(select(), 0);
    EXPECT_EQ(buf.entrynum, 10);
    EXPECT_EQ(page().entries.size(), 11u);
}

TEST_F(Browse, SelectOnAnEmptyPageReturnsTheFailure) {
    // With no earlier page to go back to, the error of the read reaches the caller instead of the
    // 0 given above.
    hooks().key_entry = [this](int) { buf = test::dict_rec(5, "", "", 0, 0, 0); };
    t.messages = false;
    EXPECT_EQ(select(), DB_NOT_FOUND);
    EXPECT_EQ(head, nullptr);
}

TEST_F(Browse, SeekReadsFromTheKeyInThePageHead) {
    fill_table(20);
    ASSERT_EQ(top(), 0);
    // The start key is written into the head node and not into buf, since tbl_seek takes it from
    // there.
    DictRec from = test::dict_rec(7, "", "", 0, 0, 0);
    std::memcpy(head->rec(), &from, sizeof from);
    ASSERT_EQ(tbl_seek(t, &head, &cur, 1, -2), 0);
    EXPECT_EQ(page().entries, range(7, 20));
    EXPECT_EQ(cur, head);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 7);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 8);
}

TEST_F(Browse, KeysCancelledFallsBackToIndexOne) {
    index = 3;
    match = 1;
    // A cancelled choice leaves -1 in index, which is no usable index, so keys() falls back to 1
    // and also clears match.
    hooks().key_choice = [this] { index = -1; };
    EXPECT_EQ(keys(), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(match, 0);

    hooks().key_choice = [this] { index = 2; };
    direction = 0;
    EXPECT_EQ(keys(), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(t.last_cmd, CMD_NEXT);
    EXPECT_EQ(direction, 1);
    // The file set counts its keys from zero: index 2 of the table becomes cur_key 1.
    EXPECT_EQ(db_slot(db).cur_key, 1);
    EXPECT_EQ(db_slot(db).lock_retries, 50);
}

TEST_F(Browse, KeysThenTopBrowsesByTheNewIndex) {
    fill_table(3);
    // Entry 3 gets the smallest database name.
    DictRec r = test::dict_rec(3, "A", "X", 'C', 1, 0);
    set_access(db, 1, 0, 0);
    // The lookup goes through a copy, so the new values in r are still intact for the update. It
    // has to come first, because upd_rec writes the record the file set is positioned on.
    DictRec found = r;
    ASSERT_EQ(find_rec(db, &found), 0);
    ASSERT_EQ(upd_rec(db, &r), 0);
    hooks().key_choice = [this] { index = 2; };
    ASSERT_EQ(keys(), 0);
    ASSERT_EQ(top(), 0);
    // "A" sorts before "T00", so entry 3 leads; entries 1 and 2 share a name and follow in entry
    // order.
    EXPECT_EQ(page().entries, (std::vector<int>{3, 1, 2}));
}

TEST_F(Browse, AOneRowPageReadsTheTableRecordByRecord) {
    // As the report reads: one row, every record drawn once, one node held.
    fill_table(30);
    t.rows = 1;
    // The last next() runs into the end of the table. With messages off, no reply has to be queued
    // for it.
    t.messages = false;
    ASSERT_EQ(top(), 0);
    std::vector<int> seen{buf.entrynum};
    int r;
    while ((r = next()) == 0) {
        seen.push_back(buf.entrynum);
        ASSERT_EQ(page().entries, std::vector<int>{buf.entrynum});
        ASSERT_EQ(row, 0);
    }
    EXPECT_EQ(r, DB_NO_MORE);
    EXPECT_EQ(seen, range(1, 30));
    EXPECT_EQ(screen_row(0), row_text(true, 30, "T03", "F30"));
}

TEST_F(Browse, ADetailTableHoldsAtMostTheDetailLimit) {
    t.table_no = 2;
    t.rows = 5;
    fill_table(60);
    ASSERT_EQ(top(), 0);
    EXPECT_EQ(shown(), Strings{"Read First 50 Matching Records from Table 2"});
    // A detail page is bounded by detail_limit and not by the screen: 50 of the 60 records are
    // held although t.rows is 5.
    EXPECT_EQ(page().entries, range(1, 50));
    EXPECT_EQ(cur, head);
    // The position is on the page's first record.
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 2);
}

TEST_F(Browse, ADetailTableWithExactlyTheLimitShowsNoNotice) {
    t.table_no = 2;
    t.rows = 5;
    t.detail_limit = 10;
    fill_table(10);
    ASSERT_EQ(top(), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(page().entries, range(1, 10));
    // One record more, 11 against a limit of 10, brings the notice. It depends on a record being
    // left over, not on the page being full.
    fill_table(1, 11);
    ASSERT_EQ(top(), 0);
    EXPECT_EQ(shown(), Strings{"Read First 10 Matching Records from Table 2"});
}

TEST_F(Browse, WithoutReadPermission) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    t.perms = 0x07FF & ~TBL_PERM_READ;
    const std::function<int()> commands[] = {[&] { return top(); }, [&] { return end(); },
                                             [&] { return next(); }, [&] { return prev(); },
                                             [&] { return select(); }};
    // The permission is tested before anything else: prev() on the first record would otherwise
    // give DB_NO_PRIOR. The loaded page stays as it is.
    for (const auto& command : commands) {
        ok();
        EXPECT_EQ(command(), TBL_NO_PERMISSION);
    }
    EXPECT_EQ(shown(), Strings(5, "No Read Permissions"));
    EXPECT_EQ(page().entries, range(1, 3));
    EXPECT_EQ(keys(), 0);   // needs no permission
}

TEST_F(Browse, RowGivesTheNodeOfAPageRow) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    buf.entrynum = 77;   // an edit in progress
    // Asking for the current row first stores buf in its node, so the unsaved 77 is found there.
    RowNode* n = tbl_row(t, &head, &cur, 1);
    ASSERT_EQ(n, cur);
    DictRec r;
    std::memcpy(&r, n->rec(), sizeof r);
    EXPECT_EQ(r.entrynum, 77);
    n = tbl_row(t, &head, &cur, 2);
    // A blank node is handed out with its record cleared, while a row past the end of the page
    // gives a null pointer.
    n->state = NODE_BLANK;
    EXPECT_EQ(tbl_row(t, &head, &cur, 2), n);
    std::memcpy(&r, n->rec(), sizeof r);
    EXPECT_EQ(r.entrynum, 0);
    EXPECT_EQ(r.dbfname[0], 0);
    EXPECT_EQ(tbl_row(t, &head, &cur, 3), nullptr);
    n->state = NODE_STORED;
}

TEST_F(Browse, FreeEmptiesThePage) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    tbl_free(t, &head, &cur);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(cur, nullptr);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(screen_row(0), "");
    EXPECT_EQ(screen_row(1), "");
}

}  // namespace

// The page read around one record: found among the records of an equal key,
// on the row asked for, and near the ends of the table filled from the
// other side; the file-set position on it afterwards.
TEST_F(Browse, APageAroundARecordFindsItAmongEqualKeys) {
    fill_table(45);   // databases T00 (1-9), T01 (10-19) ... T04 (40-45)
    index = 2;        // by database: equal keys in entry order
    ASSERT_EQ(top(), 0);
    // Each case gives the entry and the row asked for, then the row and first entry expected.
    // Entry 25 on row 5 starts the page at 20. Entry 3 has just two records before it, so it lands
    // on row 2. For 44 and 45 the last full page starts at 45 - 16 + 1 = 30, giving rows 14 and
    // 15.
    const struct {
        int entry, row;
        int want_row, want_first;
    } cases[] = {
        {25, 5, 5, 20},    // in the middle of T02's run
        {3, 10, 2, 1},     // near the start: fewer rows above
        {44, 3, 14, 30},   // near the end: the page fills from above
        {45, 0, 15, 30},
    };
    for (const auto& c : cases) {
        char dbf[16], field[16];
        std::snprintf(dbf, sizeof dbf, "T%02d", c.entry / 10);
        std::snprintf(field, sizeof field, "F%d", c.entry);
        // The whole record is given, not just the database name, because up to ten records share
        // that name and the entry number tells them apart.
        buf = test::dict_rec(c.entry, dbf, field, 'C', 10, 0);
        ASSERT_EQ(tbl_page_at(t, &head, &cur, c.row, ROW_RECORD), 0) << c.entry;
        const Page p = page();
        ASSERT_EQ(p.entries.size(), 16u) << c.entry;
        EXPECT_EQ(p.entries.front(), c.want_first) << c.entry;
        EXPECT_EQ(p.cur, c.want_row) << c.entry;
        EXPECT_EQ(row, c.want_row) << c.entry;
        EXPECT_EQ(buf.entrynum, c.entry);
        // The next step reads the record after it in key order.
        if (c.entry < 45) {
            ASSERT_EQ(next(), 0);
            EXPECT_EQ(buf.entrynum, c.entry + 1);
        }
    }
    EXPECT_TRUE(shown().empty());
}
