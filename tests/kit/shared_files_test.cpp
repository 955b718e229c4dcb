// Files several processes create, number and rebuild at once: creation
// with safety on has exactly one winner, kit_use_or_create always ends on
// the winner's table, serial numbers are taken under the append lock, and
// a handle of an index that another process rebuilds moves to the new file.
#include "kit_fixture.h"

#include <set>

namespace {

using namespace kittest;

const std::vector<KitFieldDef> kFields = {def("NUM", 'N', 5), def("WHO", 'C', 4), def("NOTE", 'M', 10)};

class SharedFiles : public KitTest {};

}  // namespace

TEST_F(SharedFiles, CreationWithSafetyHasExactlyOneWinner) {
    for (int round = 0; round < 20; ++round) {
        std::remove("T.DBF");
        std::remove("T.DBT");
        std::vector<pid_t> kids;
        for (int i = 0; i < 4; ++i) {
            kids.push_back(start_child([] {
                const int r = kit_create("T", int(kFields.size()), kFields.data(), 1);
                return r >= 0 ? 0 : kit_error() == KIT_E_EXISTS ? 1 : 2;
            }));
        }
        int won = 0, lost = 0;
        for (pid_t p : kids) {
            const int rc = child_exit_code(p);
            won += rc == 0;
            lost += rc == 1;
        }
        EXPECT_EQ(won, 1) << "round " << round;
        EXPECT_EQ(lost, 3) << "round " << round;
        ASSERT_GE(kit_use("T"), 0);
        EXPECT_EQ(kit_field_count(), 3);
        kit_close_all();
    }
}

TEST_F(SharedFiles, UseOrCreateAtOnceEndsOnOneTableWithEveryAppend) {
    for (int round = 0; round < 20; ++round) {
        std::remove("T.DBF");
        std::remove("T.DBT");
        std::vector<pid_t> kids;
        for (int i = 0; i < 4; ++i) {
            kids.push_back(start_child([i] {
                if (kit_use_or_create("T", int(kFields.size()), kFields.data()) < 0) return 100 + kit_error() / 10;
                kit_blank();
                kit_replace_str(kit_field_ref("WHO"), std::to_string(i).c_str());
                return kit_append_serial(kit_field_ref("NUM")) == 0 && errors_seen().empty() ? 0 : 11;
            }));
        }
        for (pid_t p : kids) EXPECT_EQ(child_exit_code(p), 0) << "round " << round;
        ASSERT_GE(kit_use("T"), 0);
        ASSERT_EQ(kit_reccount(), 4) << "round " << round;
        std::set<long> nums;
        std::set<std::string> who;
        for (long r = 1; r <= 4; ++r) {
            ASSERT_EQ(kit_go(r), 0);
            nums.insert(kit_field_long(kit_field_ref("NUM")));
            who.insert(kit_trim(kit_field_str(kit_field_ref("WHO")).c_str()));
        }
        EXPECT_EQ(nums, (std::set<long>{1, 2, 3, 4}));
        EXPECT_EQ(who, (std::set<std::string>{"0", "1", "2", "3"}));
        kit_close_all();
    }
}

TEST_F(SharedFiles, SerialNumbersFollowTheHighestInUse) {
    ASSERT_GE(make("S", {def("NUM", 'N', 2), def("WHO", 'C', 4)}), 0);
    const long num = kit_field_ref("NUM");
    kit_blank();
    ASSERT_EQ(kit_append_serial(num), 0);
    EXPECT_EQ(kit_field_long(num), 1);
    // Without an index the records are read; a number set by hand counts.
    kit_blank();
    kit_replace_long(num, 40);
    ASSERT_EQ(kit_append(), 0);
    kit_blank();
    ASSERT_EQ(kit_append_serial(num), 0);
    EXPECT_EQ(kit_field_long(num), 41);
    // With an index on the field alone its last key is used (deleted
    // records keep their numbers).
    ASSERT_GE(kit_index_create("S1", "NUM", 1, 1), 0);
    ASSERT_EQ(kit_delete(3), 0);
    kit_blank();
    ASSERT_EQ(kit_append_serial(num), 0);
    EXPECT_EQ(kit_field_long(num), 42);
    // The field holds two digits: after 99 nothing is appended.
    kit_blank();
    kit_replace_long(num, 99);
    ASSERT_EQ(kit_append(), 0);
    const long before = kit_reccount();
    kit_blank();
    EXPECT_EQ(kit_append_serial(num), -1);
    EXPECT_EQ(kit_error(), KIT_E_NO_NUMBER);
    EXPECT_EQ(kit_reccount(), before);
    // Only a numeric field of the current table.
    EXPECT_EQ(kit_append_serial(kit_field_ref("WHO")), -1);
    EXPECT_EQ(kit_error(), KIT_E_FIELD);
}

TEST_F(SharedFiles, AnOpenIndexFollowsARebuildOfAnotherProcess) {
    ASSERT_GE(make("R", {def("NAME", 'C', 8)}), 0);
    ASSERT_GE(kit_index_create("R1", "NAME", 0, 1), 0);
    for (const char* n : {"BRAVO", "ALPHA"}) {
        kit_blank();
        kit_replace_str(kit_field_ref("NAME"), n);
        ASSERT_EQ(kit_append(), 0);
    }
    // Another process rebuilds R1 while this one has it open.
    EXPECT_EQ(child_exit_code(start_child([] {
                  kit_reset();
                  if (kit_use("R") < 0) return 10;
                  return kit_index_create("R1", "NAME", 0, 0) >= 0 ? 0 : 11;
              })),
              0);
    // Our append goes into the new file, and our seeks read it.
    kit_blank();
    kit_replace_str(kit_field_ref("NAME"), "CHARLIE");
    ASSERT_EQ(kit_append(), 0);
    EXPECT_EQ(kit_seek("CHARLIE"), 0);
    EXPECT_EQ(kit_recno(), 3);
    kit_close_all();
    ASSERT_GE(kit_use("R"), 0);
    ASSERT_GE(kit_index_open("R1"), 0);
    std::vector<long> order;
    for (int r = kit_top(); r == 0 && !kit_eof(); r = kit_skip(1)) order.push_back(kit_recno());
    EXPECT_EQ(order, (std::vector<long>{2, 1, 3}));
}

TEST_F(SharedFiles, ZapEmptiesTableAndIndexesOnlyWhenAlone) {
    ASSERT_GE(make("Z", {def("NAME", 'C', 6)}), 0);
    ASSERT_GE(kit_index_create("Z1", "NAME", 0, 1), 0);
    for (const char* n : {"ONE", "TWO", "THREE"}) {
        kit_blank();
        kit_replace_str(kit_field_ref("NAME"), n);
        ASSERT_EQ(kit_append(), 0);
    }
    const std::string before = read_file("Z.DBF");
    // Another process has the table open: nothing changes.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t holder = start_child([&] {
        kit_reset();
        if (kit_use("Z") < 0) return 10;
        char c = 1;
        return write(ready[1], &c, 1) == 1 && read(go[0], &c, 1) == 1 ? 0 : 11;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(kit_zap(), -1);
    EXPECT_EQ(kit_error(), KIT_E_IN_USE);
    EXPECT_EQ(read_file("Z.DBF"), before);
    ASSERT_EQ(write(go[1], &c, 1), 1);
    EXPECT_EQ(child_exit_code(holder), 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    // Alone: the file is cut to its header and the end mark, the index emptied.
    ASSERT_EQ(kit_zap(), 0);
    EXPECT_EQ(kit_reccount(), 0);
    EXPECT_EQ(file_size("Z.DBF"), long(33 + 32 + 1));
    EXPECT_EQ(kit_seek("ONE"), 3);
    kit_blank();
    kit_replace_str(kit_field_ref("NAME"), "NEW");
    ASSERT_EQ(kit_append(), 0);
    EXPECT_EQ(kit_seek("NEW"), 0);
    EXPECT_EQ(kit_recno(), 1);
}
