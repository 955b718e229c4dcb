// The whole-table lock and the held mode it allows: work done under it
// leaves the files byte for byte as the same work done step by step (also
// with a tiny block cache that is written back and emptied all the time),
// other processes wait or are refused while it is held and then see every
// record and index entry, and a process killed while appending under it
// loses no record whose append returned.
#include "kit_fixture.h"
#include "../require_tool.h"
#include "xbase_listing.h"

#include "kit/ndx/ndx.h"

#include <csignal>
#include <random>
#include <sys/wait.h>

using namespace kittest;

namespace {

struct Row {
    std::string name, amount, city;
};

Row random_row(std::mt19937& rng) {
    Row r;
    for (int i = 0; i < 8; ++i) r.name += char('A' + rng() % 6);   // many duplicates
    r.amount = std::to_string(long(rng() % 2000000) - 1000000) + ".25";
    r.city = "CITY NUMBER " + std::to_string(rng() % 50);
    return r;
}

void put_row(const Row& r) {
    kit_blank();
    kit_replace_str(kit_field_ref("NAME"), r.name.c_str());
    kit_replace(kit_field_ref("AMOUNT"), r.amount.c_str());
    kit_replace_str(kit_field_ref("CITY"), r.city.c_str());
}

const char* const kIndexExprs[] = {"NAME", "AMOUNT", "CITY+NAME"};

// How the mixed work runs: step by step, under the table lock, or under
// the exclusive open (both with a flush in between).
enum Mode { STEP_BY_STEP, TABLE_LOCK, EXCLUSIVE };

// Creates table `prefix` with three indexes (prefix + "1".."3") and does
// the same mixed work on it: appends that split nodes at every level,
// writes that move keys, deletions, a pack and appends after it.
void mixed_work(const std::string& prefix, Mode mode) {
    const bool locked = mode != STEP_BY_STEP;
    std::vector<KitFieldDef> defs = {def("NAME", 'C', 10), def("AMOUNT", 'N', 12, 2), def("CITY", 'C', 20)};
    ASSERT_GE(kit_create(prefix.c_str(), 3, defs.data(), 1), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(kit_index_create((prefix + std::to_string(i + 1)).c_str(), kIndexExprs[i], 0, 1), 0);
    std::mt19937 rng(7);
    if (locked) {
        ASSERT_EQ(mode == TABLE_LOCK ? kit_lock_table(0) : kit_exclusive(1), 0);
    }
    for (int i = 0; i < 900; ++i) {
        put_row(random_row(rng));
        ASSERT_EQ(kit_append(), 0);
        if (locked && i == 450) {
            ASSERT_EQ(kit_flush(-1), 0);
        }
    }
    for (int i = 0; i < 60; ++i) {
        long rec = long(rng() % 900) + 1;
        ASSERT_EQ(kit_go(rec), 0);
        kit_replace_str(kit_field_ref("NAME"), random_row(rng).name.c_str());
        ASSERT_EQ(kit_write(rec), 0);
    }
    for (int i = 0; i < 40; ++i) ASSERT_EQ(kit_delete(long(rng() % 900) + 1), 0);
    ASSERT_EQ(kit_pack(), 0);
    for (int i = 0; i < 200; ++i) {
        put_row(random_row(rng));
        ASSERT_EQ(kit_append(), 0);
    }
    // A walk in index order under the lock sees the changes kept in memory.
    ASSERT_EQ(kit_index_select(kit_index_ref((prefix + "1").c_str())), kit_index_ref((prefix + "3").c_str()));
    ASSERT_EQ(kit_top(), 0);
    long seen = 0;
    std::string last;
    do {
        std::string name = kit_field_str(kit_field_ref("NAME"));
        EXPECT_LE(last, name);
        last = name;
        ++seen;
    } while (kit_skip(1) == 0);
    EXPECT_EQ(seen, kit_reccount());
    if (locked) {
        ASSERT_EQ(mode == TABLE_LOCK ? kit_unlock_table() : kit_exclusive(0), 0);
    }
    ASSERT_EQ(kit_close_all(), 0);
}

}  // namespace

class TableLockTest : public KitTest {
protected:
    void TearDown() override {
        ndx::settings_reset();
        KitTest::TearDown();
    }
};

TEST_F(TableLockTest, LockedWorkLeavesTheFilesAsStepByStep) {
    // The default caches, and caches so small that they are written back
    // and emptied (or records read again) between almost every two steps.
    struct Bounds {
        size_t blocks;
        long record_bytes;
    };
    for (Bounds b : {Bounds{131072, 64L << 20}, Bounds{3, 65536}, Bounds{0, 0}}) {
        for (Mode mode : {TABLE_LOCK, EXCLUSIVE}) {
            SCOPED_TRACE("cache of " + std::to_string(b.blocks) + " blocks, " + std::to_string(b.record_bytes) +
                         " record bytes, " + (mode == TABLE_LOCK ? "table lock" : "exclusive open"));
            ndx::settings().cache_blocks = b.blocks;
            kit_set_record_cache(b.record_bytes);
            ASSERT_NO_FATAL_FAILURE(mixed_work("S", STEP_BY_STEP));
            ASSERT_NO_FATAL_FAILURE(mixed_work("L", mode));
            EXPECT_TRUE(read_file("S.DBF") == read_file("L.DBF"));
            for (int i = 1; i <= 3; ++i) {
                std::string s = read_file("S" + std::to_string(i) + ".NDX"), l = read_file("L" + std::to_string(i) + ".NDX");
                EXPECT_GT(s.size(), 512u * 20);
                EXPECT_TRUE(s == l) << "index " << i << " differs";
            }
            EXPECT_EQ(ndx::cache_use().blocks, 0u);   // everything let go
            for (const char* f : {"S.DBF", "L.DBF", "S1.NDX", "S2.NDX", "S3.NDX", "L1.NDX", "L2.NDX", "L3.NDX"})
                std::remove(f);
        }
    }
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(TableLockTest, IndependentReaderAgreesAfterLockedWork) {
    REQUIRE_TOOL(xbase_present(), "XBase::Index (Debian's libdbd-xbase-perl)");
    ASSERT_NO_FATAL_FAILURE(mixed_work("L", TABLE_LOCK));
    ASSERT_NO_FATAL_FAILURE(mixed_work("X", EXCLUSIVE));
    for (std::string path : {"L1.NDX", "L2.NDX", "L3.NDX", "X1.NDX", "X2.NDX", "X3.NDX"}) {
        const bool numeric = path[1] == '2';
        int status = 0;
        std::string theirs = perl_listing(path, numeric, status);
        ASSERT_EQ(status, 0) << theirs;
        EXPECT_EQ(theirs, our_listing(path)) << path;
    }
}

TEST_F(TableLockTest, RecordLocksTakenUnderItStayAfterTheRelease) {
    ASSERT_GE(make("rl", {def("ID", 'N', 4)}), 0);
    for (int i = 0; i < 3; ++i) {
        kit_blank();
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_EQ(kit_lock_table(0), 0);
    EXPECT_EQ(kit_table_locked(), 1);
    ASSERT_EQ(kit_lock(2, 0), 0);
    ASSERT_EQ(kit_unlock_table(), 0);
    EXPECT_EQ(kit_table_locked(), 0);
    // Another process: record 2 is still ours, the rest of the table is free.
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        kit_set_error_handler(record_error);
        bool ok = kit_use("rl") >= 0 && kit_lock(2, 0) == -2 && kit_lock(1, 0) == 0 && kit_lock(3, 0) == 0 &&
                  kit_lock_table(0) == -2;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(TableLockTest, OthersWaitOrAreRefusedAndThenSeeEverything) {
    ASSERT_GE(make("shr", {def("NAME", 'C', 10), def("AMOUNT", 'N', 12, 2), def("CITY", 'C', 20)}), 0);
    ASSERT_GE(kit_index_create("SHR1", "NAME", 0, 1), 0);
    ASSERT_GE(kit_index_create("SHR2", "AMOUNT", 0, 1), 0);
    ASSERT_EQ(kit_lock_table(0), 0);
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        kit_set_error_handler(record_error);
        char c = 0;
        auto say = [&] { return write(to_parent[1], "x", 1) == 1; };
        bool ok = kit_use("shr") >= 0 && kit_index_open("SHR2") >= 0 && kit_index_open("SHR1") >= 0;
        // Refused at once while the parent holds the table.
        ok = ok && kit_lock_table(0) == -2 && kit_reccount() == 0;
        ok = ok && say() && read(to_child[0], &c, 1) == 1;   // the parent has appended
        // This append waits for the header lock until the parent lets go.
        ok = ok && say();
        kit_blank();
        kit_replace_str(kit_field_ref("NAME"), "CHILD");
        ok = ok && kit_append() == 0 && kit_recno() == 301;
        // Every record of the parent is in both indexes.
        std::mt19937 rng(11);
        for (int i = 0; ok && i < 300; ++i) {
            Row r = random_row(rng);
            ok = kit_index_select(kit_index_ref("SHR1")) >= 0 && kit_seek(r.name.c_str()) == 0 &&
                 kit_index_select(kit_index_ref("SHR2")) >= 0 && kit_seek_num(std::atof(r.amount.c_str())) == 0;
        }
        ok = ok && kit_reccount() == 301;
        _exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(to_parent[0], &c, 1), 1);
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        put_row(random_row(rng));
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_EQ(write(to_child[1], "x", 1), 1);
    ASSERT_EQ(read(to_parent[0], &c, 1), 1);
    usleep(300 * 1000);   // the child is waiting on its append now
    ASSERT_EQ(kit_unlock_table(), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(kit_reccount(), 301);
}

#ifdef DBFKIT_PATH
TEST_F(TableLockTest, KilledWhileAppendingLockedLosesNoReturnedAppend) {
    std::vector<KitFieldDef> defs = {def("NAME", 'C', 10), def("N", 'N', 8)};
    std::mt19937 rng(3);
    std::string expected;   // "copy returned count" lines for the independent reader
    std::string seen;       // what it should say of them
    int rebuilt = 0;        // rounds whose indexes the check named
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kit_reset();
        kit_set_error_handler(record_error);
        std::system("rm -f K.DBF KN.NDX KV.NDX");
        ASSERT_GE(kit_create("K", 2, defs.data(), 1), 0);
        ASSERT_GE(kit_index_create("KN", "NAME", 0, 1), 0);
        ASSERT_GE(kit_index_create("KV", "N", 0, 1), 0);
        kit_close_all();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            kit_reset();
            // Half the rounds under the table lock, half under the
            // exclusive open; records read back through the record cache
            // between the appends, so that its pages are filled and
            // extended while the kill can come.
            const bool exclusive = round % 2 == 1;
            if (kit_use("K") < 0 || kit_index_open("KN") < 0 || kit_index_open("KV") < 0 ||
                (exclusive ? kit_exclusive(1) : kit_lock_table(-1)) != 0)
                _exit(1);
            std::mt19937 child_rng(round);
            for (uint32_t i = 1;; ++i) {
                kit_blank();
                kit_replace_str(kit_field_ref("NAME"), ("R" + std::to_string(i * 7919 % 100000)).c_str());
                kit_replace_long(kit_field_ref("N"), long(i));
                if (kit_append() != 0) _exit(2);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
                const long back = long(child_rng() % i) + 1;
                if (kit_go(back) != 0 || kit_field_long(kit_field_ref("N")) != back) _exit(4);
            }
        }
        close(fds[1]);
        usleep(useconds_t(2000 + rng() % 60000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the appending process ended by itself: " << WEXITSTATUS(status);
        uint32_t last = 0, v;
        while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
        close(fds[0]);

        ASSERT_GE(kit_use("K"), 0);
        long count = kit_reccount();
        ASSERT_GE(count, long(last));
        for (long r = 1; r <= count; ++r) {
            ASSERT_EQ(kit_go(r), 0);
            ASSERT_EQ(kit_field_long(kit_field_ref("N")), r);
        }
        kit_close_all();
        std::string copy = "copy" + std::to_string(round) + ".dbf";
        std::system(("cp K.DBF " + copy).c_str());
        expected += copy + " " + std::to_string(last) + " " + std::to_string(count) + "\n";
        seen += copy + " ok\n";

        std::string check = std::string(DBFKIT_PATH) + " check K KN KV > check.txt 2>&1";
        if (std::system(check.c_str()) != 0) {
            ++rebuilt;
            std::string said = read_file("check.txt");
            bool named = said.find("KN.NDX") != std::string::npos || said.find("KV.NDX") != std::string::npos;
            EXPECT_TRUE(named) << said;
            ASSERT_EQ(std::system((std::string(DBFKIT_PATH) + " index K KN NAME >/dev/null 2>&1").c_str()), 0);
            ASSERT_EQ(std::system((std::string(DBFKIT_PATH) + " index K KV N >/dev/null 2>&1").c_str()), 0);
            EXPECT_EQ(std::system(check.c_str()), 0) << read_file("check.txt");
        }
    }
    // The index changes of a held mode reach the disk only when it ends, so
    // a kill leaves indexes behind in most rounds: the rebuild path ran.
    EXPECT_GT(rebuilt, 0);
    write_file("expected.txt", expected);
    int status = 0;
    std::string out = run_python(R"(
import sys
try:
    import dbfread
except ImportError:
    print("NO DBFREAD"); sys.exit(0)
for line in open("expected.txt"):
    name, last, count = line.split()
    rows = list(dbfread.DBF(name))
    # This reader reads up to the end mark rather than the count, so it
    # may also see the record of the append the kill cut short: whole, or
    # torn where its write crossed a page and stopped there (its N missing).
    n = int(count)
    ok = int(last) <= n and len(rows) in (n, n + 1)
    ok = ok and [int(r["N"]) for r in rows[:n]] == list(range(1, n + 1))
    ok = ok and all(r["N"] in (None, n + 1) for r in rows[n:])
    print(name, "ok" if ok else "WRONG: %d rows, %s returned, count %s" % (len(rows), last, count))
)", status);
    REQUIRE_TOOL(out.find("NO DBFREAD") == std::string::npos, "python3-dbfread");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, seen);
}
#endif

#ifdef DBFKIT_PATH
// dbfkit takes the table lock for its batch work, and goes on in shared
// mode when someone else holds it.
TEST_F(TableLockTest, DbfkitWorksAlsoWhileAnotherHoldsTheTable) {
    ASSERT_GE(make("T", {def("NAME", 'C', 10)}), 0);
    for (const char* name : {"BRAVO", "ALPHA", "CHARLIE"}) {
        kit_blank();
        kit_replace_str(kit_field_ref("NAME"), name);
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_GE(kit_index_create("TN", "NAME", 0, 1), 0);
    const std::string kit = DBFKIT_PATH;
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "table locked here" : "table free");
        if (held) {
            ASSERT_EQ(kit_lock_table(0), 0);
        }
        EXPECT_EQ(std::system((kit + " check T TN > out.txt 2>&1").c_str()), 0) << read_file("out.txt");
        EXPECT_EQ(std::system((kit + " list T TN > out.txt 2>&1").c_str()), 0) << read_file("out.txt");
        std::string listed = read_file("out.txt");
        EXPECT_LT(listed.find("ALPHA"), listed.find("BRAVO")) << listed;
        EXPECT_LT(listed.find("BRAVO"), listed.find("CHARLIE")) << listed;
        EXPECT_NE(listed.find("CHARLIE"), std::string::npos) << listed;
        ASSERT_EQ(kit_unlock_table(), 0);
    }
}
#endif
