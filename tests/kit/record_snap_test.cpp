// Record pages of shared mode: records read are kept as pages of one
// version of the table for the snapshot time after they were validated.
// Another process's change (through the kit, or by a tool that keeps no
// lock and no count) is seen once that time has passed; a change through
// this process is seen at once.
#include "kit_fixture.h"
#include "kit/ndx/ndx.h"

#include <fcntl.h>

namespace {

using namespace kittest;

int64_t clock_now = 1000000000;
int64_t test_clock() { return clock_now; }
void pass_snapshot_time() { clock_now += ndx::settings().snapshot_ns; }

class RecordPages : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_GE(make("P", {def("NAME", 'C', 10)}), 0);
        for (int i = 1; i <= 300; ++i) {
            kit_blank();
            kit_replace_str(kit_field_ref("NAME"), ("A" + std::to_string(i)).c_str());
            ASSERT_EQ(kit_append(), 0);
        }
        ndx::settings().clock_ns = &test_clock;
    }
    static std::string name_of(long rec) {
        if (kit_go(rec) != 0) return "(none)";
        std::string s = kit_field_str(kit_field_ref("NAME"));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST_F(RecordPages, AnotherProcessesChangeIsSeenOnceTheSnapshotTimeHasPassed) {
    pass_snapshot_time();
    EXPECT_EQ(name_of(7), "A7");
    EXPECT_EQ(name_of(250), "A250");
    ASSERT_EQ(child_exit_code(start_child([] {
                  kit_reset();
                  if (kit_use("P") < 0) return 10;
                  if (kit_go(7) != 0 || kit_replace_str(kit_field_ref("NAME"), "CHANGED") != 0) return 11;
                  return kit_write(7) == 0 ? 0 : 12;
              })),
              0);
    // Within the snapshot time the version kept, past it the change.
    EXPECT_EQ(name_of(7), "A7");
    pass_snapshot_time();
    EXPECT_EQ(name_of(7), "CHANGED");
    EXPECT_EQ(name_of(250), "A250");
}

TEST_F(RecordPages, AWriterThatKeepsNoCountIsNoticedByTheFileTimes) {
    pass_snapshot_time();
    EXPECT_EQ(name_of(9), "A9");
    // Record 9 rewritten in place without locks, the count untouched, and
    // the file given a modification time of its own.
    const std::string head = read_file("P.DBF");
    const uint32_t hl = u16_at(head, 8), rl = u16_at(head, 10);
    int fd = ::open("P.DBF", O_WRONLY);
    ASSERT_GE(fd, 0);
    const char rec[] = " FOREIGN   ";
    ASSERT_EQ(::pwrite(fd, rec, rl, off_t(hl) + off_t(8) * rl), static_cast<ssize_t>(rl));
    struct timespec times[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    pass_snapshot_time();
    EXPECT_EQ(name_of(9), "FOREIGN");
}

TEST_F(RecordPages, ThisProcesssChangesAreSeenAtOnce) {
    pass_snapshot_time();
    EXPECT_EQ(name_of(5), "A5");
    ASSERT_EQ(kit_replace_str(kit_field_ref("NAME"), "MINE"), 0);
    ASSERT_EQ(kit_write(5), 0);
    EXPECT_EQ(name_of(5), "MINE");
    ASSERT_EQ(kit_delete(6), 0);
    ASSERT_EQ(kit_go(6), 0);
    EXPECT_EQ(kit_record_buffer()[0], '*');
}

}  // namespace
