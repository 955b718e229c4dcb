// An index left behind by a process killed in a change: found by the stamp
// in its header when it is opened and rebuilt with a notice; left alone
// while another process has the table open, and never the source of an
// entry number a record already holds.
#include "kit_fixture.h"

#include "kit/ndx/ndx.h"

using namespace kittest;

namespace {

class IndexStamp : public KitTest {
protected:
    // T with records numbered 1..n, indexed by I on NUM.
    void make_indexed(int n) {
        ASSERT_GE(make("T", {def("NUM", 'N', 5), def("NAME", 'C', 8)}), 0);
        ASSERT_GE(kit_index_create("I", "NUM", 1, 0), 0);
        for (int i = 1; i <= n; ++i) append(i);
        ASSERT_EQ(kit_close_all(), 0);
    }
    void append(long num) {
        kit_blank();
        kit_replace_long(kit_field_ref("NUM"), num);
        kit_replace_str(kit_field_ref("NAME"), ("N" + std::to_string(num)).c_str());
        ASSERT_EQ(kit_append(), 0);
    }
    // Appends to T with I closed: the index knows nothing of them, as after
    // a kill between a record and its index.
    void append_unindexed(std::initializer_list<long> nums) {
        ASSERT_GE(kit_use("T"), 0);
        for (long n : nums) append(n);
        ASSERT_EQ(kit_close_all(), 0);
    }
    // The records of I in index order.
    std::vector<long> walk() {
        std::vector<long> out;
        for (int r = kit_top(); r == 0 && !kit_eof(); r = kit_skip(1)) out.push_back(kit_recno());
        return out;
    }
    ndx::File::Stamp stamp_of(const char* path) {
        ndx::File f;
        EXPECT_EQ(ndx::open(f, path), 0);
        return f.stamp;
    }
};

}  // namespace

TEST_F(IndexStamp, AppendsTheIndexMissedAreFoundAtTheNextOpenAndRebuilt) {
    ASSERT_NO_FATAL_FAILURE(make_indexed(3));
    EXPECT_EQ(stamp_of("I.NDX").records, 3u);
    ASSERT_NO_FATAL_FAILURE(append_unindexed({4, 5}));
    EXPECT_EQ(stamp_of("I.NDX").records, 3u);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    const std::vector<std::string> notices = kit_take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "I.NDX was behind T.DBF (it held 3 of the 5 records): it has been rebuilt.");
    EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(kit_seek_num(5), 0);
    EXPECT_TRUE(kit_take_notices().empty());
    EXPECT_TRUE(errors_seen().empty());
    ASSERT_EQ(kit_close_all(), 0);
    EXPECT_EQ(stamp_of("I.NDX").records, 5u);
}

TEST_F(IndexStamp, AKeyChangeCutShortAndAPackedTablesOldIndexAreRebuilt) {
    ASSERT_NO_FATAL_FAILURE(make_indexed(5));
    {
        // A change begun and never finished.
        ndx::File f;
        ASSERT_EQ(ndx::open(f, "I.NDX"), 0);
        ASSERT_EQ(ndx::change_begin(f), 0);
    }
    EXPECT_EQ(stamp_of("I.NDX").busy, 1u);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    std::vector<std::string> notices = kit_take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("a change to it was cut short"), std::string::npos) << notices[0];
    // The old index of a table packed after it.
    const std::string old_index = read_file("I.NDX");
    ASSERT_EQ(kit_delete(2), 0);
    ASSERT_EQ(kit_delete(4), 0);
    ASSERT_EQ(kit_pack(), 0);
    ASSERT_EQ(kit_close_all(), 0);
    write_file("I.NDX", old_index);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    notices = kit_take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("made for 5 records, the table has 3"), std::string::npos) << notices[0];
    EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3}));
    EXPECT_TRUE(errors_seen().empty());
    ASSERT_EQ(kit_close_all(), 0);
    EXPECT_EQ(stamp_of("I.NDX").busy, 0u);
}

TEST_F(IndexStamp, EditsKeepTheStampCurrentInSharedAndHeldMode) {
    ASSERT_NO_FATAL_FAILURE(make_indexed(3));
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    ASSERT_EQ(kit_go(2), 0);
    kit_replace_long(kit_field_ref("NUM"), 20);
    ASSERT_EQ(kit_write(2), 0);
    EXPECT_EQ(stamp_of("I.NDX").busy, 0u);
    ASSERT_EQ(kit_lock_table(0), 0);
    ASSERT_EQ(kit_go(3), 0);
    kit_replace_long(kit_field_ref("NUM"), 30);
    ASSERT_EQ(kit_write(3), 0);
    append(40);
    // Held: the file says a change is under way until it is written back.
    EXPECT_EQ(stamp_of("I.NDX").busy, 1u);
    ASSERT_EQ(kit_unlock_table(), 0);
    const ndx::File::Stamp s = stamp_of("I.NDX");
    EXPECT_EQ(s.busy, 0u);
    EXPECT_EQ(s.records, 4u);
    ASSERT_EQ(kit_close_all(), 0);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    EXPECT_TRUE(kit_take_notices().empty());
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(IndexStamp, WhileAnotherHasTheTableOpenNothingIsRepairedAndNoNumberIsReused) {
    ASSERT_NO_FATAL_FAILURE(make_indexed(3));
    ASSERT_NO_FATAL_FAILURE(append_unindexed({4, 5}));
    int go[2], ready[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = start_child([&] {
        if (kit_use("T") < 0) return 1;
        (void)!write(ready[1], "r", 1);
        char c;
        (void)!read(go[0], &c, 1);
        return 0;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    EXPECT_TRUE(kit_take_notices().empty());
    EXPECT_EQ(stamp_of("I.NDX").records, 3u);
    // The index's last number is 3; records 4 and 5 hold 4 and 5.
    kit_blank();
    ASSERT_EQ(kit_append_serial(kit_field_ref("NUM")), 0);
    EXPECT_EQ(kit_field_long(kit_field_ref("NUM")), 6);
    ASSERT_EQ(kit_close_all(), 0);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    EXPECT_EQ(child_exit_code(child), 0);
    // Alone now: repaired at the open.
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    EXPECT_EQ(kit_take_notices().size(), 1u);
    EXPECT_EQ(walk(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
}

TEST_F(IndexStamp, AnIndexWithoutAStampIsWalkedOnceAndStampedOrRebuilt) {
    ASSERT_NO_FATAL_FAILURE(make_indexed(4));
    // The same index as another tool writes it: no stamp.
    std::string bytes = read_file("I.NDX");
    bytes.replace(500, 12, std::string(12, '\0'));
    write_file("I.NDX", bytes);
    EXPECT_FALSE(stamp_of("I.NDX").present);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    EXPECT_TRUE(kit_take_notices().empty());
    ASSERT_EQ(kit_close_all(), 0);
    EXPECT_TRUE(stamp_of("I.NDX").present);
    EXPECT_EQ(stamp_of("I.NDX").records, 4u);
    // Without a stamp and short of a record: rebuilt.
    write_file("I.NDX", bytes);
    ASSERT_NO_FATAL_FAILURE(append_unindexed({5}));
    kit_set_index_repair(false);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    EXPECT_TRUE(kit_take_notices().empty());   // used as found
    EXPECT_EQ(walk().size(), 4u);
    ASSERT_EQ(kit_close_all(), 0);
    kit_set_index_repair(true);
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    const std::vector<std::string> notices = kit_take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("did not hold the records"), std::string::npos) << notices[0];
    EXPECT_EQ(walk().size(), 5u);
}

TEST_F(IndexStamp, AnIndexWithoutAStampWhoseTreeIsDamagedIsRebuiltNotStamped) {
    // Enough records for a root above the leaves.
    ASSERT_NO_FATAL_FAILURE(make_indexed(100));
    std::string bytes = read_file("I.NDX");
    bytes.replace(500, 12, std::string(12, '\0'));
    // The root's first separator lowered below every key of its child: the
    // leaves still list every record in order, but a seek goes astray.
    const uint32_t root = uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
    ASSERT_GT(root, 0u);
    const double low = -1e9;
    char key[sizeof low];
    std::memcpy(key, &low, sizeof low);
    bytes.replace(size_t(root) * 512 + 4 + 8, sizeof key, std::string(key, sizeof key));
    write_file("I.NDX", bytes);
    {
        ndx::File f;
        ASSERT_EQ(ndx::open(f, "I.NDX"), 0);
        std::string problem;
        ASSERT_NE(ndx::check(f, problem), 0) << "the fixture is damaged";
    }
    ASSERT_GE(kit_use("T"), 0);
    ASSERT_GE(kit_index_open("I"), 0);
    const std::vector<std::string> notices = kit_take_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("its tree was damaged"), std::string::npos) << notices[0];
    EXPECT_EQ(kit_seek_num(5), 0);
    EXPECT_EQ(kit_recno(), 5);
    ASSERT_EQ(kit_close_all(), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, "I.NDX"), 0);
    std::string problem;
    EXPECT_EQ(ndx::check(f, problem), 0) << problem;
    EXPECT_EQ(f.stamp.records, 100u);
}
