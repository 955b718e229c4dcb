// The table operations with a second user of the same files in another
// process (tbl_peer): records changed under the page, adds on both sides at
// once, and record locks held by the other side. At the end of each test the
// table and its three indexes must agree.
#include "tbl_fixture.h"
#include "kit/ndx/ndx.h"

#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using test::DictRec;
using test::hooks;
using test::shown;
using Strings = std::vector<std::string>;

// The clock of the snapshots of shared mode (kept index blocks and record
// pages): it moves past the snapshot time whenever the other user has
// answered, as a user's next key comes later than that.
inline int64_t peer_clock_now = 1000000000;
int64_t peer_clock() { return peer_clock_now; }

// The other user: tbl_peer on the test's directory, driven line by line.
class Peer {
public:
    explicit Peer(const std::string& dir) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            ::execl(TBL_PEER, TBL_PEER, dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = ::fdopen(out[0], "r");
        ready_ = answer();
    }
    ~Peer() {
        if (to_ >= 0) {
            say("quit");
            ::close(to_);
        }
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& ready() const { return ready_; }
    void say(const std::string& line) {
        const std::string l = line + "\n";
        ssize_t n = ::write(to_, l.data(), l.size());
        (void)n;
    }
    std::string answer() {
        char line[128] = {};
        if (!from_ || !std::fgets(line, sizeof line, from_)) return "(none)";
        std::string s = line;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    std::string ask(const std::string& line) {
        say(line);
        std::string a = answer();
        peer_clock_now += ndx::settings().snapshot_ns;
        return a;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    std::FILE* from_ = nullptr;
    std::string ready_;
};

class Shared : public test::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        ndx::settings().clock_ns = &peer_clock;
        real_lock = fileset_state().types[1].lock;
        locks = 0;
        fileset_state().types[1].lock = [](int d, void* r) {
            ++locks;
            return real_lock(d, r);
        };
    }
    void TearDown() override {
        ndx::settings().clock_ns = nullptr;
        TableTest::TearDown();
    }
    static inline int (*real_lock)(int, void*) = nullptr;
    static inline std::atomic<int> locks{0};
};

TEST_F(Shared, ARecordChangedUnderTheNextRowIsShownOutOfSequence) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ready(), "ready");
    ASSERT_EQ(peer.ask("change 2 PEER"), "ok");
    ok();   // "Record out of Sequence !"
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(shown(), Strings{"Record out of Sequence !"});
    EXPECT_EQ(test::text(buf.fieldname, 10), "PEER");
    DictRec node;
    std::memcpy(&node, cur->rec(), sizeof node);
    EXPECT_EQ(test::text(node.fieldname, 10), "PEER");
    EXPECT_EQ(screen_row(1), row_text(true, 2, "T00", "PEER"));
    // Back and forth again: nothing more to report.
    ASSERT_EQ(prev(), 0);
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(shown().size(), 1u);
    // With messages off the node is refreshed without a word.
    t.messages = false;
    ASSERT_EQ(peer.ask("change 3 QUIET"), "ok");
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(test::text(buf.fieldname, 10), "QUIET");
    EXPECT_EQ(shown().size(), 1u);
    test::expect_indexes_agree();
}

TEST_F(Shared, AnEntryDeletedByAnotherUserIsSaidAndThePageReadAgain) {
    // Entry 3 goes while the page shows 1-5: the step from entry 2 reaches
    // entry 4, says so, and the page is read again: 4 follows 2 once.
    fill_table(5);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ready(), "ready");
    ASSERT_EQ(peer.ask("delete 3"), "ok");
    ok();   // "Record out of Sequence !"
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(shown(), Strings{"Record out of Sequence !"});
    expect_page_without_3();
    EXPECT_EQ(screen_row(3), row_text(false, 5, "T00", "F5"));
    // On from there without another word, and back over the gap.
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 5);
    ASSERT_EQ(prev(), 0);
    ASSERT_EQ(prev(), 0);
    EXPECT_EQ(buf.entrynum, 2);
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(Shared, TopWithTheFirstRecordLockedKeepsThePage) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    ASSERT_EQ(next(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ask("lock 1"), "ok");
    t.lock_retries = 2;
    ASSERT_EQ(keys(), 0);
    ok();   // "Record in File DBFDATA is locked"
    EXPECT_EQ(top(), 0);   // the current record could be read again
    Page p = page();
    EXPECT_EQ(p.entries, range(1, 5));
    EXPECT_EQ(p.cur, 2);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(buf.entrynum, 3);
    EXPECT_EQ(screen_row(2), row_text(true, 3, "T00", "F3"));
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 4);
}

TEST_F(Shared, AChangeStartsFromTheRecordAsStoredNow) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ask("change 1 PEER"), "ok");
    hooks().edit = [this](int) {
        // The other user's field name is there to be kept.
        EXPECT_EQ(test::text(buf.fieldname, 10), "PEER");
        std::strcpy(buf.dbfname, "MINE");
        return t.change_save(t, &head, &cur) ? 0 : 1;
    };
    ok();    // "Record out of Sequence !"
    yes();   // "Update : Save Changes ?"
    ASSERT_EQ(change(), 0);
    EXPECT_EQ(shown(), (Strings{"Record out of Sequence !", "Update : Save Changes ?"}));
    auto recs = stored();
    EXPECT_EQ(test::text(recs[1].dbfname, 13), "MINE");
    EXPECT_EQ(test::text(recs[1].fieldname, 10), "PEER");
    EXPECT_EQ(screen_row(0), row_text(true, 1, "MINE", "PEER"));
    test::expect_indexes_agree();
}

TEST_F(Shared, TheCurrentRecordChangedDuringAnAddAdjustsThePage) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    Peer peer(dir.path());
    hooks().edit = [&](int) {
        EXPECT_EQ(peer.ask("change 2 PEER"), "ok");
        return 0;   // the add is left
    };
    ok();   // "Adjusting Current Record"
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(shown(), Strings{"Adjusting Current Record"});
    // Read again from the page's top row, which becomes current.
    Page p = page();
    EXPECT_EQ(p.entries, range(1, 5));
    EXPECT_EQ(p.cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    DictRec second;
    std::memcpy(&second, head->next->rec(), sizeof second);
    EXPECT_EQ(test::text(second.fieldname, 10), "PEER");
    EXPECT_EQ(screen_row(1), row_text(false, 2, "T00", "PEER"));
    EXPECT_EQ(screen_row(0), row_text(true, 1, "T00", "F1"));
}

TEST_F(Shared, AFailedSelectAdjustsWhenTheCurrentRecordChanged) {
    fill_table(5);
    ASSERT_EQ(top(), 0);
    ASSERT_EQ(next(), 0);
    Peer peer(dir.path());
    hooks().key_entry = [&](int) {
        EXPECT_EQ(peer.ask("change 2 PEER"), "ok");
        buf = test::dict_rec(99, "", "", 0, 0, 0);
    };
    ok();   // "Key value ... not found"
    ok();   // "Adjusting Current Record"
    EXPECT_EQ(select(), 0);
    EXPECT_EQ(shown(), Strings{"Adjusting Current Record"});
    EXPECT_EQ(page().entries, range(1, 5));
    EXPECT_EQ(page().cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(screen_row(1), row_text(false, 2, "T00", "PEER"));
}

TEST_F(Shared, AddsOnBothSidesGetDifferentEntryNumbers) {
    fill_table(41);
    ASSERT_EQ(top(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ready(), "ready");
    t.confirm = false;

    // Here first: 42 is reserved while the other side adds 43.
    std::string theirs;
    hooks().edit = [&, n = 0](int) mutable {
        if (n++ > 0) return 0;
        type_record("HERE", "FIRST");
        EXPECT_EQ(reserve_key(), 0);
        theirs = peer.ask("add THERE FIRST");
        return t.add_save(t, &head, &cur);
    };
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(theirs, "ok 43");
    EXPECT_EQ(buf.entrynum, 42);

    // There first: 44 is reserved over there while this side adds 45.
    ASSERT_EQ(peer.ask("reserve THERE SECOND"), "reserved 44");
    hooks().edit = [&, n = 0](int) mutable {
        if (n++ > 0) return 0;
        type_record("HERE", "SECOND");
        std::strcpy(entry_text, "");
        EXPECT_EQ(reserve_key(), 0);
        EXPECT_STREQ(entry_text, "45");
        return t.add_save(t, &head, &cur);
    };
    ASSERT_EQ(add(), 0);
    EXPECT_EQ(peer.ask("save"), "ok 44");

    // One more over there, abandoned: its reservation goes.
    ASSERT_EQ(peer.ask("reserve THERE GONE"), "reserved 46");
    EXPECT_EQ(peer.ask("abandon"), "ok");

    auto recs = stored();
    ASSERT_EQ(recs.size(), 45u);
    const std::map<int, std::pair<const char*, const char*>> want = {
        {42, {"HERE", "FIRST"}}, {43, {"THERE", "FIRST"}}, {44, {"THERE", "SECOND"}}, {45, {"HERE", "SECOND"}}};
    for (const auto& [entry, names] : want) {
        EXPECT_EQ(test::text(recs[entry].dbfname, 13), names.first) << entry;
        EXPECT_EQ(test::text(recs[entry].fieldname, 10), names.second) << entry;
    }
    EXPECT_EQ(recs.rbegin()->first, 45);
    EXPECT_TRUE(shown().empty());
    test::expect_indexes_agree();
}

TEST_F(Shared, AChangeOfARecordLockedOverThereReportsAfterTheRetries) {
    fill_table(3);
    ASSERT_EQ(top(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ask("lock 1"), "ok");
    t.lock_retries = 3;
    ASSERT_EQ(keys(), 0);   // the retries reach the file set with the next access
    locks = 0;
    hooks().edit = [](int) {
        ADD_FAILURE() << "edited without the lock";
        return 0;
    };
    ok();   // "Record in File DBFDATA is locked"
    EXPECT_EQ(change(), DB_LOCKED);
    EXPECT_EQ(locks, 3);
    EXPECT_EQ(cur->prior, nullptr);
    EXPECT_EQ(page().entries, range(1, 3));
    EXPECT_EQ(buf.entrynum, 1);

    // Stepping onto a locked record keeps the page as it was.
    ASSERT_EQ(peer.ask("unlock"), "ok");
    ASSERT_EQ(peer.ask("lock 2"), "ok");
    ok();
    EXPECT_EQ(next(), DB_LOCKED);
    EXPECT_EQ(page().cur, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(buf.entrynum, 1);
    EXPECT_EQ(screen_row(0), row_text(true, 1, "T00", "F1"));
    ASSERT_EQ(peer.ask("unlock"), "ok");
    ASSERT_EQ(next(), 0);
    EXPECT_EQ(buf.entrynum, 2);
    test::expect_indexes_agree();
}

TEST_F(Shared, AChangeWaitsForTheLockWhenTheRetriesSaySo) {
    fill_table(3);
    t.lock_retries = LOCK_WAIT;
    ASSERT_EQ(top(), 0);
    Peer peer(dir.path());
    ASSERT_EQ(peer.ask("lock 1"), "ok");
    locks = 0;
    std::atomic<bool> released{false};
    std::thread letgo([&] {
        // Let go once this side has found the record locked a few times.
        while (locks < 3) std::this_thread::yield();
        released = true;
        peer.ask("unlock");
    });
    bool edited_after_release = false;
    hooks().edit = [&](int) {
        edited_after_release = released;
        std::strcpy(buf.fieldname, "WAITED");
        return t.change_save(t, &head, &cur) ? 0 : 1;
    };
    yes();   // "Update : Save Changes ?"
    const int r = change();
    letgo.join();
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(edited_after_release);
    EXPECT_EQ(test::text(stored()[1].fieldname, 10), "WAITED");
    EXPECT_EQ(shown(), Strings{"Update : Save Changes ?"});
    test::expect_indexes_agree();
}

}  // namespace
