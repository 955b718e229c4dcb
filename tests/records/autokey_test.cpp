// The auto-increment key on real tables: the next value by the key field's
// type, the reservation record, the filler for another unique key, and the
// attempts that end when the filler cannot help.
#include "records/autokey.h"
#include "records/fieldxfer.h"
#include "kitdb_fixture.h"
#include "records/tbl.h"
#include "records/tbl_internal.h"
#include "records/tbl_ui.h"
#include "records/trans.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
// Message texts in the order shown. The hook set in SetUp is a lambda without captures, so the
// list has to live outside the fixture; SetUp empties it for each test.
Strings seen;

// A table of codes: a 5-character key and a unique name.
struct CodeRec {
    // A full field has no terminating zero, as with "00041", so the tests compare these fields
    // with an explicit length.
    char code[5];
    char name[10];
};

// A table of numbers: a 16-bit key, a double key, both unique.
struct NumRec {
    // The compiler may pad between id and value to align the double, so the field and key tables
    // take their positions from offsetof and not from summed sizes.
    int16_t id;
    double value;
    char name[6];
};

// Each test opens a table, points the context t at it with bind, and calls auto_key, which leaves
// its row in cur. A successful reservation is seen in cur->prior, a copy of the record written to
// the file. The fixture owns the rows and the variables the context points to, and it keeps the
// real operations of file type 1 so that tests can replace them.
class AutoKey : public test::KitDb {
protected:
    void SetUp() override {
        KitDb::SetUp();
        seen.clear();
        tbl_ui_state().seen = [](const char* text) { seen.emplace_back(text); };
        real = fileset_state().types[1];
    }
    void TearDown() override {
        // The list is freed from head when that is set and otherwise from cur. A test that frees
        // its rows itself must set both to null, or they would be freed twice.
        tbl::free_list(head ? head : cur);
        // The operations are put back before the base class tears down, so neither its cleanup nor
        // the next test meets a replaced last or add.
        fileset_state().types[1] = real;
        tbl_ui_reset();
        KitDb::TearDown();
    }

    // A context for the table with no hooks; key index 1.
    void bind(int db, FieldEntry* fields, void* rec, int len) {
        // The context is initialised first and then filled. Each call to bind therefore starts
        // over, and a test that needs another key_index or no messages has to set that after bind.
        tbl_init(t);
        t.fields = fields;
        t.perms = 0x07FF;
        t.lock_retries = 50;
        t.db = db;
        t.table_no = 1;
        t.rows = 16;
        t.rec_len = len;
        t.key_index = 1;
        t.first_row = &first_row;
        t.index = &index;
        t.match = &match;
        t.direction = &direction;
        t.row = &row;
        // The context points at the test's own record, so the key auto_key chooses can be read
        // there afterwards.
        t.rec = rec;
    }

    int records(int db) {
        int n = 0;
        // The walk reads into a buffer of its own, sized by the open table, so counting leaves the
        // record under test alone.
        std::vector<char> r(size_t(db_slot(db).rec_size));
        fileset_state().quiet = true;
        set_access(db, 1, 0, 0);
        // Counting stops at the first non-zero code, which is also how the end of the table shows.
        // The walk changes the access settings and leaves quiet on, so tests call set_access again
        // before find_rec.
        for (int rc = first_rec(db, r.data()); rc == 0; rc = next_rec(db, r.data())) ++n;
        return n;
    }

    TableCtx t{};
    RowNode* head = nullptr;
    RowNode* cur = nullptr;
    int first_row = 1, index = 1, match = 0, direction = 1, row = 0;
    DbOps real{};
};

// CODES: "code" 5 characters (key 1), "name" 10 characters (key 2), both unique.
struct Codes {
    char names[2][8] = {"code", "name"};
    FieldEntry fields[3];
    KeyEntry keys[3];
    Codes() {
        fields[0] = {names[0], FT_CHAR, 5, offsetof(CodeRec, code), "99999"};
        fields[1] = {names[1], FT_CHAR, 10, offsetof(CodeRec, name), "XXXXXXXXXX"};
        fields[2] = FIELD_END;
        // Offset and length repeat those of the field, 5 here and 10 for the name, and have to
        // change together with it.
        keys[0] = {1, 0, {offsetof(CodeRec, code)}, {5}, {0}};
        keys[1] = {1, 0, {offsetof(CodeRec, name)}, {10}, {1}};
        keys[2] = KEY_END;
    }
};

CodeRec code_rec(const char* code, const char* name) {
    // The record starts zeroed and strnlen bounds the copies: a short text is padded with zeros, a
    // longer one is cut, and "" leaves the key blank.
    CodeRec r{};
    std::memcpy(r.code, code, strnlen(code, 5));
    std::memcpy(r.name, name, strnlen(name, 10));
    return r;
}

TEST_F(AutoKey, ACharacterKeyIsCountedAsANumber) {
    Codes c;
    const int db = open_file("CODES", sizeof(CodeRec), c.keys, c.fields, 0, 1);
    ASSERT_GE(db, 0);
    CodeRec r = code_rec("00041", "FIRST");
    ASSERT_EQ(add_rec(db, &r), 0);
    CodeRec rec = code_rec("", "NEW");
    bind(db, c.fields, &rec, sizeof rec);
    char* text = nullptr;
    fld_to_text(text, "99999", 5, t, c.fields[0]);
    // For a character field the edit text is the record's own field and not a separate buffer, so
    // the key auto_key writes through text lands directly in rec.
    ASSERT_EQ(text, rec.code);
    ASSERT_EQ(auto_key(text, "99999", 5, t, &head, &cur, c.fields[0]), 0);
    // The last key "00041" is read as the number 41, and the next one is written without leading
    // zeros. The rest of the field must be zeros, not remains of older text.
    EXPECT_EQ(std::string(rec.code, 5), std::string("42\0\0\0", 5));
    EXPECT_EQ(test::text(rec.name, 10), "NEW");
    ASSERT_NE(cur, nullptr);
    ASSERT_NE(cur->prior, nullptr);
    CodeRec reserved;
    // The row holds the record as raw bytes, so it is copied into a typed record before its fields
    // are read.
    std::memcpy(&reserved, cur->prior->rec(), sizeof reserved);
    EXPECT_EQ(test::text(reserved.code, 5), "42");
    // One is the record added above and the other the reservation, which is in the file before the
    // new record has been saved.
    EXPECT_EQ(records(db), 2);
    CodeRec found = code_rec("42", "");
    set_access(db, 1, 1, 0);
    ASSERT_EQ(find_rec(db, &found), 0);
    EXPECT_EQ(test::text(found.name, 10), "NEW");
    EXPECT_TRUE(seen.empty());
}

TEST_F(AutoKey, TheFillerMakesRoomWhenAnotherUniqueKeyIsTaken) {
    Codes c;
    const int db = open_file("CODES", sizeof(CodeRec), c.keys, c.fields, 0, 1);
    ASSERT_GE(db, 0);
    CodeRec r = code_rec("1", "SAME");
    ASSERT_EQ(add_rec(db, &r), 0);
    // The new record has the name of the stored one, so reserving it unchanged under key 2 would
    // fail on the unique name.
    CodeRec rec = code_rec("", "SAME");
    bind(db, c.fields, &rec, sizeof rec);
    t.messages = false;
    t.confirm = false;
    char* text = rec.code;
    ASSERT_EQ(auto_key(text, "99999", 5, t, &head, &cur, c.fields[0]), 0);
    // Reserved under the key 2 with other bytes in the name.
    EXPECT_EQ(records(db), 2);
    CodeRec reserved;
    std::memcpy(&reserved, cur->prior->rec(), sizeof reserved);
    EXPECT_EQ(test::text(reserved.code, 5), "2");
    EXPECT_NE(test::text(reserved.name, 10), "SAME");
    // The record being added keeps its own name.
    EXPECT_EQ(test::text(rec.code, 5), "2");
    EXPECT_EQ(test::text(rec.name, 10), "SAME");
    EXPECT_EQ(std::memcmp(cur->rec(), &rec, sizeof rec), 0);
    // Saving it still fails on the name; the reservation stays for a retry.
    EXPECT_EQ(tbl_save_new(t, &head, &cur), 0);
    EXPECT_NE(cur->prior, nullptr);
    // The nine characters written out and the literal's own closing zero make the 10 bytes copied,
    // so the whole field is replaced.
    std::memcpy(rec.name, "OTHER\0\0\0\0", 10);
    // The result is 1 for saved, where the refused attempt above gave 0. The saved record takes
    // the place of the reservation, so prior becomes null and the table still has two records.
    EXPECT_EQ(tbl_save_new(t, &head, &cur), 1);
    EXPECT_EQ(cur->prior, nullptr);
    EXPECT_EQ(records(db), 2);
    CodeRec found = code_rec("2", "");
    set_access(db, 1, 1, 0);
    ASSERT_EQ(find_rec(db, &found), 0);
    EXPECT_EQ(test::text(found.name, 10), "OTHER");
}

// The name has no key here, so id and value alone can collide.
struct Nums {
    char names[3][8] = {"id", "value", "name"};
    FieldEntry fields[4];
    KeyEntry keys[3];
    Nums() {
        fields[0] = {names[0], FT_SHORT, 2, offsetof(NumRec, id), "zzzz9"};
        fields[1] = {names[1], FT_DOUBLE, 8, offsetof(NumRec, value), "zzz9.9"};
        fields[2] = {names[2], FT_CHAR, 6, offsetof(NumRec, name), "XXXXXX"};
        fields[3] = FIELD_END;
        keys[0] = {1, 0, {offsetof(NumRec, id)}, {2}, {0}};
        keys[1] = {1, 0, {offsetof(NumRec, value)}, {8}, {1}};
        keys[2] = KEY_END;
    }
};

TEST_F(AutoKey, IntegerAndFloatingKeysAndTheirEditTexts) {
    Nums n;
    const int db = open_file("NUMS", sizeof(NumRec), n.keys, n.fields, 0, 1);
    ASSERT_GE(db, 0);
    NumRec r{41, 41.5, "A"};
    ASSERT_EQ(add_rec(db, &r), 0);

    NumRec rec{0, 7, "B"};
    bind(db, n.fields, &rec, sizeof rec);
    // The text is a separate buffer for a numeric field. Its "x" must not matter, because the
    // table has a last record to count from: 41 gives 42, written both to the text and to the
    // record.
    char text[8] = "x";
    char* p = text;
    ASSERT_EQ(auto_key(p, "zzzz9", 5, t, &head, &cur, n.fields[0]), 0);
    EXPECT_STREQ(text, "42");
    EXPECT_EQ(rec.id, 42);
    EXPECT_EQ(rec.value, 7);
    tbl::free_list(cur);
    // Both pointers are cleared because the rows are gone: the second auto_key starts without a
    // list, and TearDown must not free them again.
    head = cur = nullptr;

    NumRec other{7, 0, "C"};
    bind(db, n.fields, &other, sizeof other);
    // Set after bind, which puts 1 here. By key 2 the last record is the one with 41.5, since the
    // reservation just made holds 7, so the next value is 42.5.
    t.key_index = 2;
    char text2[12] = "";
    p = text2;
    ASSERT_EQ(auto_key(p, "zzz9.9", 6, t, &head, &cur, n.fields[1]), 0);
    EXPECT_STREQ(text2, "42.5");
    EXPECT_EQ(other.value, 42.5);
    EXPECT_EQ(other.id, 7);
    // The stored record and the two reservations. The id 7 of the last one was chosen free of 41
    // and 42, so no filler was needed.
    EXPECT_EQ(records(db), 3);
}

TEST_F(AutoKey, OnAnEmptyTableTheEditTextGivesTheKey) {
    Nums n;
    const int db = open_file("NUMS", sizeof(NumRec), n.keys, n.fields, 0, 1);
    ASSERT_GE(db, 0);
    NumRec rec{0, 3, "A"};
    bind(db, n.fields, &rec, sizeof rec);
    char text[8] = "5";
    char* p = text;
    // With no last record there is nothing to count from, and the 5 in the edit text is used as it
    // stands, not raised to 6.
    ASSERT_EQ(auto_key(p, "zzzz9", 5, t, &head, &cur, n.fields[0]), 0);
    EXPECT_STREQ(text, "5");
    EXPECT_EQ(rec.id, 5);
    EXPECT_EQ(records(db), 1);
    EXPECT_TRUE(seen.empty());   // the empty table's "No more records" is not shown
}

TEST_F(AutoKey, WithoutAKeyIndexNothingIsReserved) {
    const int db = open_dict();
    ASSERT_GE(db, 0);
    test::DictRec rec{};
    bind(db, desc.fields, &rec, sizeof rec);
    t.key_index = 0;
    char text[8] = "1";
    char* p = text;
    // The result is 0 although nothing was reserved. The message and the null cur are what tell
    // this case from a success.
    EXPECT_EQ(auto_key(p, "zz,zz9", 6, t, &head, &cur, desc.fields[0]), 0);
    EXPECT_EQ(seen, Strings{"No Auto Increment Key Defined"});
    EXPECT_EQ(cur, nullptr);
    EXPECT_EQ(records(db), 0);
}

// The type's operations, replaced by tests.
int (*real_last)(int, void*) = nullptr;
int (*real_add)(int, void*) = nullptr;
// Counts the calls to the replaced add, which shows how many attempts auto_key made. The
// replacements capture nothing and reach this counter, and the real operations, at file scope.
int adds = 0;

TEST_F(AutoKey, TheKeyTakenMeanwhileEndsTheAttempts) {
    const int db = open_dict();
    ASSERT_GE(db, 0);
    for (int i = 1; i <= 41; ++i) {
        test::DictRec r = test::dict_rec(i, "T", "F", 'C', 1, 0);
        ASSERT_EQ(add_rec(db, &r), 0);
    }
    // The last record read is one behind: another user has just taken 41.
    real_last = real.last;
    real_add = real.add;
    adds = 0;
    fileset_state().types[1].last = [](int d, void* r) {
        const int rc = real_last(d, r);
        // Just the buffer is changed, not the file: the last record, 41, is reported as 40, so
        // auto_key tries 41 and meets the record already there.
        static_cast<test::DictRec*>(r)->entrynum -= 1;
        return rc;
    };
    fileset_state().types[1].add = [](int d, void* r) {
        ++adds;
        return real_add(d, r);
    };
    test::DictRec rec = test::dict_rec(0, "NEW", "F", 'C', 1, 0);
    bind(db, desc.fields, &rec, sizeof rec);
    char text[8] = "1";
    char* p = text;
    EXPECT_EQ(auto_key(p, "zz,zz9", 6, t, &head, &cur, desc.fields[0]), DB_DUPLICATE);
    EXPECT_EQ(seen, Strings{"Next Key could not be Reserved (-6) - Please try again"});
    // One attempt is enough: the key in the way is the counted one itself, and other bytes in the
    // remaining fields would not free it.
    EXPECT_EQ(adds, 1);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->prior, nullptr);   // nothing reserved: nothing to delete later
    // The tried key stays in the record even though it was not reserved, so a filled key alone
    // does not prove a reservation.
    EXPECT_EQ(rec.entrynum, 41);
    EXPECT_EQ(test::text(rec.dbfname, 13), "NEW");
    EXPECT_EQ(records(db), 41);
}

TEST_F(AutoKey, AFileErrorEndsTheAttempts) {
    const int db = open_dict();
    ASSERT_GE(db, 0);
    real_add = real.add;
    adds = 0;
    // This add fails without touching the file. The error is no duplicate, so a retry with filler
    // bytes would be pointless, and auto_key must pass the code on after one call.
    fileset_state().types[1].add = [](int, void*) {
        ++adds;
        return int(DB_FAIL);
    };
    test::DictRec rec = test::dict_rec(0, "NEW", "F", 'C', 1, 0);
    bind(db, desc.fields, &rec, sizeof rec);
    char text[8] = "1";
    char* p = text;
    EXPECT_EQ(auto_key(p, "zz,zz9", 6, t, &head, &cur, desc.fields[0]), DB_FAIL);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(cur->prior, nullptr);
    EXPECT_EQ(seen, Strings{"Next Key could not be Reserved (-1) - Please try again"});
}

TEST_F(AutoKey, AFailedReadOfTheLastRecordReservesNothing) {
    const int db = open_dict();
    ASSERT_GE(db, 0);
    test::DictRec r = test::dict_rec(1, "OLD", "F", 'C', 1, 0);
    ASSERT_EQ(add_rec(db, &r), 0);
    fileset_state().types[1].last = [](int, void* rec) {
        // The buffer is filled with a pattern before the failure is returned, so a key counted
        // from an unread record would not go unnoticed.
        std::memset(rec, 0x55, sizeof(test::DictRec));
        return int(DB_TRANSACTION);
    };
    // The key is 1 on purpose, the same as that of the stored record, so a wrongly kept prior copy
    // would point at a record that belongs to someone else.
    test::DictRec rec = test::dict_rec(1, "NEW", "F", 'C', 1, 0);
    bind(db, desc.fields, &rec, sizeof rec);
    t.messages = false;
    char text[8] = "1";
    char* p = text;
    // A failed read is not treated like an empty table: the edit text "1" is not used as a first
    // key, and the read's own code is returned.
    EXPECT_EQ(auto_key(p, "zz,zz9", 6, t, &head, &cur, desc.fields[0]), DB_TRANSACTION);
    ASSERT_NE(cur, nullptr);
    // Without a prior copy, leaving the add deletes nothing: record 1 holds
    // the key the record being added has.
    EXPECT_EQ(cur->prior, nullptr);
    EXPECT_EQ(test::text(rec.dbfname, 13), "NEW");
    EXPECT_EQ(records(db), 1);
}

}  // namespace
