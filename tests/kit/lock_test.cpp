// Sharing between handles and processes: record locks, the header lock of
// appends, concurrent appends losing nothing, pack refused while the table
// is in use elsewhere, and appends of others seen by a reader.
#include "kit_fixture.h"

#include <fcntl.h>
#include <map>
#include <set>
#include <sys/wait.h>

using namespace kittest;

namespace {

// Byte kBase is the header lock and byte kBase + n the lock of record n. They lie far past the end
// of these small tables, which file locking allows, so the locks cover no data byte. The numbers
// must equal those the kit uses, or the raw handles would clash with nothing.
constexpr off_t kBase = 1000000000;

// Another handle on a file: its own open file description and OFD locks.
struct RawHandle {
    int fd;
    explicit RawHandle(const char* path) : fd(open(path, O_RDWR)) {}
    ~RawHandle() { close(fd); }
    // F_OFD_SETLK does not wait: a clash makes this return false at once. The lock belongs to the
    // open file description, so it can clash with the kit's handle even inside one process, where
    // ordinary record locks would not. fl{} also leaves l_pid at 0, which OFD locks require.
    bool lock(off_t at, short type = F_WRLCK) {
        struct flock fl{};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = at;
        fl.l_len = 1;
        return fcntl(fd, F_OFD_SETLK, &fl) == 0;
    }
    void unlock(off_t at) { lock(at, F_UNLCK); }
};

// A child process running body (with a fresh kit); returns its pid. The
// child exits 0 when body returns true.
template <typename F>
pid_t child(F body) {
    // The child inherits copies of the parent's descriptors, which share its open file
    // descriptions and so its OFD locks. After the reset, body has to open the table itself and
    // gets handles that can clash with the parent's.
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        kit_set_error_handler(record_error);
        bool ok = body();
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent. The
        // child also must not return into the test, where it would go on to TearDown and remove
        // the directory.
        _exit(ok ? 0 : 1);
    }
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void say(int fd) {
    char c = 'x';
    if (write(fd, &c, 1) != 1) perror("write");
}
// Blocks until a byte arrives, which is how the tests order the two processes. End of file or an
// error gives false.
bool hear(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
}

}  // namespace

class LockTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_GE(make("shr", {def("id", 'N', 6), def("who", 'C', 1)}), 0);
        for (int i = 1; i <= 3; ++i) {
            kit_blank();
            kit_replace_long(kit_field_ref("ID"), i);
            ASSERT_EQ(kit_append(), 0);
        }
    }
};

TEST_F(LockTest, RecordLockOfAnotherHandleIsRefused) {
    RawHandle other("shr.DBF");
    ASSERT_TRUE(other.lock(kBase + 2));
    // -2 means someone else holds the lock, -1 that the request itself is wrong, as for record 9
    // of 3 below.
    EXPECT_EQ(kit_lock(2, 0), -2);
    EXPECT_EQ(kit_error(), KIT_E_LOCKED);
    EXPECT_TRUE(errors_seen().empty());   // an answer, not a failure shown
    ASSERT_EQ(kit_go(2), 0);
    // Writing and deleting respect the record locks on their own, without a kit_lock first.
    EXPECT_EQ(kit_write(2), -2);
    EXPECT_EQ(kit_delete(2), -2);
    EXPECT_EQ(kit_lock(1, 0), 0);
    EXPECT_EQ(kit_lock(1, 0), 0);         // ours already
    EXPECT_EQ(kit_lock(9, 0), -1);
    EXPECT_EQ(kit_error(), KIT_E_RECNO);
    // Ours is seen by the other handle, until released.
    EXPECT_FALSE(other.lock(kBase + 1));
    EXPECT_EQ(kit_unlock(1), 0);
    EXPECT_TRUE(other.lock(kBase + 1));
    // This fails even though record 1 is locked by now: the lock is the other handle's, not ours.
    EXPECT_EQ(kit_unlock(1), -1);
    EXPECT_EQ(kit_error(), KIT_E_NOT_LOCKED);
    other.unlock(kBase + 2);
    EXPECT_EQ(kit_lock(2, 0), 0);
    EXPECT_EQ(kit_lock(3, 0), 0);
    EXPECT_EQ(kit_unlock(-1), 0);
    EXPECT_TRUE(other.lock(kBase + 3));
}

TEST_F(LockTest, ARecordLockWaitsForTheOtherProcess) {
    int to_parent[2];
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t pid = child([&] {
        if (kit_use("shr") < 0 || kit_lock(1, 0) != 0) return false;
        say(to_parent[1]);
        // The lock is held for 150 ms after the signal, so that the parent's single try is refused
        // and its retrying call sees the release.
        usleep(150000);
        return kit_unlock(1) == 0;
    });
    ASSERT_TRUE(hear(to_parent[0]));
    EXPECT_EQ(kit_lock(1, 0), -2);
    EXPECT_EQ(kit_lock(1, 5), 0);   // retried until the child lets go
    EXPECT_EQ(wait_child(pid), 0);
}

TEST_F(LockTest, AppendWaitsForTheHeaderLock) {
    int to_parent[2];
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t pid = child([&] {
        RawHandle mine("shr.DBF");
        if (!mine.lock(kBase)) return false;
        say(to_parent[1]);
        usleep(150000);
        write_file("released", "1");   // the mark goes down before the lock is let go
        mine.unlock(kBase);
        return true;
    });
    ASSERT_TRUE(hear(to_parent[0]));
    kit_blank();
    // There is no retry loop here, because kit_append itself waits for the header byte. The size
    // below is 1 for the one byte in released, and would be -1 had the file not existed yet.
    EXPECT_EQ(kit_append(), 0);
    EXPECT_EQ(file_size("released"), 1);   // the append came after the release
    EXPECT_EQ(kit_reccount(), 4);
    EXPECT_EQ(wait_child(pid), 0);
}

TEST_F(LockTest, TwoProcessesAppendingLoseNothing) {
    const int kEach = 400;
    // The parent lets the table go before forking and opens it again only after both children have
    // ended, so it checks what they left in the file.
    kit_close_all();
    auto appender = [&](char who) {
        // who is copied because it belongs to the outer call, which has returned by the time the
        // body runs.
        return [=] {
            if (kit_use("shr") < 0) return false;
            long id = kit_field_ref("ID"), w = kit_field_ref("WHO");
            char tag[2] = {who, 0};
            for (int i = 0; i < kEach; ++i) {
                kit_blank();
                kit_replace_long(id, i);
                kit_replace_str(w, tag);
                if (kit_append() != 0) {
                    std::fprintf(stderr, "append %d failed: %d\n", i, kit_error());
                    return false;
                }
            }
            return true;
        };
    };
    pid_t a = child(appender('A'));
    pid_t b = child(appender('B'));
    EXPECT_EQ(wait_child(a), 0);
    EXPECT_EQ(wait_child(b), 0);
    ASSERT_GE(kit_use("shr"), 0);
    EXPECT_EQ(kit_reccount(), 3 + 2 * kEach);
    // The header is 32 bytes, two descriptors of 32 and an end byte, 97 in all. A record is its
    // flag, 6 and 1, so 8 bytes; 803 of them make 6424, and the closing 0x1A brings the file to
    // 6522.
    EXPECT_EQ(file_size("shr.DBF"), 33 + 64 + (3 + 2 * kEach) * 8 + 1);
    // SetUp's records have a blank WHO, so their texts differ from those of A and B. A record
    // overwritten by another would leave fewer than 803 texts.
    std::set<std::string> seen;
    for (int r = kit_top(); r == 0; r = kit_skip(1))
        seen.insert(kit_field_str(kit_field_ref("WHO")) + std::to_string(kit_field_long(kit_field_ref("ID"))));
    EXPECT_EQ(seen.size(), size_t(3 + 2 * kEach));
    for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(seen.count("A" + std::to_string(i)));
        EXPECT_TRUE(seen.count("B" + std::to_string(i)));
    }
}

TEST_F(LockTest, ReaderSeesAppendsOfAnotherProcess) {
    ASSERT_EQ(kit_bottom(), 0);
    ASSERT_EQ(kit_recno(), 3);
    pid_t pid = child([] {
        if (kit_use("shr") < 0) return false;
        kit_blank();
        kit_replace_long(kit_field_ref("ID"), 4);
        return kit_append() == 0;
    });
    ASSERT_EQ(wait_child(pid), 0);
    EXPECT_EQ(kit_skip(1), 0);   // past the last known record: the count is read again
    EXPECT_EQ(kit_field_long(kit_field_ref("ID")), 4);
    EXPECT_EQ(kit_reccount(), 4);
}

TEST_F(LockTest, PackNeedsTheTableToItself) {
    int to_parent[2], to_child[2];
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(to_child), 0);
    pid_t pid = child([&] {
        if (kit_use("shr") < 0) return false;
        say(to_parent[1]);
        // The child keeps the table open until the parent speaks, and its exit closes it.
        return hear(to_child[0]);
    });
    ASSERT_TRUE(hear(to_parent[0]));
    ASSERT_EQ(kit_delete(1), 0);
    // Taken after the deletion, which sharing does not prevent, so the comparison covers the
    // refused pack alone.
    std::string before = read_file("shr.DBF");
    EXPECT_EQ(kit_pack(), -1);
    EXPECT_EQ(kit_error(), KIT_E_IN_USE);
    EXPECT_EQ(read_file("shr.DBF"), before);
    EXPECT_EQ(kit_reccount(), 3);
    say(to_child[1]);
    EXPECT_EQ(wait_child(pid), 0);
    EXPECT_EQ(kit_pack(), 0);
    EXPECT_EQ(kit_reccount(), 2);
    // Our handle still works on the new file, and others open the new file.
    kit_blank();
    EXPECT_EQ(kit_append(), 0);
    pid = child([] { return kit_use("shr") >= 0 && kit_reccount() == 3; });
    EXPECT_EQ(wait_child(pid), 0);
}

TEST_F(LockTest, CreateDoesNotReplaceATableOpenElsewhere) {
    int to_parent[2], to_child[2];
    ASSERT_EQ(pipe(to_parent), 0);
    ASSERT_EQ(pipe(to_child), 0);
    pid_t pid = child([&] {
        if (kit_use("shr") < 0) return false;
        say(to_parent[1]);
        return hear(to_child[0]);
    });
    ASSERT_TRUE(hear(to_parent[0]));
    std::string before = read_file("shr.DBF");
    KitFieldDef d = def("x", 'C', 1);
    // The last argument 0 turns off the safety that make sets to 1, so the refusal comes from the
    // other process's open table.
    EXPECT_EQ(kit_create("shr", 1, &d, 0), -1);
    EXPECT_EQ(kit_error(), KIT_E_IN_USE);
    EXPECT_EQ(read_file("shr.DBF"), before);
    say(to_child[1]);
    EXPECT_EQ(wait_child(pid), 0);
    EXPECT_GE(kit_create("shr", 1, &d, 0), 0);
}

TEST_F(LockTest, ConcurrentAppendsKeepASharedIndexWhole) {
    const int kEach = 200;
    ASSERT_GE(kit_index_create("shrid", "WHO+STR(ID,6)", 0, 1), 0);
    kit_close_all();
    auto appender = [&](char who) {
        return [=] {
            if (kit_use("shr") < 0 || kit_index_open("shrid") < 0) return false;
            long id = kit_field_ref("ID"), w = kit_field_ref("WHO");
            char tag[2] = {who, 0};
            for (int i = 0; i < kEach; ++i) {
                kit_blank();
                kit_replace_long(id, i);
                kit_replace_str(w, tag);
                if (kit_append() != 0) return false;
            }
            return true;
        };
    };
    pid_t a = child(appender('A'));
    pid_t b = child(appender('B'));
    EXPECT_EQ(wait_child(a), 0);
    EXPECT_EQ(wait_child(b), 0);
    ASSERT_GE(kit_use("shr"), 0);
    ASSERT_GE(kit_index_open("shrid"), 0);
    EXPECT_EQ(kit_reccount(), 3 + 2 * kEach);
    // ID text is right-aligned in 6 columns, so text order is number order, and the blank WHO of
    // SetUp's records sorts before A.
    std::vector<std::string> order;
    for (int r = kit_top(); r == 0; r = kit_skip(1))
        order.push_back(kit_field_str(kit_field_ref("WHO")) + kit_field_str(kit_field_ref("ID")));
    ASSERT_EQ(order.size(), size_t(3 + 2 * kEach));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(kit_seek("B   199"), 0);
}

// Two processes appending with three indexes open (character, numeric and a
// unique one) end with every index whole: each walk gives every record it
// should hold exactly once, in key order, and the unique index holds the
// first record of each key.
TEST_F(LockTest, ConcurrentAppendsKeepThreeIndexesWhole) {
    const int kEach = 150;
    const char* names[] = {"shrwho", "shrnum", "shruni"};
    ASSERT_GE(kit_index_create(names[0], "WHO+STR(ID,6)", 0, 1), 0);
    ASSERT_GE(kit_index_create(names[1], "ID", 0, 1), 0);
    ASSERT_GE(kit_index_create(names[2], "ID", 1, 1), 0);
    kit_close_all();
    auto appender = [&](char who) {
        return [=] {
            if (kit_use("shr") < 0) return false;
            for (const char* n : names)
                if (kit_index_open(n) < 0) return false;
            long id = kit_field_ref("ID"), w = kit_field_ref("WHO");
            char tag[2] = {who, 0};
            // 150 appends over IDs 0 to 49 use each ID three times per process, and 1 to 3 are in
            // SetUp's records already.
            for (int i = 0; i < kEach; ++i) {
                kit_blank();
                kit_replace_long(id, i % 50);   // both processes repeat keys
                kit_replace_str(w, tag);
                if (kit_append() != 0) return false;
            }
            return true;
        };
    };
    pid_t a = child(appender('A'));
    pid_t b = child(appender('B'));
    EXPECT_EQ(wait_child(a), 0);
    EXPECT_EQ(wait_child(b), 0);

    ASSERT_GE(kit_use("shr"), 0);
    const long total = 3 + 2 * kEach;
    ASSERT_EQ(kit_reccount(), total);
    long id = kit_field_ref("ID"), who = kit_field_ref("WHO");
    // The first record of each ID, for the unique index.
    std::map<long, long> first;
    for (long r = 1; r <= total; ++r) {
        ASSERT_EQ(kit_go(r), 0);
        // emplace keeps an entry that exists, and records come in rising order, so each ID keeps
        // its lowest record: ID 1 gives record 1 from SetUp.
        first.emplace(kit_field_long(id), r);
    }
    for (const char* n : names) {
        SCOPED_TRACE(n);
        // kit_top and kit_skip are expected to follow the index just opened, though the loop does
        // not close the ones before it.
        int ix = kit_index_open(n);
        ASSERT_GE(ix, 0);
        std::vector<std::pair<std::string, long>> seen;   // (key text, record)
        for (int r = kit_top(); r == 0; r = kit_skip(1)) {
            // Comparing pointers is enough, since n is taken from names itself. Padding the number
            // to 6 makes text order agree with number order; unpadded, "10" would come before "2".
            std::string key = n == names[0] ? kit_field_str(who) + kit_field_str(id)
                                            : kit_ltoa(kit_field_long(id), 6);
            seen.emplace_back(key, kit_recno());
        }
        std::set<long> recs;
        for (auto& s : seen) recs.insert(s.second);
        EXPECT_EQ(recs.size(), seen.size()) << "a record is in the index twice";
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "keys (and records of equal keys) out of order";
        if (n == names[2]) {
            std::set<long> want;
            for (auto& f : first) want.insert(f.second);
            EXPECT_EQ(recs, want);
        } else {
            EXPECT_EQ(long(recs.size()), total);
        }
    }
}
