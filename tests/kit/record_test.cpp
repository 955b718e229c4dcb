// Changing records: append and count, write in place, delete and recall,
// pack to the exact length with memo pointers kept, flush.
#include "kit_fixture.h"

using namespace kittest;

// Drives the kit's record operations on one small table with a numeric, a character and a memo
// field, and checks both what the kit reports and the exact bytes on disk. SetUp creates the table
// and takes the field references; add builds a record in the buffer and appends it, and memo reads
// a note back by record number. A record is 1 + 3 + 6 + 10 = 20 bytes with its deletion mark, and
// the header is 33 + 3 * 32 = 129, so n records make a file of 129 + 20n + 1 bytes.
class RecordTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_GE(make("rec", {def("id", 'N', 3), def("name", 'C', 6), def("note", 'M', 10)}), 0);
        id_ = kit_field_ref("ID");
        name_ = kit_field_ref("NAME");
        note_ = kit_field_ref("NOTE");
    }
    void add(int id, const char* name, const char* memo = nullptr) {
        kit_blank();
        kit_replace_long(id_, id);
        kit_replace_str(name_, name);
        if (memo) {
            // The memo is written before the append, with record number 0, so its pointer goes
            // into the record still being built in the buffer.
            ASSERT_EQ(kit_memo_write(note_, 0, memo, -1), 0);
        }
        ASSERT_EQ(kit_append(), 0);
    }
    std::string memo(long rec) {
        char buf[256];
        long n = kit_memo_read(note_, rec, buf, sizeof buf);
        // A failed read gives a text of its own, so it cannot pass for an empty memo.
        return n < 0 ? "<error>" : std::string(buf, static_cast<size_t>(n));
    }
    long id_, name_, note_;
};

TEST_F(RecordTest, AppendCountsAndBecomesCurrent) {
    for (int i = 1; i <= 5; ++i) {
        add(i, "n");
        EXPECT_EQ(kit_reccount(), i);
        EXPECT_EQ(kit_recno(), i);
    }
    EXPECT_EQ(file_size("rec.DBF"), 33 + 3 * 32 + 5 * 20 + 1);
}

TEST_F(RecordTest, WriteChangesOneRecordInPlace) {
    add(1, "one");
    add(2, "two");
    add(3, "three");
    ASSERT_EQ(kit_go(2), 0);
    kit_replace_str(name_, "TWO");
    ASSERT_EQ(kit_write(2), 0);
    // Closing and reopening makes the comparison below read what reached the file.
    kit_close_all();
    ASSERT_GE(kit_use("rec"), 0);
    name_ = kit_field_ref("NAME");
    const char* want[] = {"one", "TWO", "three"};
    for (int r = 1; r <= 3; ++r) {
        ASSERT_EQ(kit_go(r), 0);
        EXPECT_EQ(kit_trim(kit_field_str(name_).c_str()), want[r - 1]);
    }
    // Record 4 is one past the last; a write there must fail and not extend the file.
    EXPECT_EQ(kit_write(4), -1);
    EXPECT_EQ(kit_error(), KIT_E_RECNO);
    EXPECT_EQ(file_size("rec.DBF"), 33 + 3 * 32 + 3 * 20 + 1);
}

TEST_F(RecordTest, DeleteAndRecall) {
    add(1, "a");
    add(2, "b");
    ASSERT_EQ(kit_go(1), 0);
    EXPECT_EQ(kit_delete(1), 0);
    EXPECT_EQ(kit_record_buffer()[0], '*');   // the current record's buffer follows
    // Unlike a write, deleting a record number past the end returns 1 and reports nothing to the
    // error handler.
    EXPECT_EQ(kit_delete(9), 1);
    EXPECT_TRUE(errors_seen().empty());
    // Leaving record 1 and returning loads it again, so the mark is checked beyond the buffer that
    // kit_delete changed.
    ASSERT_EQ(kit_go(2), 0);
    ASSERT_EQ(kit_go(1), 0);
    EXPECT_EQ(kit_record_buffer()[0], '*');
    EXPECT_EQ(kit_recall(1), 0);
    EXPECT_EQ(kit_record_buffer()[0], ' ');
    std::string b = read_file("rec.DBF");
    // Byte 129 is the first byte of record 1, its deletion mark.
    EXPECT_EQ(b[33 + 96], ' ');
}

TEST_F(RecordTest, PackDropsDeletedKeepsMemosAndTruncates) {
    add(1, "a", "memo of a");
    add(2, "b", "memo of b");
    add(3, "c", "memo of c");
    add(4, "d");
    ASSERT_EQ(kit_delete(1), 0);
    ASSERT_EQ(kit_delete(3), 0);
    long dbt = file_size("rec.DBT");
    ASSERT_EQ(kit_pack(), 0);
    EXPECT_EQ(kit_reccount(), 2);
    EXPECT_EQ(kit_recno(), 1);
    EXPECT_EQ(file_size("rec.DBF"), 33 + 96 + 2 * 20 + 1);
    std::string b = read_file("rec.DBF");
    EXPECT_EQ(u32_at(b, 4), 2u);
    EXPECT_EQ(b.back(), 0x1A);
    // The memo file keeps its size, and the surviving records still find their memos through the
    // pointers they carry.
    EXPECT_EQ(file_size("rec.DBT"), dbt);
    EXPECT_EQ(kit_field_long(id_), 2);
    EXPECT_EQ(memo(1), "memo of b");
    ASSERT_EQ(kit_go(2), 0);
    EXPECT_EQ(kit_field_long(id_), 4);
    EXPECT_EQ(memo(2), "");
    // No temporary file is left behind.
    char name[14];
    EXPECT_EQ(kit_file_first("*", name), 0);
    int files = 1;
    while (kit_file_next(name) == 0) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(RecordTest, PackExceptLeavesOutTheNamedRecordsAndTheDeletedOnes) {
    for (int i = 1; i <= 5; ++i) add(i, "n");
    ASSERT_EQ(kit_delete(2), 0);
    // Out of order, with a number past the end and one already deleted.
    ASSERT_EQ(kit_pack_except({4, 9, 1, 2}), 0);
    // Of 1 to 5 only 3 and 5 remain, renumbered 1 and 2 in their old order.
    EXPECT_EQ(kit_reccount(), 2);
    ASSERT_EQ(kit_go(1), 0);
    EXPECT_EQ(kit_field_long(id_), 3);
    ASSERT_EQ(kit_go(2), 0);
    EXPECT_EQ(kit_field_long(id_), 5);
}

TEST_F(RecordTest, PackOfEverythingLeavesAnEmptyTable) {
    add(1, "a");
    ASSERT_EQ(kit_delete(1), 0);
    ASSERT_EQ(kit_pack(), 0);
    EXPECT_EQ(kit_reccount(), 0);
    EXPECT_EQ(kit_eof(), 1);
    EXPECT_EQ(file_size("rec.DBF"), 33 + 96 + 1);
    add(5, "e");
    EXPECT_EQ(kit_reccount(), 1);
}

TEST_F(RecordTest, AppendRepairsTrailingGarbageLength) {
    add(1, "a");
    kit_close_all();
    std::string b = read_file("rec.DBF");
    write_file("rec.DBF", b + "garbage after the end marker");
    ASSERT_GE(kit_use("rec"), 0);
    kit_blank();
    ASSERT_EQ(kit_append(), 0);
    // The 150-byte file grew to 178 with the garbage; two records need 170, so the append must
    // also cut the file.
    EXPECT_EQ(file_size("rec.DBF"), 33 + 96 + 2 * 20 + 1);
}

TEST_F(RecordTest, NulBytesNeverReachTheFile) {
    kit_blank();
    char* buf = kit_record_buffer();
    // Offset 5 lies inside the name field (4 to 9), which the replacement of id does not touch.
    buf[5] = '\0';
    kit_replace_long(id_, 7);
    ASSERT_EQ(kit_append(), 0);
    std::string b = read_file("rec.DBF");
    EXPECT_EQ(b.substr(33 + 96, 20).find('\0'), std::string::npos);
}

TEST_F(RecordTest, FlushAll) {
    add(1, "a");
    EXPECT_EQ(kit_flush(-1), 0);
    EXPECT_EQ(kit_flush(kit_select(-1)), 0);
    EXPECT_EQ(kit_flush(63), -1);
    EXPECT_EQ(kit_error(), KIT_E_NO_TABLE);
}
