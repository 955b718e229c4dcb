// Records read in held mode (under the table lock or the exclusive open)
// come through the record cache: they must always equal what a fresh read
// of the file gives, after writes, deletions, recalls, appends and a pack
// under the lock, with records that straddle two cache pages and with a
// bound so small that pages are given up all the time. Leaving held mode
// forgets the cache, so that another process's changes are seen; the
// exclusive open holds the indexes like the table lock and puts them on
// disk when it ends, on a flush and on a close.
#include "kit_fixture.h"

#include "kit/ndx/ndx.h"

#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace kittest;

namespace {

enum class Held { TABLE_LOCK, EXCLUSIVE };

const char* name_of(Held h) { return h == Held::TABLE_LOCK ? "table lock" : "exclusive open"; }

int enter(Held h) { return h == Held::TABLE_LOCK ? kit_lock_table(0) : kit_exclusive(1); }
int leave(Held h) { return h == Held::TABLE_LOCK ? kit_unlock_table() : kit_exclusive(0); }

// Record rec as the file holds it now, read past the kit.
std::string file_record(const std::string& path, long rec) {
    int fd = ::open(path.c_str(), O_RDONLY);
    unsigned char h[12] = {};
    std::string out;
    if (fd >= 0 && pread(fd, h, 12, 0) == 12) {
        const uint32_t hl = h[8] | h[9] << 8, rl = h[10] | h[11] << 8;
        out.assign(rl, 0);
        if (pread(fd, out.data(), rl, off_t(hl) + off_t(rec - 1) * rl) != ssize_t(rl)) out = "(beyond the file)";
    }
    if (fd >= 0) ::close(fd);
    return out;
}

// A character field's text without its trailing blanks.
std::string text(const char* field) {
    std::string s = kit_field_str(kit_field_ref(field));
    return s.erase(s.find_last_not_of(' ') + 1);
}

std::string kit_record(long rec) {
    if (kit_go(rec) != 0) return "(kit_go failed)";
    return std::string(kit_record_buffer(), size_t(kit_record_length()));
}

// Every record through the kit against the file; the count against the header.
void expect_all_equal(const std::string& path) {
    const std::string bytes = read_file(path);
    ASSERT_EQ(kit_reccount(), long(u32_at(bytes, 4)));
    const uint32_t hl = u16_at(bytes, 8), rl = u16_at(bytes, 10);
    for (long r = 1; r <= kit_reccount(); ++r) {
        ASSERT_EQ(kit_record(r), bytes.substr(hl + size_t(r - 1) * rl, rl)) << "record " << r;
    }
}

void put(long n) {
    kit_blank();
    kit_replace_str(kit_field_ref("NAME"), ("N" + std::to_string(n * 7919 % 10007)).c_str());
    kit_replace_long(kit_field_ref("AMOUNT"), n);
    kit_replace_str(kit_field_ref("CITY"), ("CITY " + std::to_string(n % 97)).c_str());
}

class RecordCacheTest : public KitTest {
protected:
    void TearDown() override {
        ndx::settings_reset();
        KitTest::TearDown();
    }
    // RC: 43-byte records, so that records straddle the 64 KB pages, with
    // n records and an index on NAME.
    void make_table(long n) {
        ASSERT_GE(make("RC", {def("NAME", 'C', 10), def("AMOUNT", 'N', 12, 2), def("CITY", 'C', 20)}), 0);
        ASSERT_EQ(kit_record_length(), 43);
        for (long i = 1; i <= n; ++i) {
            put(i);
            ASSERT_EQ(kit_append(), 0);
        }
        ASSERT_GE(kit_index_create("RCN", "NAME", 0, 1), 0);
    }
};

}  // namespace

TEST_F(RecordCacheTest, RecordsReadHeldEqualTheFileAfterEveryKindOfChange) {
    // The default bound; one page, so that a record across two pages has
    // one of them given up in between; three pages, given up in turn.
    for (long bound : {64L << 20, 65536L, 3 * 65536L}) {
        for (Held how : {Held::TABLE_LOCK, Held::EXCLUSIVE}) {
            SCOPED_TRACE(std::string(name_of(how)) + ", bound " + std::to_string(bound));
            kit_reset();
            kit_set_error_handler(record_error);
            std::system("rm -f RC.DBF RCN.NDX");
            kit_set_record_cache(bound);
            ASSERT_NO_FATAL_FAILURE(make_table(4000));   // about 2.6 pages
            ASSERT_EQ(enter(how), 0);
            ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));   // every page read
            std::mt19937 rng(5);
            long n = 4000;
            for (int step = 0; step < 400; ++step) {
                const long rec = long(rng() % n) + 1;
                switch (rng() % 5) {
                case 0:   // a write, read back at once and again later
                    ASSERT_EQ(kit_go(rec), 0);
                    kit_replace_str(kit_field_ref("CITY"), ("W" + std::to_string(step)).c_str());
                    ASSERT_EQ(kit_write(rec), 0);
                    break;
                case 1: ASSERT_EQ(kit_delete(rec), 0); break;
                case 2: ASSERT_EQ(kit_recall(rec), 0); break;
                default:   // appends run the last page over into the next
                    put(++n);
                    ASSERT_EQ(kit_append(), 0);
                    ASSERT_EQ(kit_recno(), n);
                }
                ASSERT_EQ(kit_record(rec), file_record("RC.DBF", rec)) << "step " << step;
                const long other = long(rng() % n) + 1;
                ASSERT_EQ(kit_record(other), file_record("RC.DBF", other)) << "step " << step;
                ASSERT_EQ(kit_record(n), file_record("RC.DBF", n)) << "step " << step;
            }
            ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
            // A pack under the lock: new record numbers in a new file.
            ASSERT_EQ(kit_pack(), 0);
            ASSERT_LT(kit_reccount(), n);
            ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
            put(1);
            ASSERT_EQ(kit_append(), 0);
            ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
            // A zap under the lock: the pages of the old records go.
            ASSERT_EQ(kit_zap(), 0);
            for (long i = 1; i <= 3; ++i) {
                put(5000 + i);
                ASSERT_EQ(kit_append(), 0);
            }
            ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
            for (long i = 4; i <= 2000; ++i) {
                put(i);
                ASSERT_EQ(kit_append(), 0);
            }
            // A walk in index order sees what a walk after the release sees.
            auto walk = [] {
                std::string all;
                for (int rc = kit_top(); rc == 0; rc = kit_skip(1))
                    all += std::to_string(kit_recno()) + std::string(kit_record_buffer(), 43) + "\n";
                return all;
            };
            ASSERT_GE(kit_index_select(kit_index_ref("RCN")), -1);
            const std::string held = walk();
            ASSERT_EQ(leave(how), 0);
            EXPECT_EQ(walk(), held);
            ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
            EXPECT_LE(kit_record_cache_peak(), bound);
            EXPECT_GT(kit_record_cache_peak(), 0);
        }
    }
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(RecordCacheTest, OffItReadsTheFileEachTime) {
    kit_set_record_cache(0);
    ASSERT_NO_FATAL_FAILURE(make_table(100));
    ASSERT_EQ(kit_lock_table(0), 0);
    ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
    ASSERT_EQ(kit_unlock_table(), 0);
    EXPECT_EQ(kit_record_cache_peak(), 0);
}

TEST_F(RecordCacheTest, AnotherProcessChangeIsSeenOnceHeldModeIsEnteredAgain) {
    for (Held how : {Held::TABLE_LOCK, Held::EXCLUSIVE}) {
        SCOPED_TRACE(name_of(how));
        kit_reset();
        kit_set_error_handler(record_error);
        std::system("rm -f RC.DBF RCN.NDX");
        ASSERT_NO_FATAL_FAILURE(make_table(300));
        ASSERT_EQ(enter(how), 0);
        ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));   // the cache holds every record
        ASSERT_EQ(leave(how), 0);
        pid_t pid = fork();
        if (pid == 0) {
            kit_reset();
            bool ok = kit_use("RC") >= 0 && kit_index_open("RCN") >= 0 && kit_go(7) == 0;
            kit_replace_str(kit_field_ref("NAME"), "CHANGED");
            ok = ok && kit_write(7) == 0 && kit_delete(8) == 0;
            put(301);
            ok = ok && kit_append() == 0;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(enter(how), 0);
        EXPECT_EQ(kit_reccount(), 301);
        ASSERT_EQ(kit_go(7), 0);
        EXPECT_EQ(text("NAME"), "CHANGED");
        ASSERT_EQ(kit_go(8), 0);
        EXPECT_EQ(kit_record_buffer()[0], '*');
        ASSERT_NO_FATAL_FAILURE(expect_all_equal("RC.DBF"));
        EXPECT_EQ(kit_seek("CHANGED"), 0);
        EXPECT_EQ(kit_recno(), 7);
        ASSERT_EQ(leave(how), 0);
    }
}

// The exclusive open holds the index blocks in memory like the table lock,
// and every way of ending it leaves the index complete on disk.
TEST_F(RecordCacheTest, ExclusiveOpenHoldsTheIndexesUntilItEnds) {
    enum End { EXCLUSIVE_OFF, FLUSH, CLOSE };
    for (End end : {EXCLUSIVE_OFF, FLUSH, CLOSE}) {
        SCOPED_TRACE("end " + std::to_string(end));
        kit_reset();
        kit_set_error_handler(record_error);
        std::system("rm -f RC.DBF RCN.NDX");
        ASSERT_NO_FATAL_FAILURE(make_table(10));
        ASSERT_EQ(kit_exclusive(1), 0);
        EXPECT_EQ(kit_table_locked(), 0);   // held mode without the table lock
        const std::string before = read_file("RCN.NDX");
        for (long i = 11; i <= 500; ++i) {
            put(i);
            ASSERT_EQ(kit_append(), 0);
        }
        EXPECT_GT(ndx::cache_use().blocks, 0u);
        EXPECT_EQ(read_file("RCN.NDX"), before);   // nothing written back yet
        if (end == EXCLUSIVE_OFF) {
            ASSERT_EQ(kit_exclusive(0), 0);
            EXPECT_EQ(ndx::cache_use().blocks, 0u);
        } else if (end == FLUSH) {
            ASSERT_EQ(kit_flush(-1), 0);
        } else {
            ASSERT_EQ(kit_close_all(), 0);
            EXPECT_EQ(ndx::cache_use().blocks, 0u);
        }
        // The index on disk, read by a fresh reader, has every record once.
        ndx::File f;
        ASSERT_EQ(ndx::open(f, "RCN.NDX"), 0);
        std::vector<std::pair<std::string, uint32_t>> all;
        ASSERT_EQ(ndx::entries(f, all), 0);
        ndx::close(f);
        ASSERT_EQ(all.size(), 500u);
        std::vector<bool> seen(501);
        for (const auto& e : all) {
            ASSERT_TRUE(e.second >= 1 && e.second <= 500 && !seen[e.second]) << e.second;
            seen[e.second] = true;
        }
        EXPECT_EQ(read_file("RC.DBF").size(), 0u + 32 * 4 + 1 + 500 * 43 + 1);
    }
    EXPECT_TRUE(errors_seen().empty());
}

// While one process holds the exclusive open another cannot open the table;
// while it holds the table lock another's changes wait or get -2. Afterwards
// the other sees every record and index entry and its changes land.
TEST_F(RecordCacheTest, OthersAreRefusedUnderTheExclusiveOpenAndSeeEverythingAfter) {
    ASSERT_NO_FATAL_FAILURE(make_table(0));
    ASSERT_EQ(kit_exclusive(1), 0);
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        kit_set_error_handler(record_error);
        char c = 0;
        // Refused while the parent has it to itself (after the open's wait).
        bool ok = kit_use("RC") < 0 && kit_error() == KIT_E_IN_USE;
        // The steps keep in time with the parent whatever went wrong before.
        ok = write(to_parent[1], "x", 1) == 1 && read(to_child[0], &c, 1) == 1 && ok;
        // Now the parent holds the table lock only: opens, reads; changes wait.
        ok = ok && kit_use("RC") >= 0 && kit_index_open("RCN") >= 0 && kit_reccount() == 400;
        ok = ok && kit_lock(5, 0) == -2 && kit_lock_table(0) == -2;
        // The index changes made under the exclusive open are on disk.
        for (long i = 1; ok && i <= 400; i += 13) {
            const std::string key = "N" + std::to_string(i * 7919 % 10007);
            ok = kit_seek(key.c_str()) == 0 && kit_field_long(kit_field_ref("AMOUNT")) == i;
        }
        ok = ok && kit_go(5) == 0;
        kit_replace_str(kit_field_ref("CITY"), "REFUSED");
        ok = ok && kit_write(5) == -2;
        ok = write(to_parent[1], "x", 1) == 1 && read(to_child[0], &c, 1) == 1 && ok;
        // Released: every record of the parent by its key, and a change lands.
        for (long i = 1; ok && i <= 400; ++i) {
            const std::string key = "N" + std::to_string(i * 7919 % 10007);
            ok = kit_seek(key.c_str()) == 0 && kit_field_long(kit_field_ref("AMOUNT")) == i;
        }
        ok = ok && kit_go(5) == 0 && text("CITY") != "REFUSED";
        kit_replace_str(kit_field_ref("CITY"), "CHILD");
        ok = ok && kit_write(5) == 0;
        _exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(to_parent[0], &c, 1), 1);
    for (long i = 1; i <= 400; ++i) {
        put(i);
        ASSERT_EQ(kit_append(), 0);
    }
    // From the exclusive open to the table lock, without a gap.
    ASSERT_EQ(kit_lock_table(0), 0);
    ASSERT_EQ(kit_exclusive(0), 0);
    ASSERT_EQ(write(to_child[1], "x", 1), 1);
    ASSERT_EQ(read(to_parent[0], &c, 1), 1);
    ASSERT_EQ(kit_unlock_table(), 0);
    ASSERT_EQ(write(to_child[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(kit_go(5), 0);
    EXPECT_EQ(text("CITY"), "CHILD");
}

// A program that ends normally while it holds the exclusive open (without
// closing the table) leaves the index complete on disk.
TEST_F(RecordCacheTest, NormalExitUnderTheExclusiveOpenWritesEverything) {
    ASSERT_NO_FATAL_FAILURE(make_table(0));
    kit_close_all();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        if (kit_use("RC") < 0 || kit_index_open("RCN") < 0 || kit_exclusive(1) != 0) _exit(1);
        for (long i = 1; i <= 600; ++i) {
            put(i);
            if (kit_append() != 0) _exit(2);
        }
        std::exit(0);   // destructors run; no close, no flush
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GE(kit_use("RC"), 0);
    ASSERT_GE(kit_index_open("RCN"), 0);
    EXPECT_EQ(kit_reccount(), 600);
    for (long i = 1; i <= 600; ++i) {
        const std::string key = "N" + std::to_string(i * 7919 % 10007);
        ASSERT_EQ(kit_seek(key.c_str()), 0) << key;
        EXPECT_EQ(kit_field_long(kit_field_ref("AMOUNT")), i);
    }
#ifdef DBFKIT_PATH
    EXPECT_EQ(std::system((std::string(DBFKIT_PATH) + " check RC RCN > check.txt 2>&1").c_str()), 0)
        << read_file("check.txt");
#endif
}
