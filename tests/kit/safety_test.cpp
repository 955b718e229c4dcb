// Data safety of the kit where a caller's mistake could cost data: an index
// created (safety off) over a file an open table needs, and a table create
// that fails half-way.
#include "kit_fixture.h"

#include <sys/wait.h>

using namespace kittest;

class SafetyTest : public KitTest {
protected:
    // A table T of two records with a memo field, an index T.NDX on NAME.
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_GE(make("T", {def("NAME", 'C', 8), def("NOTE", 'M', 10)}), 0);
        long name = kit_field_ref("NAME");
        for (const char* n : {"bravo", "alpha"}) {
            kit_blank();
            kit_replace(name, n);
            ASSERT_EQ(kit_append(), 0);
        }
        ASSERT_GE(kit_index_create("T", "NAME", 0, 1), 0);
    }
};

TEST_F(SafetyTest, IndexIsNeverCreatedOverTheTableOrItsMemoFile) {
    const std::string dbf = read_file("T.DBF"), dbt = read_file("T.DBT");
    for (const char* name : {"T.DBF", "t.dbf", "T.DBT"}) {
        SCOPED_TRACE(name);
        errors_seen().clear();
        EXPECT_LT(kit_index_create(name, "NAME", 0, 0), 0);
        EXPECT_FALSE(errors_seen().empty());
        EXPECT_TRUE(read_file("T.DBF") == dbf) << "T.DBF changed";
        EXPECT_TRUE(read_file("T.DBT") == dbt) << "T.DBT changed";
    }
    // The table still works, and so does the index it had.
    EXPECT_EQ(kit_reccount(), 2);
    EXPECT_EQ(kit_seek("alpha"), 0);
    EXPECT_EQ(kit_recno(), 2);
}

TEST_F(SafetyTest, IndexOfAnotherOpenTableIsNotReplaced) {
    // U has its own index U.NDX; creating an index of T under that name
    // would leave U maintaining a tree of T's keys.
    ASSERT_GE(make("U", {def("CODE", 'C', 4)}), 0);
    kit_blank();
    kit_replace(kit_field_ref("CODE"), "zz");
    ASSERT_EQ(kit_append(), 0);
    ASSERT_GE(kit_index_create("U", "CODE", 0, 1), 0);
    const std::string before = read_file("U.NDX");
    ASSERT_GE(kit_select(kit_ref("T")), 0);
    EXPECT_LT(kit_index_create("U", "NAME", 0, 0), 0);
    EXPECT_TRUE(read_file("U.NDX") == before) << "U.NDX changed";
}

TEST_F(SafetyTest, FailedCreateLeavesTheOldMemoFileAlone) {
    // V.DBF is a directory: the table cannot be created, and the memo file
    // V.DBT that is there already must not be replaced by an empty one.
    ASSERT_EQ(mkdir("V.DBF", 0755), 0);
    const std::string memo(1024, 'm');
    write_file("V.DBT", memo);
    KitFieldDef fields[] = {def("NOTE", 'M', 10)};
    EXPECT_LT(kit_create("V", 1, fields, 0), 0);
    EXPECT_FALSE(errors_seen().empty());
    EXPECT_TRUE(read_file("V.DBT") == memo) << "V.DBT replaced";
    // Nothing is left behind beside them.
    int entries = 0;
    char name[14];
    for (int r = kit_file_first("*", name); r == 0; r = kit_file_next(name)) ++entries;
    EXPECT_EQ(entries, 4);   // T.DBF, T.DBT, T.NDX, V.DBT (V.DBF is a directory)
}

// An index that cannot be written (a read-only file) must stop appends,
// writes and packs before the table changes: otherwise the table would move
// on and the index would be left stale. The work runs in a child that gives
// up root, since root may write any file.
TEST_F(SafetyTest, ReadOnlyIndexStopsChangesBeforeTheTableMoves) {
    kit_close_all();
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    ASSERT_EQ(chmod("T.DBF", 0666), 0);
    ASSERT_EQ(chmod("T.DBT", 0666), 0);
    ASSERT_EQ(chmod("T.NDX", 0444), 0);
    const std::string dbf = read_file("T.DBF"), ndx = read_file("T.NDX");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        kit_reset();
        kit_set_error_handler(record_error);
        if (kit_use("T") < 0 || kit_index_open("T") < 0) _exit(11);
        kit_blank();
        kit_replace(kit_field_ref("NAME"), "charlie");
        if (kit_append() != -1 || kit_error() != KIT_E_READ_ONLY) _exit(12);
        if (kit_go(1) != 0) _exit(13);
        kit_replace(kit_field_ref("NAME"), "zulu");
        if (kit_write(1) != -1 || kit_error() != KIT_E_READ_ONLY) _exit(14);
        if (kit_delete(2) != 0) _exit(15);   // a deletion mark leaves every key as it is
        if (kit_recall(2) != 0) _exit(16);
        if (kit_pack() != -1 || kit_error() != KIT_E_READ_ONLY) _exit(17);
        _exit(kit_reccount() == 2 ? 0 : 18);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(read_file("T.DBF").substr(4, 4) == dbf.substr(4, 4)) << "the record count changed";
    EXPECT_TRUE(read_file("T.DBF").substr(32) == dbf.substr(32)) << "the records changed";
    EXPECT_TRUE(read_file("T.NDX") == ndx) << "T.NDX changed";
}
