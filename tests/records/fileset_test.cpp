// The file set over a scripted database type: slots, open, retries while
// locked, match modes, the unlock after writes, the messages of the codes
// and the fatal path.
#include "child.h"
#include "records/fileset.h"
#include "tempdir.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The scripted type: every call is recorded; results come from a queue per
// operation (0 when empty); next and previous put the queued record images
// into the buffer.
struct Script {
    std::vector<std::string> calls;
    std::map<std::string, std::deque<int>> results;
    // One queue serves both next and prev, in the order the test makes the moves.
    std::deque<std::string> moves;
    // What a successful reread puts into the buffer; when empty, the buffer stays as the file set
    // passed it.
    std::string reread_image;
    std::string init_name;
    // Kept as an address, so a test can tell that the type was given the file set's own login
    // record and not a copy.
    const LoginRecord* login = nullptr;
};
Script script;

// The call is logged before its result is looked up, so failing calls appear in the list too. A
// queue of two DB_LOCKED gives locked, locked and then 0 from there on; an operation without a
// queue gets an empty one and returns 0.
int result(const std::string& op) {
    script.calls.push_back(op);
    auto& q = script.results[op];
    if (q.empty()) return 0;
    const int r = q.front();
    q.pop_front();
    return r;
}

// The buffer changes only on a result of 0 with an image queued. The whole image is copied, so it
// must not be longer than the caller's buffer; rec() makes images of exactly REC bytes.
int move(void* rec, const char* op) {
    const int r = result(op);
    if (r == 0 && !script.moves.empty()) {
        std::memcpy(rec, script.moves.front().data(), script.moves.front().size());
        script.moves.pop_front();
    }
    return r;
}

// The operations keep their state in the global script, so assigning a fresh Script resets them
// without installing the type again.
DbOps scripted_ops() {
    DbOps o{};
    o.init = [](int, const char* name) {
        script.init_name = name;
        return result("init");
    };
    o.open = [](int) { return result("open"); };
    o.close = [](int db) {
        // Also written to stderr, because the list of calls made in a child process is lost to the
        // parent, while its error output comes back in ChildResult.
        std::fprintf(stderr, "[close %d]", db);
        return result("close");
    };
    o.add = [](int, void*) { return result("add"); };
    o.del = [](int) { return result("del"); };
    o.find = [](int, void*) { return result("find"); };
    o.first = [](int, void*) { return result("first"); };
    o.last = [](int, void*) { return result("last"); };
    o.lock = [](int, void*) { return result("lock"); };
    o.next = [](int, void* rec) { return move(rec, "next"); };
    o.prev = [](int, void* rec) { return move(rec, "prev"); };
    o.unlock = [](int) { return result("unlock"); };
    o.update = [](int, void*) { return result("update"); };
    o.commit = [](int) { return result("commit"); };
    o.login = [](int, const LoginRecord* l) {
        script.login = l;
        return result("login");
    };
    o.unused = [](int) { return 0; };
    o.rollback = [](int) { return result("rollback"); };
    o.begin = [](int) { return result("begin"); };
    o.select_key = [](int) { return result("select"); };
    o.reread = [](int, void* rec) {
        const int r = result("reread");
        if (r == 0 && !script.reread_image.empty())
            std::memcpy(rec, script.reread_image.data(), script.reread_image.size());
        return r;
    };
    // Cuts at the last dot, so "T.DBF" becomes "T". It is not logged, which is why a plain open
    // shows up as the single call "open".
    o.cut_name = [](int, char* name) {
        if (char* dot = std::strrchr(name, '.')) *dot = '\0';
        return 0;
    };
    return o;
}

// An 8-byte record: two 4-character fields; key 1 is both of them, key 2
// the second one, and a 4-byte date field that becomes type 8.
char name_a[] = "a", name_b[] = "b", name_d[] = "d";
// Not const, because open_file rewrites the type of the 4-byte date field. SetUp puts FT_DATE
// back, otherwise the next test would start with the converted entry.
FieldEntry fields[] = {
    {name_a, FT_CHAR, 4, 0, "XXXX"},
    {name_b, FT_CHAR, 4, 4, "XXXX"},
    {name_d, FT_DATE, 4, 8, "99/99/99"},
    FIELD_END,
};
const KeyEntry keys[] = {
    {2, 1, {0, 4}, {4, 4}, {0, 1}},
    {1, 1, {4}, {4}, {1}},
    KEY_END,
};
// Three fields of 4 bytes, the date included.
constexpr int REC = 12;

class FileSet : public ::testing::Test {
protected:
    // The order matters: the script is replaced before init_file so that its calls go to the new
    // one, and the type is installed first because init_file ends the program when the type has no
    // table. init_file calls the type's init and login, so a test that compares the whole call
    // list clears it first.
    void SetUp() override {
        fileset_reset();
        script = Script{};
        fields[2].type = FT_DATE;
        set_db_type(1, scripted_ops());
        ASSERT_EQ(init_file("testdef", "", "", 1), 0);
    }
    void TearDown() override { fileset_reset(); }

    // Returns the slot number, or a negative code. The slots of a test share one field and key
    // description.
    int open(const char* name = "T.DBF") { return open_file(name, REC, keys, fields, 0, 1); }
    int count(const std::string& op) const {
        int n = 0;
        for (const std::string& c : script.calls) n += c == op;
        return n;
    }
    // Pads the text with zero bytes to REC. The text may have at most 12 characters; with a longer
    // one the subtraction would wrap to a huge count.
    static std::string rec(const char* text) { return std::string(text).append(size_t(REC) - std::strlen(text), '\0'); }
};

TEST_F(FileSet, OpenFillsTheSlotFromTheDescription) {
    script.calls.clear();
    const int db = open();
    ASSERT_EQ(db, 0);
    const DbSlot& s = db_slot(db);
    EXPECT_STREQ(s.name, "T");   // the type's cut-name removed the extension
    EXPECT_EQ(s.field_count, 3);
    EXPECT_EQ(s.key_count, 2);
    EXPECT_EQ(s.rec_size, REC);
    EXPECT_EQ(s.cur_key, 0);
    EXPECT_EQ(s.lock_retries, 0);
    EXPECT_TRUE(s.in_use);
    EXPECT_EQ(fields[2].type, FT_LONGNUM);   // a date of length 4
    EXPECT_EQ(script.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(script.init_name, "testdef");
}

// The same name may be open in several slots at once. The refusal brings its own message, since
// file_error shows nothing for code -1.
TEST_F(FileSet, NinthOpenIsRefusedWithItsMessage) {
    for (int i = 0; i < DB_MAX; ++i) ASSERT_EQ(open(), i);
    testing::internal::CaptureStderr();
    EXPECT_EQ(open(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Maximum number of open files exceeded\n");
    EXPECT_EQ(close_file(3), 0);
    EXPECT_EQ(open(), 3);   // the lowest free slot
}

// A missing file is returned to the caller here, although the same code without a database ends
// the program. The second open gets slot 0, so the failed one did not keep it.
TEST_F(FileSet, FailedOpenReportsAndLeavesTheSlotFree) {
    script.results["open"] = {DB_NO_FILE};
    testing::internal::CaptureStderr();
    EXPECT_EQ(open("MISSING"), DB_NO_FILE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "File MISSING does not exist\n");
    EXPECT_EQ(open(), 0);
}

// A record that stays locked is tried as often as the lock retries say and
// reported once.
TEST_F(FileSet, LockedReadsAreRetried) {
    // The retry value counts tries, not extra tries: 3 gives three calls, and 0 and 1 both give
    // one. With 5 and two locked replies the third call succeeds and nothing is reported.
    // LOCK_WAIT goes on past three locked replies to the fourth call.
    struct Case {
        int retries;
        int locked_tries;   // how often the type reports "locked"
        int expect_calls;
        int expect_result;
        std::string expect_message;
    } cases[] = {
        {3, 100, 3, DB_LOCKED, "Record in File T is locked\n"},
        {0, 100, 1, DB_LOCKED, "Record in File T is locked\n"},
        {1, 100, 1, DB_LOCKED, "Record in File T is locked\n"},
        {5, 2, 3, 0, ""},
        {LOCK_WAIT, 3, 4, 0, ""},
    };
    const int db = open();
    for (const Case& c : cases) {
        // Match mode 0 keeps key comparison out of next and prev, so the six operations can share
        // one table of expectations.
        ASSERT_EQ(set_access(db, 1, 0, c.retries), 0);
        for (const std::string op : {"find", "first", "last", "next", "prev", "lock"}) {
            script.calls.clear();
            script.results[op] = std::deque<int>(size_t(c.locked_tries), DB_LOCKED);
            std::string buf = rec("");
            testing::internal::CaptureStderr();
            int r = 0;
            if (op == "find") r = find_rec(db, buf.data());
            if (op == "first") r = first_rec(db, buf.data());
            if (op == "last") r = last_rec(db, buf.data());
            if (op == "next") r = next_rec(db, buf.data());
            if (op == "prev") r = prev_rec(db, buf.data());
            if (op == "lock") r = lock_rec(db, buf.data());
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expect_message) << op << c.retries;
            EXPECT_EQ(r, c.expect_result) << op << " retries " << c.retries;
            EXPECT_EQ(count(op), c.expect_calls) << op << " retries " << c.retries;
            script.results[op].clear();
        }
    }
}

TEST_F(FileSet, MatchModeOneStopsAtTheEndOfTheKey) {
    const int db = open();
    ASSERT_EQ(set_access(db, 1, MATCH_KEY, 0), 0);
    std::string buf = rec("ABCDWXYZ");
    // The second image differs in the last byte of key 1, which covers bytes 0 to 7, so the first
    // move matches and the second does not.
    script.moves = {rec("ABCDWXYZ"), rec("ABCDWXYQ")};
    EXPECT_EQ(next_rec(db, buf.data()), 0);
    EXPECT_EQ(buf, rec("ABCDWXYZ"));

    // The buffer gets its contents back through the type's reread, so the script has to supply the
    // record the test expects to find there.
    script.reread_image = rec("ABCDWXYZ");
    script.calls.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(next_rec(db, buf.data()), DB_NO_MATCH);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No more matches to target key in File T\n");
    EXPECT_EQ(buf, rec("ABCDWXYZ"));
    EXPECT_EQ(script.calls, (std::vector<std::string>{"next", "unlock", "reread"}));
}

// Shows the step that the test above cannot see: after the move brought ZZZZWXYZ, the old ABCDWXYZ
// is back in the buffer when reread is called. A type that looks the record up by the key in the
// buffer depends on this.
TEST_F(FileSet, MatchModeKeepsTheBufferWhenTheRereadIsGiven) {
    // The reread receives the record as it was before the move.
    const int db = open();
    ASSERT_EQ(set_access(db, 1, MATCH_KEY, 0), 0);
    std::string buf = rec("ABCDWXYZ");
    script.moves = {rec("ZZZZWXYZ")};
    std::string seen;
    DbOps o = scripted_ops();
    o.reread = [](int, void* r) {
        script.reread_image.assign(static_cast<char*>(r), REC);
        return 0;
    };
    // Replaces the table while the database is open; the next operation already uses the new
    // reread.
    set_db_type(1, o);
    fileset_state().quiet = true;
    EXPECT_EQ(prev_rec(db, buf.data()), DB_NO_MATCH);
    EXPECT_EQ(script.reread_image, rec("ABCDWXYZ"));
}

TEST_F(FileSet, MatchMode99IgnoresTheLastPart) {
    const int db = open();
    ASSERT_EQ(set_access(db, 1, MATCH_PREFIX, 0), 0);
    std::string buf = rec("ABCDWXYZ");
    // Key 1 without its last part is bytes 0 to 3. ABCD followed by QQQQ still matches, while ABCE
    // does not, and the reread brings back the last record that matched.
    script.moves = {rec("ABCDQQQQ"), rec("ABCEQQQQ")};
    script.reread_image = rec("ABCDQQQQ");
    EXPECT_EQ(next_rec(db, buf.data()), 0);
    fileset_state().quiet = true;
    EXPECT_EQ(next_rec(db, buf.data()), DB_NO_MATCH);
    EXPECT_EQ(buf, rec("ABCDQQQQ"));
}

// Two messages appear in the order of the events, first the end of the matches and then the failed
// reread. The caller gets the reread's code instead of DB_NO_MATCH, because the buffer no longer
// stands for a record that was read again.
TEST_F(FileSet, MatchModeFailedRereadReportsItsCode) {
    const int db = open();
    ASSERT_EQ(set_access(db, 2, MATCH_KEY, 0), 0);   // key 2: the second field
    std::string buf = rec("ABCDWXYZ");
    script.moves = {rec("ABCDWXYQ")};
    script.results["reread"] = {DB_LOCKED};
    testing::internal::CaptureStderr();
    EXPECT_EQ(next_rec(db, buf.data()), DB_LOCKED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No more matches to target key in File T\nRecord in File T is locked\n");
}

TEST_F(FileSet, PlainModeNextReportsTheEnd) {
    const int db = open();
    std::string buf = rec("ABCDWXYZ");
    script.results["next"] = {DB_NO_MORE};
    testing::internal::CaptureStderr();
    EXPECT_EQ(next_rec(db, buf.data()), DB_NO_MORE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No more records in T\n");
}

// The flag holds back the text alone; the code still reaches the caller.
TEST_F(FileSet, QuietFlagShowsNothing) {
    const int db = open();
    fileset_state().quiet = true;
    script.results["first"] = {DB_NOT_FOUND};
    std::string buf = rec("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(first_rec(db, buf.data()), DB_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The slot has no lock retries here, yet the unlock follows, unlike with unlock_rec. The caller
// gets the result of the write, not that of the unlock, so a duplicate key is not hidden by the 0
// that comes after it.
TEST_F(FileSet, WritesAreFollowedByAnUnlockWhateverTheResult) {
    const int db = open();
    std::string buf = rec("");
    for (int outcome : {0, int(DB_DUPLICATE)}) {
        for (const std::string op : {"add", "update", "del"}) {
            script.calls.clear();
            script.results[op] = {outcome};
            testing::internal::CaptureStderr();
            int r = op == "add" ? add_rec(db, buf.data()) : op == "update" ? upd_rec(db, buf.data())
                                                                               : del_rec(db, buf.data());
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(r, outcome) << op;
            EXPECT_EQ(script.calls, (std::vector<std::string>{op, "unlock"})) << op;
            EXPECT_EQ(err, outcome ? "Key value of target already exists in File T\n" : "") << op;
        }
    }
}

// With 0 retries the type is not called at all; with 50 the unlock goes through.
TEST_F(FileSet, UnlockOnlyWithLockRetries) {
    const int db = open();
    std::string buf = rec("");
    script.calls.clear();
    unlock_rec(db, buf.data());
    EXPECT_EQ(count("unlock"), 0);
    set_access(db, 1, 0, 50);
    unlock_rec(db, buf.data());
    EXPECT_EQ(count("unlock"), 1);
}

// Keys are numbered from 1 for the caller and from 0 in the slot, so key 2 is stored as 1. The
// values are stored even when the type's select returns 7. Numbers outside 1 to 2 are refused and
// leave the current key as it was.
TEST_F(FileSet, SetAccessStoresTheKeyAndSelectsIt) {
    const int db = open();
    script.calls.clear();
    script.results["select"] = {7};
    EXPECT_EQ(set_access(db, 2, MATCH_PREFIX, LOCK_WAIT), 7);   // its result is not reported
    EXPECT_EQ(db_slot(db).cur_key, 1);
    EXPECT_EQ(db_slot(db).match_mode, MATCH_PREFIX);
    EXPECT_EQ(db_slot(db).lock_retries, LOCK_WAIT);
    EXPECT_EQ(script.calls, std::vector<std::string>{"select"});
    EXPECT_EQ(set_access(db, 3, 0, 0), DB_FAIL);   // no such key
    EXPECT_EQ(set_access(db, 0, 0, 0), DB_FAIL);
    EXPECT_EQ(db_slot(db).cur_key, 1);
}

// The 4 from commit comes back unchanged, and rollback returns 0 because nothing is queued for it.
TEST_F(FileSet, TransactionsReturnTheTypesResult) {
    const int db = open();
    script.results["begin"] = {0};
    script.results["commit"] = {4};
    EXPECT_EQ(begin_trans(db), 0);
    EXPECT_EQ(commit_trans(db), 4);
    EXPECT_EQ(rollback_trans(db), 0);
}

// A call with a null password leaves the record unfilled. The next call fills it and cuts the user
// name to 20 characters, and from then on other names, such as bob, are ignored, though the login
// itself still succeeds.
TEST_F(FileSet, LoginRecordIsFilledOnceByTheFirstCallWithBothTexts) {
    fileset_reset();   // before the fixture's init_file
    set_db_type(1, scripted_ops());
    EXPECT_EQ(login("alice", nullptr, 1), 0);
    EXPECT_FALSE(fileset_state().login.filled);
    EXPECT_EQ(login("a-very-long-user-name-indeed", "pw", 1), 0);
    EXPECT_EQ(fileset_state().login.user, "a-very-long-user-nam");
    EXPECT_EQ(fileset_state().login.password, "pw");
    login("bob", "other", 1);
    EXPECT_EQ(fileset_state().login.user, "a-very-long-user-nam");
    EXPECT_EQ(script.login, &fileset_state().login);
}

// The code is handed back unchanged, so callers can return file_error's result directly. Codes -1
// and 0 show nothing. The operation name appears just for codes without a text of their own, such
// as -42 and 17.
TEST_F(FileSet, EveryCodeHasItsMessage) {
    const int db = open();
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {-1, ""},
        {0, ""},
        {-2, "File T does not exist\n"},
        {-4, "Current Index for File T has changed\n"},
        {-5, "Key value of target not found in File T\n"},
        {-6, "Key value of target already exists in File T\n"},
        {-7, "No prior records in T\n"},
        {-8, "No more records in T\n"},
        {-9, "Record in File T is locked\n"},
        {-10, "Record in File T is not locked\n"},
        {-11, "No more matches to target key in File T\n"},
        {-12, "Transaction Processing error in T\n"},
        {-42, "T:\n Error -42\n Ret Code FIND\n"},
        {17, "T:\n Error 17\n Ret Code FIND\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(file_error(db, c.code, "FIND", ""), c.code);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.code;
    }
}

// The error concerns slot 2, but the open slots are closed from 0 upwards before the program ends.
// The exit code is 0 because the name of the program to go on with is empty.
TEST_F(FileSet, NotOpenFromAnyDatabaseClosesEverythingAndEnds) {
    open();
    open();
    const int db = open();
    const test::ChildResult r = test::run_child([db] { file_error(db, DB_NOT_OPEN, "FIND", ""); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "File T was not opened\n[close 0][close 1][close 2]");
}

// DB_NO_FILE returns to the caller when a database is given; with -1 it is fatal. There is no file
// name to report then, so the output holds nothing but the close.
TEST_F(FileSet, FailureWithoutDatabaseEndsSilently) {
    open();
    const test::ChildResult r = test::run_child([] { file_error(-1, DB_NO_FILE, "INIT1", nullptr); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "[close 0]");
}

// The files are closed before the other program is tried. The useless PATH makes that start fail,
// and without standard input the prompt for Return does not hold up the test.
TEST_F(FileSet, FatalFailureChainsToTheNamedProgram) {
    test::TempDir dir;
    open();
    const test::ChildResult r = test::run_child([] {
        test::no_stdin();
        ::setenv("PATH", "/nonexistent", 1);
        file_error(-1, DB_FAIL, "OPEN", "NOSUCHPROG");
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "[close 0]\nError EXECing NOSUCHPROG\n\nPress Return ");
}

// The closed slot still supplies the name T for the message. No close is written by the child,
// since nothing is open any more.
TEST_F(FileSet, OperationsOnAClosedDatabaseAreFatal) {
    const int db = open();
    close_file(db);
    const test::ChildResult r = test::run_child([db] {
        std::string buf(REC, '\0');
        first_rec(db, buf.data());
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "File T was not opened\n");
}

// Wrong or uninstalled type numbers end with code 1 and a message. A failure reported by the type
// itself goes the silent way, with code 0. Results queued inside a body stay in its child process,
// so they do not reach the next case.
TEST_F(FileSet, InitFailuresAreFatal) {
    struct Case {
        const char* what;
        std::function<void()> body;
        int code;
        std::string err;
    } cases[] = {
        {"type 0", [] { init_file("d", "", "", 0); }, 1, "Invalid Database identifier specified in init_file !\n"},
        {"open type -1", [] { open_file("X", 4, keys, fields, 0, -1); }, 1,
         "Invalid Database identifier specified in open_file !\n"},
        {"login type 0", [] { login("u", "p", 0); }, 1, "Invalid Database identifier specified in login !\n"},
        {"not installed", [] { init_file("d", "", "", 2); }, 1, "Database indirection tables not loaded\n"},
        {"init fails",
         [] {
             script.results["init"] = {DB_FAIL};
             init_file("d", "", "", 1);
         },
         0, ""},
        {"login fails",
         [] {
             script.results["login"] = {DB_NO_FILE};
             init_file("d", "", "", 1);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        const test::ChildResult r = test::run_child(c.body);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// The flag turns true with the last close, not the first, and init_file clears it again.
TEST_F(FileSet, AfterTheLastCloseInitStartsClean) {
    const int a = open();
    const int b = open();
    close_file(a);
    EXPECT_FALSE(fileset_state().all_closed);
    close_file(b);
    EXPECT_TRUE(fileset_state().all_closed);
    ASSERT_EQ(init_file("testdef", "", "", 1), 0);
    EXPECT_FALSE(fileset_state().all_closed);
    EXPECT_EQ(open(), 0);
}

}  // namespace
