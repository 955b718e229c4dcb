// Record locks across processes: a helper process holds the lock of a
// DBFDATA record while this one reads it with lock retries.
#include "kitdb_fixture.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using test::DictRec;
using test::dict_rec;

// The lock holder: started on an entry number, it answers "locked" once it
// holds the record and lets go when its standard input gets a line.
class Holder {
public:
    Holder(const std::string& dir, int entry) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            const std::string e = std::to_string(entry);
            ::execl(LOCKHOLDER, LOCKHOLDER, dir.c_str(), e.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = ::fdopen(out[0], "r");
        char line[64] = {};
        if (from_ && std::fgets(line, sizeof line, from_)) answer_ = line;
    }
    ~Holder() {
        release();
        if (from_) std::fclose(from_);
    }
    const std::string& answer() const { return answer_; }
    // Lets go of the lock and waits for the helper to end.
    void release() {
        if (to_ >= 0) {
            ssize_t n = ::write(to_, "\n", 1);
            (void)n;
            ::close(to_);
            to_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    std::FILE* from_ = nullptr;
    std::string answer_;
};

// Counts the calls of the adaptor's find operation.
std::atomic<int> finds{0};
int (*real_find)(int, void*) = nullptr;
int counted_find(int db, void* rec) {
    ++finds;
    return real_find(db, rec);
}

class Locks : public test::KitDb {
protected:
    void SetUp() override {
        test::KitDb::SetUp();
        db = open_dict();
        ASSERT_EQ(db, 0);
        add_all(db, {dict_rec(1, "ORDERS", "ID", 'N', 5, 0), dict_rec(2, "ORDERS", "QTY", 'N', 5, 0)});
        DbOps& ops = fileset_state().types[1];
        real_find = ops.find;
        ops.find = counted_find;
        finds = 0;
    }
    int db = -1;
};

TEST_F(Locks, LockedRecordIsTriedAsOftenAsTheRetriesSayAndReportedOnce) {
    Holder holder(dir.path(), 1);
    ASSERT_EQ(holder.answer(), "locked\n");

    ASSERT_EQ(set_access(db, 1, 0, 3), 0);
    DictRec r = dict_rec(1, "", "", 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_rec(db, &r), DB_LOCKED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Record in File DBFDATA is locked\n");
    EXPECT_EQ(finds, 3);

    // Another record is free; without lock retries nothing is locked at all.
    finds = 0;
    r = dict_rec(2, "", "", 0, 0, 0);
    EXPECT_EQ(find_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 2);
    unlock_rec(db, &r);
    ASSERT_EQ(set_access(db, 1, 0, 0), 0);
    r = dict_rec(1, "", "", 0, 0, 0);
    EXPECT_EQ(find_rec(db, &r), 0);
    EXPECT_EQ(finds, 2);

    // lock_rec of the record now current is retried the same way.
    ASSERT_EQ(set_access(db, 1, 0, 3), 0);
    fileset_state().quiet = true;
    EXPECT_EQ(lock_rec(db, &r), DB_LOCKED);
    holder.release();
    EXPECT_EQ(lock_rec(db, &r), 0);
    unlock_rec(db, &r);
}

TEST_F(Locks, RetriesUntilFreeWaitForTheOtherProcess) {
    Holder holder(dir.path(), 1);
    ASSERT_EQ(holder.answer(), "locked\n");
    std::atomic<bool> released{false}, returned{false};
    std::thread letgo([&] {
        // Let go once this process has seen the lock a few times (or has
        // given up waiting, which is the fault this test is after).
        while (finds < 3 && !returned) std::this_thread::yield();
        released = true;
        holder.release();
    });
    ASSERT_EQ(set_access(db, 1, 0, LOCK_WAIT), 0);
    DictRec r = dict_rec(1, "", "", 0, 0, 0);
    testing::internal::CaptureStderr();
    const int result = find_rec(db, &r);
    const bool after_release = released;
    returned = true;
    letgo.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(after_release);
    EXPECT_GE(finds, 3);   // at least the attempts that saw the lock
    EXPECT_EQ(r.entrynum, 1);
    EXPECT_EQ(test::text(r.fieldname, 10), "ID");
    unlock_rec(db, &r);
}

}  // namespace
