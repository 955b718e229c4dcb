// Several processes on one help file set: edits of two programs at once are
// all kept, a compaction of one does not lose the other's edits, and a
// message locked by another program is refused.
#include "help_fixture.h"

#include "help/help_edit.h"

#include <sys/wait.h>

namespace {

using HelpShare = HelpTest;

std::string version(int msg, int i) {
    return "message " + std::to_string(msg) + " edit " + std::to_string(i) + "\n" + std::string(300, char('a' + msg)) + "\n";
}

// One program's editing session: edit message msg count times, each time
// through a fresh request as a user would (read lock, write lock, store).
int editor_process(int msg, int count) {
    HelpTest::reset_all();
    const std::string file = "edit" + std::to_string(msg) + ".txt";
    for (int i = 0; i < count; ++i) {
        HelpTest::spit(file, version(msg, i));
        if (!open_help("kor_al", msg)) return 10;
        help_files_state().msg = msg;
        int tries = 0;
        while (!lock_index_file(msg, 1))
            if (++tries > 50) return 11;
        if (!lock_index_file(msg, 2)) return 12;
        if (!filetohelp(file)) return 13;
        help_files_reset();
    }
    return 0;
}

TEST_F(HelpShare, TwoProgramsEditingAtOnceKeepEveryEdit) {
    build("kor_al", "@1\none\n@2\ntwo\n@3\nthree\n");
    constexpr int kEdits = 30;
    std::fflush(nullptr);
    pid_t pids[2];
    for (int m = 1; m <= 2; ++m) {
        pids[m - 1] = ::fork();
        if (pids[m - 1] == 0) ::_exit(editor_process(m, kEdits));
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    auto shown = [](int m, int i) {
        std::string t = version(m, i);
        return t;
    };
    EXPECT_EQ(message("kor_al", 1), shown(1, kEdits - 1));
    EXPECT_EQ(message("kor_al", 2), shown(2, kEdits - 1));
    EXPECT_EQ(message("kor_al", 3), "three\n");
    // The index agrees with a rebuild from the text file.
    const std::string ndx = slurp("kor_al.ndx");
    touch_later("kor_al.hlp", 5);
    EXPECT_EQ(message("kor_al", 1), shown(1, kEdits - 1));
    EXPECT_EQ(slurp("kor_al.ndx").substr(6), ndx.substr(6));
    // Compactions happened on the way: far fewer than 60 old versions.
    const std::string hlp = slurp("kor_al.hlp");
    EXPECT_LT(hlp.size(), 40u * (300 + 60));
    EXPECT_FALSE(fs::exists("kor_al.ohf"));
    EXPECT_FALSE(fs::exists("kor_al.onf"));
}

// Another program that takes a lock of the given type on message n of
// kor_al and holds it until released.
struct OtherProgram {
    pid_t pid = -1;
    int done = -1;        // written to let the lock go
    bool locked = false;  // the other program got its lock
};

OtherProgram lock_in_other_program(int n, int type) {
    OtherProgram p;
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return p;
    std::fflush(nullptr);
    p.pid = ::fork();
    if (p.pid == 0) {
        HelpTest::reset_all();
        open_help("kor_al", n);
        char c = lock_index_file(n, type) ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);   // holds the lock until told
        ::_exit(0);
    }
    char c = 0;
    p.locked = ::read(ready[0], &c, 1) == 1 && c == 'y';
    p.done = done[1];
    return p;
}

void release(const OtherProgram& p) {
    (void)!::write(p.done, "x", 1);
    ::waitpid(p.pid, nullptr, 0);
}

TEST_F(HelpShare, AMessageLockedByAnotherProgramIsRefusedAfterTheRetries) {
    build("kor_al", "@1\none\n@10\nten\n");
    const OtherProgram other = lock_in_other_program(10, 2);
    ASSERT_TRUE(other.locked);
    ASSERT_EQ(open_help("kor_al", 10), 1);
    EXPECT_EQ(lock_index_file(10, 1), 0);   // a read lock waits for the writer
    EXPECT_EQ(lock_index_file(1, 2), 1);    // other messages are free
    help_files_reset();

    screen_on();
    help_init("kor_al");
    keys({'N'});   // "Help file is busy... Retry?" No
    EXPECT_EQ(help_request(10), 0);
    release(other);
    keys({Esc});
    EXPECT_EQ(help_request(10), 1);   // free again
}

TEST_F(HelpShare, AWriteLockWaitsForAnotherProgramsReader) {
    build("kor_al", "@1\none\n");
    const OtherProgram other = lock_in_other_program(1, 1);
    ASSERT_TRUE(other.locked);
    ASSERT_EQ(open_help("kor_al", 1), 1);
    EXPECT_EQ(lock_index_file(1, 1), 1);   // readers share
    EXPECT_EQ(lock_index_file(1, 2), 0);   // a writer does not get in
    release(other);
    EXPECT_EQ(lock_index_file(1, 2), 1);
}

}  // namespace
