// Memo files: texts stored and read back, a change written as a new memo
// (the old blocks untouched), the reading pitfalls of foreign memo files,
// and the refusals.
#include "kit_fixture.h"

using namespace kittest;

class MemoTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_GE(make("mm", {def("id", 'N', 2), def("m", 'M', 10)}), 0);
        // A test that closes and reopens the table looks the field up again instead of relying on
        // this reference.
        m_ = kit_field_ref("M");
    }
    // Builds the text from the returned length, not up to a NUL, so extra bytes would show.
    // "<error>" keeps a failure apart from the empty text of a record without a memo.
    std::string read(long rec, long size = 4096) {
        std::vector<char> buf(static_cast<size_t>(size));
        long n = kit_memo_read(m_, rec, buf.data(), size);
        return n < 0 ? "<error>" : std::string(buf.data(), static_cast<size_t>(n));
    }
    long m_;
};

TEST_F(MemoTest, StoresBlocksAndNextFreeExactly) {
    std::string a(510, 'a');   // with 1A 1A exactly one block
    std::string b(511, 'b');   // two blocks
    kit_blank();
    ASSERT_EQ(kit_memo_write(m_, 0, a.c_str(), long(a.size())), 0);
    ASSERT_EQ(kit_append(), 0);
    kit_blank();
    ASSERT_EQ(kit_memo_write(m_, 0, b.c_str(), long(b.size())), 0);
    ASSERT_EQ(kit_append(), 0);
    std::string dbt = read_file("mm.DBT");
    // One header block, one block for a and two for b. The first four bytes of the file hold the
    // next free block, low byte first, now 4.
    ASSERT_EQ(dbt.size(), 512u * 4);
    EXPECT_EQ(u32_at(dbt, 0), 4u);
    EXPECT_EQ(dbt.substr(512, 510), a);
    EXPECT_EQ(dbt.substr(1022, 2), "\x1A\x1A");
    EXPECT_EQ(dbt.substr(1024, 511), b);
    EXPECT_EQ(dbt.substr(1535, 2), "\x1A\x1A");
    // b's marks end at 1024 + 511 + 2 = 1537, and the remaining 511 bytes up to 2048 are zero.
    EXPECT_EQ(dbt.substr(1537), std::string(511, '\0'));
    EXPECT_EQ(kit_field_str(m_), "         2");
    EXPECT_EQ(read(1), a);
    EXPECT_EQ(read(2), b);
}

TEST_F(MemoTest, ChangeWritesANewMemoAndNeverOverwrites) {
    kit_blank();
    ASSERT_EQ(kit_memo_write(m_, 0, "old text", -1), 0);
    ASSERT_EQ(kit_append(), 0);
    std::string before = read_file("mm.DBT");
    ASSERT_EQ(kit_memo_write(m_, 1, "new", -1), 0);
    ASSERT_EQ(kit_write(1), 0);
    std::string after = read_file("mm.DBT");
    EXPECT_EQ(after.substr(512, 512), before.substr(512, 512));   // old blocks untouched
    // Block 0 is the header, 1 the old text and 2 the new one, so 3 is free next.
    EXPECT_EQ(u32_at(after, 0), 3u);
    EXPECT_EQ(read(1), "new");
    EXPECT_EQ(kit_field_long(m_), 2);
}

TEST_F(MemoTest, ReadOfAnotherRecordKeepsThePosition) {
    for (const char* t : {"one", "two"}) {
        kit_blank();
        ASSERT_EQ(kit_memo_write(m_, 0, t, -1), 0);
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_EQ(kit_go(2), 0);
    EXPECT_EQ(read(1), "one");
    EXPECT_EQ(kit_recno(), 2);
    EXPECT_EQ(read(2), "two");
    EXPECT_EQ(read(3), "<error>");
    EXPECT_EQ(kit_error(), KIT_E_RECNO);
}

TEST_F(MemoTest, ForeignPointersAndEndings) {
    kit_close_all();
    // Block 1: a single 0x1A; block 2: the last block short (no padding).
    std::string dbt(512, '\0');
    dbt[0] = 3;
    std::string b1 = "single end\x1A";
    // The z filler would show up in the text if reading went on past a single 0x1A to look for a
    // pair.
    b1.resize(512, 'z');
    dbt += b1 + "short last";
    write_file("mm.DBT", dbt);
    std::string dbf = read_file("mm.DBF");
    size_t hl = 33 + 64;
    // Each record is 13 bytes: the deletion flag, 2 for ID and 10 for M.
    std::string recs = std::string("  1") + "0000000001"   // leading zeros
                       + "  2" + "         2"             // the short last block
                       + "  3" + "         9"             // beyond the file
                       + "  4" + "          "             // no memo
                       + "  5" + "         0";            // 0 = no memo
    dbf = dbf.substr(0, hl) + recs + "\x1A";
    // Low byte of the header's record count, which must agree with the five records written.
    dbf[4] = 5;
    write_file("mm.DBF", dbf);
    ASSERT_GE(kit_use("mm"), 0);
    m_ = kit_field_ref("M");
    EXPECT_EQ(read(1), "single end");
    EXPECT_EQ(read(2), "short last");
    errors_seen().clear();
    // Block 9 would begin at 4608, past the 1034 bytes of the file.
    EXPECT_EQ(read(3), "<error>");
    EXPECT_EQ(kit_error(), KIT_E_MEMO);
    EXPECT_EQ(errors_seen().size(), 1u);
    EXPECT_EQ(read(4), "");
    EXPECT_EQ(read(5), "");
}

TEST_F(MemoTest, RefusalsChangeNothing) {
    kit_blank();
    std::string before = read_file("mm.DBT");
    // 0x1A ends a memo, so text holding it could not be read back whole. The literal is split
    // because "\x1Acd" would take c and d as hex digits.
    std::string bad = std::string("ab\x1A") + "cd";
    EXPECT_EQ(kit_memo_write(m_, 0, bad.c_str(), long(bad.size())), -1);
    EXPECT_EQ(kit_error(), KIT_E_MEMO);
    EXPECT_EQ(kit_memo_write(kit_field_ref("ID"), 0, "x", 1), -1);
    EXPECT_EQ(kit_error(), KIT_E_FIELD);
    EXPECT_EQ(read_file("mm.DBT"), before);
    EXPECT_EQ(kit_memo_write(m_, 0, "", 0), 0);   // empty text: no memo
    EXPECT_EQ(kit_field_str(m_), "          ");
    EXPECT_EQ(read_file("mm.DBT"), before);
    char tiny[1];
    // Size 0 leaves no room even for the closing NUL.
    EXPECT_EQ(kit_memo_read(m_, 0, tiny, 0), -1);
}

TEST_F(MemoTest, DamagedNextFreeIsRefused) {
    kit_close_all();
    std::string dbt = read_file("mm.DBT");
    dbt[0] = 0;
    dbt[1] = 0;
    // With the other bytes 0 the next free block reads 0x100000, or 1048576, in a file of one
    // block.
    dbt[2] = 0x10;   // far beyond the file
    write_file("mm.DBT", dbt);
    ASSERT_GE(kit_use("mm"), 0);
    kit_blank();
    EXPECT_EQ(kit_memo_write(kit_field_ref("M"), 0, "text", 4), -1);
    EXPECT_EQ(kit_error(), KIT_E_CORRUPT);
    EXPECT_EQ(file_size("mm.DBT"), 512);
}
