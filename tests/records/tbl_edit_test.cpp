// Editing a real DBFDATA table through a TableCtx: adds with the
// auto-increment key, changes under the lock, deletes, the questions and
// messages of each, permissions and transactions.
#include "tbl_fixture.h"

namespace {

using test::DictRec;
using test::hooks;
using test::shown;
using Strings = std::vector<std::string>;

// Drives add, change and delete through a TableCtx and compares the stored records with the page,
// the buffer and the screen. The edit hook plays the user: it changes buf, calls the save function
// itself, and returns 0 to leave the form or nonzero to be called again. Replies must be queued in
// the order the questions will come, since yes(), no() and ok() are set up before the command
// runs. An add first reserves its key by storing a record, so the tests also check what becomes of
// that record when the add is saved, refused or left. Some tests replace the database type's
// operations to count calls or force a failure.
class Edit : public test::TableTest {
protected:
    // Counts of the database type's operations, by wrapping its table.
    static int& calls(const char* op) {
        // The counters are static and outlive a single test, so count_ops() sets them to zero
        // before use.
        static std::map<std::string, int> m;
        return m[op];
    }
    static DbOps& ops() { return fileset_state().types[1]; }
    static DbOps& real() {
        static DbOps r;
        return r;
    }
    void count_ops() {
        // The real table must be copied before the wrappers go in, because they forward to this
        // copy. Saving a table that is already wrapped would make a wrapper call itself without
        // end. The wrappers capture nothing; they reach the copy and the counters through static
        // functions.
        real() = ops();
        for (const char* op : {"begin", "commit", "rollback", "lock", "update"}) calls(op) = 0;
        ops().begin = [](int d) { ++calls("begin"); return real().begin(d); };
        ops().commit = [](int d) { ++calls("commit"); return real().commit(d); };
        ops().rollback = [](int d) { ++calls("rollback"); return real().rollback(d); };
        ops().lock = [](int d, void* r) { ++calls("lock"); return real().lock(d, r); };
        ops().update = [](int d, void* r) { ++calls("update"); return real().update(d, r); };
    }

    // An edit hook that types a record, reserves its key and saves it the
    // first time, and stops (Esc) the second time.
    void add_one(const char* dbf, const char* field, int* saved = nullptr) {
        // n lives in the hook and counts its calls. A successful save returns nonzero, so add()
        // opens the form for another record, and the second call returns 0 to end it. A refused
        // save returns 0 and ends the add at once.
        hooks().edit = [this, dbf, field, saved, n = 0](int mode) mutable {
            EXPECT_EQ(mode, EDIT_ADD);
            if (n++ > 0) return 0;
            type_record(dbf, field);
            EXPECT_EQ(reserve_key(), 0);
            const int r = t.add_save(t, &head, &cur);
            if (saved) *saved = r;
            return r;
        };
    }
};

TEST_F(Edit, AddOnAnEmptyTableTakesTheKeyOfTheEditText) {
    int saved = -1;
    add_one("CUSTOMER", "NAME", &saved);
    yes();   // "Add : Confirm ?"
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(shown(), Strings{"Add : Confirm ?"});
    auto recs = stored();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(test::text(recs[1].dbfname, 13), "CUSTOMER");
    EXPECT_EQ(test::text(recs[1].fieldname, 10), "NAME");
    Page p = page();
    EXPECT_EQ(p.entries, std::vector<int>{1});
    EXPECT_EQ(p.cur, 0);
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    // The prior copy exists only while a record is being edited, so it must be gone once the add
    // has ended.
    EXPECT_EQ(cur->prior, nullptr);
    EXPECT_EQ(screen_row(0), row_text(true, 1, "CUSTOMER", "NAME"));
    EXPECT_EQ(screen_row(1), "");
    EXPECT_TRUE(trans_state().uncommitted);
    test::expect_indexes_agree();
}

TEST_F(Edit, AddAfterKey41ReservesKey42BeforeTheSave) {
    fill_table(41);
    ASSERT_EQ(top(), 0);
    hooks().edit = [this, n = 0](int) mutable {
        if (n++ > 0) return 0;
        type_record("ORDERS", "DATE");
        EXPECT_EQ(reserve_key(), 0);
        EXPECT_STREQ(entry_text, "42");
        EXPECT_EQ(buf.entrynum, 42);
        // The reservation is in the table while the user types.
        auto recs = stored();
        EXPECT_EQ(recs.size(), 42u);
        EXPECT_EQ(recs.count(42), 1u);
        EXPECT_NE(cur->prior, nullptr);
        return t.add_save(t, &head, &cur);
    };
    yes();
    ASSERT_EQ(add(), 0);
    // The save fills in the reserved record instead of adding a second one, so the count stays at
    // 42.
    auto recs = stored();
    EXPECT_EQ(recs.size(), 42u);
    EXPECT_EQ(test::text(recs[42].dbfname, 13), "ORDERS");
    EXPECT_EQ(test::text(recs[42].fieldname, 10), "DATE");
    // The page is read again around the new record, which stays current on
    // the row it was typed on: the entries before it in key order above it,
    // none left out between.
    Page p = page();
    // The new record is the last in key order, so the 16 rows run from 42 - 16 + 1 = 27 to 42.
    EXPECT_EQ(p.entries, range(27, 42));
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 15);
    EXPECT_EQ(row, 15);
    EXPECT_EQ(buf.entrynum, 42);
    EXPECT_EQ(screen_row(15), row_text(true, 42, "ORDERS", "DATE"));
    EXPECT_EQ(screen_row(0), row_text(false, 27, "T02", "F27"));
    // The next Up steps onto entry 41 without a word.
    ASSERT_EQ(tbl_prev(t, &head, &cur, 1, ROW_RECORD), 0);
    EXPECT_EQ(buf.entrynum, 41);
    EXPECT_EQ(row, 14);
    test::expect_indexes_agree();
}

TEST_F(Edit, SeveralAddsInARowGetFollowingKeys) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    t.confirm = false;
    hooks().edit = [this, n = 0](int) mutable {
        // This test comes before names[n++], so the fourth call ends the adds without reading past
        // the three names.
        if (n == 3) return 0;
        const char* names[] = {"A", "B", "C"};
        // reserve_key() leaves the key it took in entry_text, so the text of the previous add is
        // cleared before the next key is reserved.
        std::strcpy(entry_text, "");
        type_record("NEW", names[n++]);
        EXPECT_EQ(reserve_key(), 0);
        return t.add_save(t, &head, &cur);
    };
    ASSERT_EQ(add(), 0);
    auto recs = stored();
    ASSERT_EQ(recs.size(), 6u);
    EXPECT_EQ(test::text(recs[4].fieldname, 10), "A");
    EXPECT_EQ(test::text(recs[6].fieldname, 10), "C");
    EXPECT_EQ(page().entries, range(1, 6));
    EXPECT_EQ(buf.entrynum, 6);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Edit, LeavingAnAddDeletesItsReservation) {
    fill_table(41);
    ASSERT_EQ(top(), 0);
    // The reservation is already in the table when the form is left without a save. add() must
    // delete it and then restore page, buffer and position to entry 1.
    hooks().edit = [this](int) {
        EXPECT_EQ(reserve_key(), 0);
        EXPECT_EQ(stored().count(42), 1u);
        return 0;   // Esc
    };
    ASSERT_EQ(add(), 0);
    auto recs = stored();
    EXPECT_EQ(recs.size(), 41u);
    EXPECT_EQ(recs.count(42), 0u);
    Page p = page();
    EXPECT_EQ(p.entries, range(1, 16));
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    EXPECT_EQ(screen_row(0), row_text(true, 1, "T00", "F1"));
    EXPECT_TRUE(shown().empty());
    // The position is on the current record again.
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 2);
    test::expect_indexes_agree();
}

TEST_F(Edit, LeavingAnAddOnAnEmptyTableLeavesItEmpty) {
    hooks().edit = [this](int) {
        EXPECT_EQ(reserve_key(), 0);
        return 0;
    };
    ASSERT_EQ(add(), 0);
    EXPECT_TRUE(stored().empty());
    // With no earlier record to return to, the node made for the add has to go too, which leaves
    // both pointers null.
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(cur, nullptr);
    EXPECT_EQ(screen_row(0), "");
}

TEST_F(Edit, AutoKeyTwiceForOneRecordReservesOnce) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    hooks().edit = [this](int) {
        EXPECT_EQ(reserve_key(), 0);
        // The second call finds the key already reserved and keeps 6. A second reservation would
        // make seven records here and could leave one behind on leaving.
        EXPECT_EQ(reserve_key(), 0);
        EXPECT_EQ(buf.entrynum, 6);
        EXPECT_EQ(stored().size(), 6u);
        return 0;
    };
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(stored().size(), 5u);
}

TEST_F(Edit, AReservationChangedByAnotherUserAsksBeforeWritingOverIt) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    // Another user writes into the reserved record 4.
    auto other_user = [this] {
        DictRec r = test::dict_rec(4, "", "", 0, 0, 0);
        set_access(db, 1, 0, 0);
        ASSERT_EQ(find_rec(db, &r), 0);
        std::strcpy(r.fieldname, "OTHER");
        ASSERT_EQ(upd_rec(db, &r), 0);
    };
    int saved = -1;
    hooks().edit = [&, n = 0](int) mutable {
        if (n++ > 0) return 0;
        type_record("MINE", "MINE");
        EXPECT_EQ(reserve_key(), 0);
        other_user();
        type_record("MINE", "MINE");
        saved = t.add_save(t, &head, &cur);
        return saved;
    };
    yes();   // "Add : Confirm ?"
    no();    // "Found Different Record for Update - Write Anyway ?"
    ASSERT_EQ(add(), 0);
    // A No to the second question counts as not saved. The hook passes this 0 on, which ends the
    // add, and the cleanup must then spare record 4 because it no longer matches the reservation.
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(shown(), (Strings{"Add : Confirm ?", "Found Different Record for Update - Write Anyway ?"}));
    // The add is left unsaved, and the other user's record is kept.
    auto recs = stored();
    ASSERT_EQ(recs.count(4), 1u);
    EXPECT_EQ(test::text(recs[4].fieldname, 10), "OTHER");

    // Answered Yes, the record is written over it.
    shown().clear();
    hooks().edit = [&, n = 0](int) mutable {
        if (n++ > 0) return 0;
        type_record("MINE", "MINE");
        EXPECT_EQ(reserve_key(), 0);   // key 5
        DictRec r = test::dict_rec(5, "", "", 0, 0, 0);
        set_access(db, 1, 0, 0);
        EXPECT_EQ(find_rec(db, &r), 0);
        std::strcpy(r.fieldname, "OTHER");
        EXPECT_EQ(upd_rec(db, &r), 0);
        type_record("MINE", "MINE");
        return t.add_save(t, &head, &cur);
    };
    yes();
    yes();
    ASSERT_EQ(add(), 0);
    recs = stored();
    EXPECT_EQ(test::text(recs[5].fieldname, 10), "MINE");
    // Three filled records, the other user's entry 4 and the new entry 5.
    EXPECT_EQ(recs.size(), 5u);
}

TEST_F(Edit, AReservationDeletedByAnotherUserIsAddedAgain) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    t.confirm = false;
    hooks().edit = [this, n = 0](int) mutable {
        if (n++ > 0) return 0;
        type_record("MINE", "F");
        EXPECT_EQ(reserve_key(), 0);
        // The reserved record is deleted behind the form's back, so the save finds nothing to
        // update and has to add the record again under key 4. With confirm off no question comes,
        // as there is no differing record to ask about.
        DictRec r = test::dict_rec(4, "", "", 0, 0, 0);
        set_access(db, 1, 0, 0);
        EXPECT_EQ(find_rec(db, &r), 0);
        EXPECT_EQ(del_rec(db, &r), 0);
        type_record("MINE", "F");
        buf.entrynum = 4;
        return t.add_save(t, &head, &cur);
    };
    ASSERT_EQ(add(), 0);
    auto recs = stored();
    ASSERT_EQ(recs.count(4), 1u);
    EXPECT_EQ(test::text(recs[4].dbfname, 13), "MINE");
    EXPECT_TRUE(shown().empty());
    test::expect_indexes_agree();
}

TEST_F(Edit, AddAnsweredNoSavesNothing) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    int saved = -1;
    add_one("NEW", "F", &saved);
    no();   // "Add : Confirm ?"
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(stored().size(), 3u);   // the reservation went too
    EXPECT_EQ(page().entries, range(1, 3));
}

TEST_F(Edit, ChangeWithoutChangesSaysSoAndWritesNothing) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    // Wrapping starts after top() and next(), so the counts cover the change alone.
    count_ops();
    int saved = -1;
    hooks().edit = [&](int mode) {
        EXPECT_EQ(mode, EDIT_CHANGE);
        EXPECT_EQ(tbl_last_key(), Enter);
        saved = t.change_save(t, &head, &cur);
        return 0;   // the user then leaves the form
    };
    ok();   // "Update : No Changes Made"
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(shown(), Strings{"Update : No Changes Made"});
    // Nothing differs from the prior copy, so no update is sent, and leaving the form afterwards
    // asks nothing about abandoning.
    EXPECT_EQ(calls("update"), 0);
    EXPECT_EQ(calls("lock"), 1);
    EXPECT_EQ(cur->prior, nullptr);
    EXPECT_EQ(buf.entrynum, 2);
    EXPECT_EQ(screen_row(1), row_text(true, 2, "T00", "F2"));
}

TEST_F(Edit, LeavingUnsavedChangesAsksAndNoEditsAgain) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    int edits = 0;
    hooks().edit = [&](int) {
        if (++edits == 1) {
            std::strcpy(buf.fieldname, "CHANGED");
        } else {
            // Editing again: the changes are still there.
            EXPECT_EQ(test::text(buf.fieldname, 10), "CHANGED");
        }
        return 0;
    };
    // The No sends the user back into the form with the typed text kept; the Yes ends the edit.
    // The hook never saves, so the question comes once for each time it returns.
    no();    // "Update : Abandon Changes ?"
    yes();
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(shown(), Strings(2, "Update : Abandon Changes ?"));
    // Abandoning must put the old record back everywhere it is held: in buf, in the node and on
    // the screen. The table was never written.
    EXPECT_EQ(test::text(buf.fieldname, 10), "F2");
    DictRec node;
    std::memcpy(&node, cur->rec(), sizeof node);
    EXPECT_EQ(test::text(node.fieldname, 10), "F2");
    EXPECT_EQ(test::text(stored()[2].fieldname, 10), "F2");
    EXPECT_EQ(screen_row(1), row_text(true, 2, "T00", "F2"));
}

TEST_F(Edit, ASavedChangeIsWrittenAndShown) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    int saved = -1;
    hooks().edit = [&, n = 0](int) mutable {
        std::strcpy(buf.fieldname, "CHANGED");
        // Returning 1 after the refused save calls the hook again. Returning 0 after the second
        // one leaves the form, and no abandon question follows because the change has been stored.
        saved = t.change_save(t, &head, &cur);
        // The first answer is No: the edit goes on; the second saves.
        return n++ == 0 ? 1 : 0;
    };
    no();    // "Update : Save Changes ?"
    yes();
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(shown(), Strings(2, "Update : Save Changes ?"));
    EXPECT_EQ(test::text(stored()[2].fieldname, 10), "CHANGED");
    EXPECT_EQ(test::text(buf.fieldname, 10), "CHANGED");
    EXPECT_EQ(screen_row(1), row_text(true, 2, "T00", "CHANGED"));
    EXPECT_TRUE(trans_state().uncommitted);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 3);
    test::expect_indexes_agree();
}

TEST_F(Edit, AFailedChangeSaveLocksTheRecordAgain) {
    fill_table(2);
    ASSERT_EQ(top(), 0);
    count_ops();
    // This replaces the counting wrapper, so it counts for itself and then fails without touching
    // the table.
    ops().update = [](int, void*) {
        ++calls("update");
        return int(DB_FAIL);
    };
    t.confirm = false;
    int saved = -1;
    hooks().edit = [&](int) {
        std::strcpy(buf.fieldname, "CHANGED");
        saved = t.change_save(t, &head, &cur);
        EXPECT_NE(cur->prior, nullptr);
        return 0;
    };
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(saved, 0);
    // One lock comes from the change itself and one from after the failed update. The prior copy
    // is kept as well, so the edit could go on; leaving it then restores F1, without a question
    // because confirm is off.
    EXPECT_EQ(calls("lock"), 2);
    EXPECT_EQ(test::text(stored()[1].fieldname, 10), "F1");
    EXPECT_EQ(test::text(buf.fieldname, 10), "F1");
}

TEST_F(Edit, ChangeSaveWithoutAPriorCopy) {
    fill_table(1);
    ASSERT_EQ(top(), 0);
    ok();
    // Called outside change(), so no prior copy exists to compare with; the save reports this and
    // returns 0 without writing.
    EXPECT_EQ(tbl_save_change(t, &head, &cur), 0);
    EXPECT_EQ(shown(), Strings{"Fatal : No Current Record"});
}

TEST_F(Edit, DeletingTheOnlyRecordLeavesAnEmptyPage) {
    fill_table(1);
    ASSERT_EQ(top(), 0);
    yes();   // "Delete : Are you sure ?"
    ASSERT_EQ(del(), 0);
    EXPECT_EQ(shown(), Strings{"Delete : Are you sure ?"});
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(cur, nullptr);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(screen_row(0), "");
    EXPECT_TRUE(stored().empty());
    // After the last record is gone, next() behaves as on a table that was empty from the start.
    EXPECT_EQ(next(), 0);
}

TEST_F(Edit, DeleteTakesTheNextRecordElseThePreviousOne) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    t.confirm = false;
    // Two steps reach entry 3. Deleting it makes entry 4 current, one more step reaches 5, and
    // deleting that finds no record after it, so the page falls back to entry 4 on row 2.
    ASSERT_EQ(next(), 0);
    ASSERT_EQ(next(), 0);
    ASSERT_EQ(del(), 0);   // entry 3
    expect_page_without_3();
    ASSERT_EQ(next(), 0);
    ASSERT_EQ(del(), 0);   // entry 5, the last
    Page p = page();
    EXPECT_EQ(p.entries, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(p.cur, 2);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(buf.entrynum, 4);
    ASSERT_EQ(top(), 0);
    // Removing the head node must move the page head to entry 2, and the next() below shows that
    // the file-set position moved along with it.
    ASSERT_EQ(del(), 0);   // entry 1, the page head
    p = page();
    EXPECT_EQ(p.entries, (std::vector<int>{2, 4}));
    EXPECT_EQ(p.head, 0);
    EXPECT_EQ(p.cur, 0);
    EXPECT_EQ(buf.entrynum, 2);
    EXPECT_EQ(stored().size(), 2u);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 4);
    test::expect_indexes_agree();
}

TEST_F(Edit, DeleteAnsweredNoKeepsTheRecord) {
    fill_table(2);
    ASSERT_EQ(top(), 0);
    no();
    ASSERT_EQ(del(), 0);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(page().entries, range(1, 2));
}

TEST_F(Edit, WithoutThePermissions) {
    fill_table(2);
    ASSERT_EQ(top(), 0);
    // Reading stays allowed, so the refusals come from the separate add, change and delete
    // permissions. No edit hook is set, since none of the commands gets as far as the form.
    t.perms = TBL_PERM_READ;
    ok();
    ok();
    ok();
    EXPECT_EQ(add(), TBL_NO_PERMISSION);
    EXPECT_EQ(change(), TBL_NO_PERMISSION);
    EXPECT_EQ(del(), TBL_NO_PERMISSION);
    EXPECT_EQ(shown(), (Strings{"No Add Permissions", "No Change Permissions", "No Delete Permissions"}));
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(page().entries, range(1, 2));
}

TEST_F(Edit, ARowWithoutAStoredRecordIsAlreadyDeleted) {
    fill_table(2);
    ASSERT_EQ(top(), 0);
    // The blank mark says that the row has no stored record, although entry 1 is still in the
    // table. Both commands stop before any question or write, as the two identical messages and
    // the unchanged count show.
    cur->state = NODE_BLANK;
    ok();
    ok();
    EXPECT_EQ(change(), 0);
    EXPECT_EQ(del(), 0);
    EXPECT_EQ(shown(), Strings(2, "Fatal : Already Deleted"));
    EXPECT_EQ(stored().size(), 2u);
    cur->state = NODE_STORED;
}

TEST_F(Edit, WithConfirmOffNothingIsAsked) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    t.confirm = false;
    add_one("NEW", "F");
    ASSERT_EQ(add(), 0);
    hooks().edit = [this](int) {
        std::strcpy(buf.fieldname, "CHANGED");
        // A good save gives 0 and leaves the form; a failed one would call the hook again.
        return t.change_save(t, &head, &cur) ? 0 : 1;
    };
    ASSERT_EQ(change(), 0);
    ASSERT_EQ(del(), 0);
    EXPECT_TRUE(shown().empty());
    auto recs = stored();
    EXPECT_EQ(recs.size(), 3u);
    // The add makes entry 4 current and the change keeps it so, which means the delete removes
    // that same record and leaves the first three.
    EXPECT_EQ(recs.count(4), 0u);
}

TEST_F(Edit, TransactionsWrapTheWrites) {
    fill_table(2);
    ASSERT_EQ(top(), 0);
    count_ops();
    t.transactions = true;
    hooks().edit = [this](int) {
        // The transaction is already open when the form appears, so it spans the whole edit and
        // not just the write.
        EXPECT_EQ(calls("begin"), 1);
        std::strcpy(buf.fieldname, "CHANGED");
        return t.change_save(t, &head, &cur) ? 0 : 1;
    };
    yes();   // "Update : Save Changes ?"
    yes();   // "Transaction : Commit ?"
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(shown(), (Strings{"Update : Save Changes ?", "Transaction : Commit ?"}));
    EXPECT_EQ(calls("commit"), 1);
    EXPECT_FALSE(trans_state().uncommitted);

    // A failed save is rolled back.
    shown().clear();
    // The update now fails, so the save offers a rollback. The hook ignores the result and returns
    // 0, which leaves the changes unsaved and brings the abandon question as the third one.
    ops().update = [](int, void*) { return int(DB_FAIL); };
    hooks().edit = [this](int) {
        std::strcpy(buf.fieldname, "AGAIN");
        t.change_save(t, &head, &cur);
        return 0;
    };
    yes();   // "Update : Save Changes ?"
    yes();   // "Transaction : Rollback ?"
    yes();   // "Update : Abandon Changes ?"
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(shown(), (Strings{"Update : Save Changes ?", "Transaction : Rollback ?", "Update : Abandon Changes ?"}));
    EXPECT_EQ(calls("rollback"), 1);
    // The counters run on from the first half: one begin for each change.
    EXPECT_EQ(calls("begin"), 2);
}

TEST_F(Edit, CommitAndRollbackActOnlyOnPendingChanges) {
    count_ops();
    // Without pending changes both calls return 0 and neither reach the file set nor ask anything.
    EXPECT_EQ(trans_commit(t), 0);
    EXPECT_EQ(trans_rollback(t), 0);
    EXPECT_EQ(calls("commit"), 0);
    EXPECT_EQ(calls("rollback"), 0);
    EXPECT_TRUE(shown().empty());

    trans_state().uncommitted = true;
    EXPECT_EQ(trans_begin(t), 0);
    EXPECT_EQ(calls("begin"), 0);   // a transaction is open already
    no();   // "Transaction : Commit ?"
    trans_commit(t);
    EXPECT_EQ(calls("commit"), 0);
    // Answering No skips the commit but still clears the flag, so it has to be set by hand again
    // before the rollback.
    EXPECT_FALSE(trans_state().uncommitted);
    trans_state().uncommitted = true;
    // With confirm off the rollback goes through unasked, which is why the commit question stays
    // the only entry in shown().
    t.confirm = false;
    trans_rollback(t);
    EXPECT_EQ(calls("rollback"), 1);
    EXPECT_FALSE(trans_state().uncommitted);
    EXPECT_EQ(shown(), Strings{"Transaction : Commit ?"});
}

}  // namespace
