// Fixed-record files: open modes, record and byte-range transfers, the
// table of 16 files and the fatal messages (run in child processes).
#include "child.h"
#include "../unprivileged.h"
#include "records/recfile.h"
#include "tempdir.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Exercises the fixed-record file calls through real files: a test opens a file by name, moves
// bytes through the handle it gets back, then checks the bytes, the table entry or the captured
// stderr. The table of open files is state of the whole process, so it is reset before and after a
// test, otherwise handles left by one test would take entries from the next. Failures that end the
// program run in a child process, which leaves the test process alive to compare exit code and
// message.
class RecFile : public ::testing::Test {
protected:
    void SetUp() override { recfile_reset(); }
    void TearDown() override { recfile_reset(); }
    test::TempDir dir;
};

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file is closed before a test opens it.
void write_file(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

TEST_F(RecFile, CreatingModesMakeAMissingFileOthersDoNot) {
    struct Case {
        int mode;
        // Modes 2 and 5 create. 0 and 9 lie outside the range 1 to 6 and act like mode 3, which
        // does not create.
        bool creates;
    } cases[] = {{1, false}, {2, true}, {3, false}, {4, false}, {5, true}, {6, false}, {0, false}, {9, false}};
    for (const Case& c : cases) {
        const std::string name = "new" + std::to_string(c.mode) + ".dat";
        // Starts negative, so in the creating modes a match with the non-negative result proves
        // that openf wrote the handle here.
        int h = -2;
        testing::internal::CaptureStderr();
        const int r = openf(name.c_str(), c.mode, 8, &h);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << c.mode;   // a plain missing file is not reported
        if (c.creates) {
            EXPECT_GE(r, 0) << c.mode;
            EXPECT_EQ(h, r) << c.mode;
            EXPECT_EQ(sizef(r), 0) << c.mode;
            struct stat st;
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_IRUSR);
            EXPECT_TRUE(st.st_mode & S_IWUSR);
            closef(r);
        } else {
            EXPECT_LT(r, 0) << c.mode;
            EXPECT_LT(h, 0) << c.mode;
            EXPECT_FALSE(std::filesystem::exists(name)) << c.mode;
        }
    }
}

TEST_F(RecFile, ModeOutsideOneToSixIsStoredAsThree) {
    write_file("a.dat", "x");
    const int h = openf("a.dat", 42, 1, nullptr);
    ASSERT_GE(h, 0);
    const RecFileEntry* e = nullptr;
    // The handle is not assumed to be an index into the table, so the entry is found by comparing
    // handles.
    for (const RecFileEntry& x : recfile_state().files)
        if (x.handle == h) e = &x;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mode, 3);
    EXPECT_EQ(e->name, "a.dat");
    EXPECT_EQ(e->rec_size, 1);
}

TEST_F(RecFile, RecordsGoWhereTheirNumberSays) {
    const int h = openf("recs.dat", 2, 4, nullptr);
    ASSERT_GE(h, 0);
    // Record 2 of size 4 starts at byte 8, so writing it first makes the file 12 bytes long.
    // Record 0 then fills bytes 0 to 3 and leaves 4 to 7 as a gap.
    put_rec(h, 2, "CCCC");
    put_rec(h, 0, "AAAA");
    EXPECT_EQ(sizef(h), 12);
    // The fifth byte stays zero and ends the four-byte record as a string for the comparisons
    // below.
    char buf[5] = {};
    get_rec(h, 2, buf);
    EXPECT_STREQ(buf, "CCCC");
    get_rec(h, 0, buf);
    EXPECT_STREQ(buf, "AAAA");
    get_rec(h, 1, buf);   // the gap reads as zero bytes
    EXPECT_EQ(std::memcmp(buf, "\0\0\0\0", 4), 0);

    // Takes a byte offset and a length and ignores the record size: bytes 5 to 7 are written,
    // inside the gap. Reading three bytes from offset 4 therefore gives the zero byte, x and y.
    abs_put_rec(h, 5, 3, "xyz");
    char part[4] = {};
    abs_get_rec(h, 4, 3, part);
    EXPECT_EQ(std::memcmp(part, "\0xy", 3), 0);
    closef(h);

    std::ifstream in("recs.dat", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // The length is passed because the zero byte inside the literal would otherwise end the string
    // after AAAA.
    EXPECT_EQ(all, std::string("AAAA\0xyzCCCC", 12));
}

TEST_F(RecFile, ExistingFileIsFoundInAnyCase) {
    write_file("HELP.NDX", "abcdefgh");
    const int h = openf("help.ndx", 1, 4, nullptr);
    ASSERT_GE(h, 0);
    char buf[5] = {};
    // Record 1 of size 4 covers bytes 4 to 7, which hold efgh.
    get_rec(h, 1, buf);
    EXPECT_STREQ(buf, "efgh");
}

TEST_F(RecFile, MissingDirectoryInCreatingModeShowsTheAccessMessage) {
    testing::internal::CaptureStderr();
    // Starts at 0, which could pass for a handle, so the negative value checked below must come
    // from openf.
    int h = 0;
    // Mode 2 creates the file but not its directory. This failure is reported, unlike a plain
    // missing file in a mode that does not create.
    const int r = openf("nodir/x.dat", 2, 4, &h);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(r, 0);
    EXPECT_LT(h, 0);
    EXPECT_EQ(err, "^nodir/x.dat^ could not be accessed.\nPlease check your path and/or permissions.\n");
    // The entry stays free: all 16 can still be opened.
    for (int i = 0; i < RECFILE_MAX; ++i)
        ASSERT_GE(openf(("f" + std::to_string(i)).c_str(), 2, 1, nullptr), 0) << i;
}

TEST_F(RecFile, DeniedAccessShowsTheAccessMessage) {
    write_file("ro.dat", "x");
    ::chmod("ro.dat", 0444);
    // Root may open a file whatever its permission bits say, so the attempt has to run without
    // that privilege to be denied.
    as_unprivileged([&] {
        testing::internal::CaptureStderr();
        const int r = openf("ro.dat", 1, 1, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LT(r, 0);
        EXPECT_EQ(err, "^ro.dat^ could not be accessed.\nPlease check your path and/or permissions.\n");
    });
}

TEST_F(RecFile, CloseFreesTheEntryAndIgnoresUnknownHandles) {
    const int h = openf("a.dat", 2, 1, nullptr);
    EXPECT_EQ(closef(h), 0);
    EXPECT_EQ(closef(h), 0);       // no longer in the table
    EXPECT_EQ(closef(12345), 0);
    EXPECT_EQ(closef(-1), 0);
    for (const RecFileEntry& e : recfile_state().files) EXPECT_EQ(e.handle, -1);
}

TEST_F(RecFile, CloseAllFreesEveryEntryAndNeedsNoTable) {
    // SetUp has just reset the state, so no file has been opened yet at this point.
    closeall_f();   // never set up: nothing happens
    for (int i = 0; i < 5; ++i) openf(("f" + std::to_string(i)).c_str(), 2, 1, nullptr);
    closeall_f();
    for (const RecFileEntry& e : recfile_state().files) {
        EXPECT_EQ(e.handle, -1);
        EXPECT_EQ(e.name, "");
    }
}

// What another program gets when it asks lockr for each of the given
// (record, type) locks on a.dat through its own open, in turn: "0" or "-1"
// for each, blank-separated. Its locks go with it when it ends.
std::string other_program_locks(const std::vector<std::pair<long, int>>& asks) {
    const test::ChildResult r = test::run_child([&asks] {
        const int h = openf("a.dat", 1, 4, nullptr);
        std::string got;
        for (const auto& [recno, type] : asks) got += (got.empty() ? "" : " ") + std::to_string(lockr(h, recno, type));
        std::fputs(got.c_str(), stdout);
        std::fflush(stdout);
        ::_exit(h >= 0 ? 0 : 1);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

TEST_F(RecFile, LockrKeepsOtherProgramsOffTheRecordsItLocks) {
    struct Case {
        const char* what;
        std::vector<std::pair<long, int>> mine;     // (record, type) taken here first, each must be granted
        std::vector<std::pair<long, int>> theirs;   // asked by another program afterwards
        const char* want;
    } cases[] = {
        {"a write lock keeps readers and writers off that record only",
         {{1, 2}}, {{1, 1}, {1, 2}, {0, 2}, {2, 2}}, "-1 -1 0 0"},
        {"a read lock is shared with readers but keeps writers off",
         {{1, 1}}, {{1, 1}, {1, 2}}, "0 -1"},
        {"a read lock turned into a write lock keeps readers off",
         {{1, 1}, {1, 2}}, {{1, 1}}, "-1"},
        {"a released lock is free for the other program",
         {{1, 2}, {1, 0}}, {{1, 2}}, "0"},
        {"a write lock turned back into a read lock lets readers in",
         {{3, 2}, {3, 1}}, {{3, 1}, {3, 2}}, "0 -1"},
    };
    for (const Case& c : cases) {
        recfile_reset();
        write_file("a.dat", std::string(16, 'x'));
        const int h = openf("a.dat", 1, 4, nullptr);
        ASSERT_GE(h, 0);
        for (const auto& [recno, type] : c.mine) ASSERT_EQ(lockr(h, recno, type), 0) << c.what;
        EXPECT_EQ(other_program_locks(c.theirs), c.want) << c.what;
    }
}

TEST_F(RecFile, LockrLocksBelongToTheOpenFile) {
    write_file("a.dat", std::string(16, 'x'));
    const int h = openf("a.dat", 1, 4, nullptr);
    ASSERT_GE(h, 0);
    ASSERT_EQ(lockr(h, 2, 2), 0);
    // A second handle of the same file in this program is kept off as
    // another program is, and closing it leaves the first handle's lock.
    const int second = openf("a.dat", 1, 4, nullptr);
    ASSERT_GE(second, 0);
    EXPECT_EQ(lockr(second, 2, 1), -1);
    EXPECT_EQ(lockr(second, 1, 2), 0);
    closef(second);
    EXPECT_EQ(other_program_locks({{2, 1}, {1, 2}}), "-1 0");
}

TEST_F(RecFile, LockrRefusesAWriteLockOnAFileOpenForReadingAndABadRecord) {
    write_file("a.dat", std::string(16, 'x'));
    const int ro = openf_ro("a.dat", 4);
    ASSERT_GE(ro, 0);
    EXPECT_EQ(lockr(ro, 1, 2), -1);
    EXPECT_EQ(lockr(ro, 1, 1), 0);
    EXPECT_EQ(lockr(ro, -1, 1), -1);
    EXPECT_EQ(other_program_locks({{1, 1}, {1, 2}}), "0 -1");
}

// The fatal failures end the program with exit code 1 and the message.
struct FatalCase {
    const char* what;
    // Runs in the child with no table set up, so a body that needs one opens a file first.
    std::function<void()> body;
    std::string message;
};

TEST_F(RecFile, FailuresAreFatalWithTheirMessages) {
    // Six bytes with records of 4: record 0 is whole, record 1 has two bytes left, and record 5
    // would start at byte 20, past the end, and yields 0.
    write_file("short.dat", "abcdef");
    const FatalCase cases[] = {
        {"no table", [] { get_rec(5, 0, nullptr); }, "get_rec(): File table not set\n"},
        {"negative",
         [] {
             // The open sets up the table. Without it the message would be the one about the
             // missing table, not the one about the descriptor.
             openf("short.dat", 1, 4, nullptr);
             put_rec(-3, 0, "x");
         },
         "put_rec(): File descriptor negative (-3)\n"},
        {"not found",
         [] {
             openf("short.dat", 1, 4, nullptr);
             sizef(999);
         },
         "sizef(): File descriptor not found (999)\n"},
        {"lockr not found",
         [] {
             openf("short.dat", 1, 4, nullptr);
             lockr(999, 0, 0);
         },
         "lockr(): File descriptor not found (999)\n"},
        {"beyond the end",
         [] {
             const int h = openf("short.dat", 1, 4, nullptr);
             char buf[4];
             get_rec(h, 5, buf);
         },
         "get_rec(): Read 0 bytes from short.dat, expected 4\n"},
        {"short read",
         [] {
             const int h = openf("short.dat", 1, 4, nullptr);
             char buf[4];
             get_rec(h, 1, buf);
         },
         "get_rec(): Read 2 bytes from short.dat, expected 4\n"},
        {"abs short read",
         [] {
             const int h = openf("short.dat", 1, 4, nullptr);
             char buf[10];
             // Three bytes remain from offset 3 of the six, so three of the ten asked for are
             // read.
             abs_get_rec(h, 3, 10, buf);
         },
         "abs_get_rec(): Read 3 bytes from short.dat, expected 10\n"},
        {"seek",
         [] {
             const int h = openf("short.dat", 1, 4, nullptr);
             abs_put_rec(h, -8, 1, "x");
         },
         "abs_put_rec(): Seek failed on short.dat\n"},
        {"seventeenth",
         [] {
             // The names t0 to t15 fill the 16 entries and t16 finds none free.
             for (int i = 0; i < 17; ++i) openf(("t" + std::to_string(i)).c_str(), 2, 1, nullptr);
         },
         "openf(): Too many open files\n"},
    };
    for (const FatalCase& c : cases) {
        recfile_reset();
        const test::ChildResult r = test::run_child(c.body);
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_EQ(r.err, c.message) << c.what;
    }
}

TEST_F(RecFile, ShortWriteIsFatal) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const test::ChildResult r = test::run_child([] {
        // The device can be opened, but a write to it fails for lack of space, which the message
        // counts as 0 bytes written.
        const int h = openf("/dev/full", 1, 4, nullptr);
        put_rec(h, 0, "abcd");
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "put_rec(): Wrote 0 bytes to /dev/full, expected 4\n");
}

}  // namespace
