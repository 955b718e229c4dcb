// Indexes of a table: creating from existing records, the controlling
// index's order for top/bottom/skip, seek results, upkeep on append, write
// and pack, unique indexes with unique errors off and on.
#include "kit_fixture.h"

using namespace kittest;

class IndexTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_GE(make("ix", {def("code", 'C', 4), def("qty", 'N', 5, 1), def("day", 'D', 8)}), 0);
        code_ = kit_field_ref("CODE");
        qty_ = kit_field_ref("QTY");
        day_ = kit_field_ref("DAY");
    }
    int add(const char* code, const char* qty, const char* day = "") {
        kit_blank();
        kit_replace(code_, code);
        kit_replace(qty_, qty);
        kit_replace(day_, day);
        return kit_append();
    }
    // The codes in the current order, from the top.
    std::string walk() {
        std::string out;
        for (int r = kit_top(); r == 0; r = kit_skip(1)) out += kit_trim(kit_field_str(code_).c_str()) + ",";
        return out;
    }
    std::string back() {
        std::string out;
        for (int r = kit_bottom(); r == 0; r = kit_skip(-1)) out += kit_trim(kit_field_str(code_).c_str()) + ",";
        return out;
    }
    std::string code() { return kit_trim(kit_field_str(code_).c_str()); }
    long code_, qty_, day_;
};

TEST_F(IndexTest, CreateFromRecordsGivesKeyOrder) {
    add("pear", "3", "20240105");
    add("fig", "10.5", "19991231");
    add("apple", "-2", "20240101");
    add("kiwi", "3", "");
    int byc = kit_index_create("bycode", "CODE", 0, 1);
    ASSERT_GE(byc, 0);
    EXPECT_EQ(kit_index_select(-1), byc);
    EXPECT_EQ(walk(), "appl,fig,kiwi,pear,");
    EXPECT_EQ(back(), "pear,kiwi,fig,appl,");
    int byq = kit_index_create("byqty", "QTY", 0, 1);
    ASSERT_GE(byq, 0);
    EXPECT_EQ(walk(), "appl,pear,kiwi,fig,");   // numbers as numbers, ties by record
    ASSERT_GE(kit_index_create("byday", "DAY", 0, 1), 0);
    EXPECT_EQ(walk(), "kiwi,fig,appl,pear,");   // the empty date first
    EXPECT_EQ(kit_index_select(byc), kit_index_ref("byday"));
    EXPECT_EQ(walk(), "appl,fig,kiwi,pear,");
    EXPECT_EQ(kit_index_select(-2), byc);        // record order
    EXPECT_EQ(walk(), "pear,fig,appl,kiwi,");
    EXPECT_EQ(kit_index_select(-1), -1);
}

// kit_selected answers for the current table and its controlling index
// only, and never for a table that is closed.
TEST_F(IndexTest, SelectedNamesTheCurrentTableAndIndexOnly) {
    const int t = kit_select(-1);
    add("a", "1");
    EXPECT_TRUE(kit_selected(t, -1));   // record order
    const int byc = kit_index_create("sc", "CODE", 0, 1);
    const int byq = kit_index_create("sq", "QTY", 0, 1);
    ASSERT_GE(byc, 0);
    ASSERT_GE(byq, 0);
    EXPECT_TRUE(kit_selected(t, byq));
    EXPECT_FALSE(kit_selected(t, byc));
    EXPECT_FALSE(kit_selected(t, -1));
    kit_index_select(byc);
    EXPECT_TRUE(kit_selected(t, byc));
    EXPECT_FALSE(kit_selected(t, byq));
    const int other = make("ix2", {def("code", 'C', 4)});
    ASSERT_GE(other, 0);
    ASSERT_NE(other, t);
    EXPECT_FALSE(kit_selected(t, byc));   // another table is current
    EXPECT_TRUE(kit_selected(other, -1));
    kit_select(t);
    EXPECT_TRUE(kit_selected(t, byc));    // its controlling index stayed
    kit_close(t);
    EXPECT_FALSE(kit_selected(t, byc));
    EXPECT_FALSE(kit_selected(t, -1));
}

TEST_F(IndexTest, SeekResults) {
    for (const char* c : {"bb", "dd", "ff", "dz"}) add(c, "1");
    ASSERT_GE(kit_index_create("s", "CODE", 0, 1), 0);
    EXPECT_EQ(kit_seek("dd"), 0);
    EXPECT_EQ(code(), "dd");
    EXPECT_EQ(kit_recno(), 2);
    EXPECT_EQ(kit_seek("d"), 0);           // a partial key
    EXPECT_EQ(code(), "dd");
    EXPECT_EQ(kit_seek("de"), 2);          // on the next greater key
    EXPECT_EQ(code(), "dz");
    EXPECT_EQ(kit_skip(1), 0);
    EXPECT_EQ(code(), "ff");
    EXPECT_EQ(kit_seek("zz"), 3);          // past the end
    EXPECT_EQ(kit_eof(), 1);
    EXPECT_EQ(kit_skip(-1), 0);
    EXPECT_EQ(code(), "ff");
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(IndexTest, NumericAndDateSeek) {
    add("a", "2.5", "20200301");
    add("b", "-7", "20200229");
    add("c", "100", "20210101");
    ASSERT_GE(kit_index_create("n", "QTY", 0, 1), 0);
    EXPECT_EQ(kit_seek_num(-7), 0);
    EXPECT_EQ(code(), "b");
    EXPECT_EQ(kit_seek_num(3), 2);
    EXPECT_EQ(code(), "c");
    EXPECT_EQ(kit_seek("2.5"), 0);
    EXPECT_EQ(code(), "a");
    EXPECT_EQ(kit_seek_num(1000), 3);
    ASSERT_GE(kit_index_create("d", "DAY", 0, 1), 0);
    EXPECT_EQ(kit_seek("20200301"), 0);
    EXPECT_EQ(code(), "a");
    ASSERT_GE(kit_index_create("c", "CODE", 0, 1), 0);
    EXPECT_EQ(kit_seek_num(1), -1);        // a number in a character index
}

TEST_F(IndexTest, UpkeepOnAppendWriteDeleteAndPack) {
    add("m", "1");
    ASSERT_GE(kit_index_create("up", "CODE", 0, 1), 0);
    add("c", "2");
    add("x", "3");
    EXPECT_EQ(walk(), "c,m,x,");
    ASSERT_EQ(kit_seek("m"), 0);
    kit_replace(code_, "a");
    ASSERT_EQ(kit_write(kit_recno()), 0);
    EXPECT_EQ(kit_skip(1), 0);             // the walk goes on from the new key
    EXPECT_EQ(code(), "c");
    EXPECT_EQ(kit_skip(-1), 0);
    EXPECT_EQ(code(), "a");
    EXPECT_EQ(kit_go(3), 0);               // a move by record number, then a skip
    EXPECT_EQ(kit_skip(-1), 0);
    EXPECT_EQ(code(), "c");
    EXPECT_EQ(walk(), "a,c,x,");
    EXPECT_EQ(kit_seek("m"), 2);           // the old key is gone
    ASSERT_EQ(kit_delete(3), 0);
    EXPECT_EQ(walk(), "a,c,x,");           // deleted records keep their keys
    ASSERT_EQ(kit_pack(), 0);
    EXPECT_EQ(walk(), "a,c,");
    EXPECT_EQ(kit_seek("c"), 0);
    EXPECT_EQ(kit_recno(), 2);             // record numbers after the pack
    // The index file on disk agrees after closing and opening again.
    kit_close_all();
    ASSERT_GE(kit_use("ix"), 0);
    ASSERT_GE(kit_index_open("UP"), 0);
    EXPECT_EQ(walk(), "a,c,");
}

TEST_F(IndexTest, OpenRefAndErrors) {
    add("q", "1");
    ASSERT_GE(kit_index_create("one", "UPPER(CODE)", 0, 1), 0);
    EXPECT_EQ(kit_index_create("one", "CODE", 0, 1), -1);
    EXPECT_EQ(kit_error(), KIT_E_EXISTS);
    EXPECT_GE(kit_index_create("one", "CODE", 0, 0), 0);   // safety off overwrites
    EXPECT_EQ(kit_index_create("two", "NOSUCH", 0, 1), -1);
    EXPECT_EQ(kit_error(), KIT_E_EXPR);
    EXPECT_EQ(kit_index_open("absent"), -1);
    EXPECT_EQ(kit_error(), KIT_E_NO_FILE);
    write_file("junk.NDX", std::string(1024, 'j'));
    EXPECT_EQ(kit_index_open("junk"), -1);
    EXPECT_EQ(kit_error(), KIT_E_CORRUPT);
    kit_close_all();
    EXPECT_EQ(kit_index_ref("one"), -1);
    ASSERT_GE(kit_use("ix"), 0);
    int r = kit_index_open("one.ndx");
    ASSERT_GE(r, 0);
    EXPECT_EQ(kit_index_ref("ONE"), r);
    EXPECT_EQ(kit_index_open("ONE"), r);
    EXPECT_EQ(kit_index_unlock(-1), 0);
    EXPECT_EQ(kit_index_select(r + 1), -1);
}

TEST_F(IndexTest, UniqueIndexLeavesDuplicatesOutWhenErrorsAreOff) {
    ASSERT_GE(kit_index_create("u", "CODE", 1, 1), 0);
    ASSERT_EQ(add("a", "1"), 0);
    ASSERT_EQ(add("a", "2"), 0);   // dBASE: appended, but absent from the index
    ASSERT_EQ(add("b", "3"), 0);
    EXPECT_EQ(kit_reccount(), 3);
    EXPECT_EQ(walk(), "a,b,");
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(IndexTest, UniqueErrorsRefuseBeforeWritingAnything) {
    kit_set_unique_errors(true);
    int plain = kit_index_create("p", "QTY", 0, 1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(kit_index_create("u1", "QTY", 1, 1), 0);
    ASSERT_GE(kit_index_create("u2", "CODE", 1, 1), 0);
    ASSERT_EQ(add("a", "1"), 0);
    ASSERT_EQ(add("b", "2"), 0);
    std::string before = read_file("ix.DBF");
    std::string idx[] = {read_file("p.NDX"), read_file("u1.NDX"), read_file("u2.NDX")};
    // New QTY (free in u1) but a CODE held in u2: nothing at all changes.
    EXPECT_EQ(add("a", "9"), -3);
    EXPECT_EQ(kit_error(), KIT_E_UNIQUE);
    EXPECT_EQ(errors_seen().size(), 1u);
    EXPECT_EQ(kit_reccount(), 2);
    EXPECT_EQ(read_file("ix.DBF"), before);
    EXPECT_EQ(read_file("p.NDX"), idx[0]);
    EXPECT_EQ(read_file("u1.NDX"), idx[1]);
    EXPECT_EQ(read_file("u2.NDX"), idx[2]);
    // A write taking another record's key is refused too; keeping its own key is fine.
    ASSERT_EQ(kit_go(2), 0);
    kit_replace(code_, "a");
    EXPECT_EQ(kit_write(2), -3);
    EXPECT_EQ(read_file("ix.DBF"), before);
    ASSERT_EQ(kit_go(2), 0);
    kit_replace(qty_, "2");
    EXPECT_EQ(kit_write(2), 0);
    // A key held by a deleted record is still taken until the table is packed.
    ASSERT_EQ(kit_delete(1), 0);
    EXPECT_EQ(add("a", "5"), -3);
    ASSERT_EQ(kit_pack(), 0);
    EXPECT_EQ(add("a", "5"), 0);
    kit_index_select(plain);
    EXPECT_EQ(walk(), "b,a,");
}

// Building reads the records many at a time: a table of wide records (a few
// dozen to a read) whose keys run against record order must come out in key
// order across every read boundary, each key with its own record.
TEST_F(KitTest, IndexBuildOverManyReadsOfWideRecords) {
    std::vector<KitFieldDef> defs;
    for (int i = 0; i < 14; ++i) defs.push_back(def(("F" + std::to_string(i)).c_str(), 'C', 254));
    defs.push_back(def("KEY", 'C', 6));
    defs.push_back(def("REC", 'N', 6));
    ASSERT_GE(make("wide", defs), 0);
    long key = kit_field_ref("KEY"), recf = kit_field_ref("REC"), f3 = kit_field_ref("F3");
    const int n = 500;
    for (int i = 1; i <= n; ++i) {
        kit_blank();
        kit_replace(key, std::to_string(900000 - i * 7 % 1000 * 100 - i).c_str());
        kit_replace_long(recf, i);
        kit_replace(f3, ("filler " + std::to_string(i)).c_str());
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_GE(kit_index_create("wkey", "KEY", 0, 1), 0);
    std::string last;
    int seen = 0;
    for (int r = kit_top(); r == 0; r = kit_skip(1)) {
        std::string k = kit_field_str(key);
        EXPECT_LE(last, k);
        last = k;
        long i = kit_field_long(recf);
        EXPECT_EQ(kit_recno(), i);
        EXPECT_EQ(k, std::to_string(900000 - i * 7 % 1000 * 100 - i));
        ++seen;
    }
    EXPECT_EQ(seen, n);
}
