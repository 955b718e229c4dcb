// Several programs on one dictionary at once, each a child process of the
// test: first runs that all create DBFDATA, imports at once, an import while
// another program holds the dictionary and its indexes open, and "-zap"
// during an import. Each case runs many times; after each run every field
// of every table is in the dictionary exactly once, entry numbers are
// unique, and each index holds every record exactly once in key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dict/cmdline.h"
#include "dict/dict_files.h"
#include "dict/import.h"
#include "dict/koral_state.h"
#include "kit/kit.h"
#include "records/dbfdata.h"
#include "scratch.h"

namespace {

constexpr int kRounds = 15;

// Starts fn(i) in a child process; its output goes to /dev/null and its
// exit code is fn's result.
pid_t start_child(int i, const std::function<int(int)>& fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const int rc = fn(i);
        kit_close_all();
        _exit(rc);
    }
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// fn in a child process, waited for.
int run_child(const std::function<int(int)>& fn) { return wait_child(start_child(0, fn)); }

// koral's command line in this process (a child's).
int koral_args(std::vector<const char*> args) {
    args.insert(args.begin(), "koral");
    do_args(static_cast<int>(args.size()), args.data());
    return 0;
}

// Children that import at once, child i the table T<i>; not waited for.
std::vector<pid_t> start_importers(int n) {
    std::vector<pid_t> kids;
    for (int i = 0; i < n; ++i) {
        kids.push_back(start_child(i, [](int k) {
            const std::string name = "T" + std::to_string(k);
            return koral_args({name.c_str()});
        }));
    }
    return kids;
}

class Shared : public Scratch {
protected:
    // Tables T0 .. T<n-1>, table i with 3 + i fields named T<i>F<k>.
    void make_tables(int n) {
        for (int i = 0; i < n; ++i) {
            std::vector<KitFieldDef> f;
            for (int k = 0; k < 3 + i; ++k) {
                KitFieldDef d{};
                std::snprintf(d.name, sizeof d.name, "T%dF%d", i, k);
                d.type = 'C';
                d.width = int16_t(k + 1);
                f.push_back(d);
            }
            make_table("T" + std::to_string(i), f);
        }
    }
    static void remove_dictionary() {
        for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) std::remove(f);
    }

    // Every field of the tables named, exactly once each, and nothing
    // else; entry numbers unique; every index whole and in key order.
    void expect_dictionary_of(const std::vector<int>& tables, const std::string& round) {
        SCOPED_TRACE(round);
        std::map<std::string, int> want;
        for (int i : tables)
            for (int k = 0; k < 3 + i; ++k) want["T" + std::to_string(i) + "." + "T" + std::to_string(i) + "F" + std::to_string(k)] = 1;
        std::map<std::string, int> got;
        std::set<long> numbers;
        for (const Entry& e : entries()) {
            ++got[e.dbfname + "." + e.fieldname];
            EXPECT_TRUE(numbers.insert(e.entrynum).second) << "entry number repeated: " << e.entrynum;
            EXPECT_GT(e.entrynum, 0);
        }
        EXPECT_EQ(got, want);
        expect_indexes_whole();
    }

    // Each index walks every record exactly once, in the order of its key.
    static void expect_indexes_whole() {
        ASSERT_GE(kit_use(DICT_TABLE), 0);
        const long n = kit_reccount();
        for (const DictIndex& ix : dict_indexes) {
            SCOPED_TRACE(ix.name);
            ASSERT_GE(kit_index_open(ix.name), 0);
            const long f = kit_field_ref(ix.expression);
            std::vector<long> recs;
            std::string last;
            double last_num = -1;
            for (int r = kit_top(); r == 0 && !kit_eof(); r = kit_skip(1)) {
                recs.push_back(kit_recno());
                if (kit_field_type(f) == 'N') {
                    const double v = kit_field_double(f);
                    EXPECT_LE(last_num, v) << "out of order at record " << kit_recno();
                    last_num = v;
                } else {
                    const std::string v = kit_field_str(f);
                    EXPECT_LE(last, v) << "out of order at record " << kit_recno();
                    last = v;
                }
                if (recs.size() > size_t(n) + 1) break;
            }
            std::sort(recs.begin(), recs.end());
            std::vector<long> all;
            for (long r = 1; r <= n; ++r) all.push_back(r);
            EXPECT_EQ(recs, all);
        }
        kit_close_all();
    }
};

}  // namespace

TEST_F(Shared, FirstRunsAtOnceKeepEveryImport) {
    make_tables(4);
    for (int width : {2, 4}) {
        for (int round = 0; round < kRounds; ++round) {
            remove_dictionary();
            for (pid_t p : start_importers(width)) EXPECT_EQ(wait_child(p), 0);
            std::vector<int> tables;
            for (int i = 0; i < width; ++i) tables.push_back(i);
            expect_dictionary_of(tables, std::to_string(width) + " at once, round " + std::to_string(round));
            if (HasFailure()) return;
        }
    }
}

TEST_F(Shared, ImportsAtOnceIntoAnExistingDictionaryTakeUniqueNumbers) {
    make_tables(5);
    for (int round = 0; round < kRounds; ++round) {
        remove_dictionary();
        ASSERT_EQ(run_child([](int) { return koral_args({"T4"}); }), 0);
        for (pid_t p : start_importers(4)) EXPECT_EQ(wait_child(p), 0);
        expect_dictionary_of({0, 1, 2, 3, 4}, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

// A program that has the dictionary and its indexes open (as the entry
// screen has) finds what another program imports meanwhile through its
// open indexes.
TEST_F(Shared, AnOpenDictionarySeesAnotherProgramsImportInItsIndexes) {
    make_tables(2);
    for (int round = 0; round < kRounds; ++round) {
        remove_dictionary();
        ASSERT_EQ(run_child([](int) { return koral_args({"T0"}); }), 0);
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t holder = start_child(0, [&](int) {
            if (open_dict_table() < 0) return 10;
            char c = 1;
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) return 11;
            // The new entries through each open index.
            if (kit_index_select(kit_index_ref("DBFDAT3")) < 0 || kit_seek("T1F3") != 0) return 12;
            if (kit_index_select(kit_index_ref("DBFDAT2")) < 0 || kit_seek("T1") != 0) return 13;
            if (kit_index_select(kit_index_ref("DBFDAT1")) < 0 || kit_seek_num(7) != 0) return 14;
            return 0;
        });
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        const pid_t importer = start_child(1, [](int) { return koral_args({"T1"}); });
        EXPECT_EQ(wait_child(importer), 0);
        ASSERT_EQ(write(go[1], &c, 1), 1);
        EXPECT_EQ(wait_child(holder), 0);
        for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
        expect_dictionary_of({0, 1}, "round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

// "-zap" while another program imports: the zap is refused while the
// dictionary is open elsewhere, or runs before the import opens it; the
// importer's entries are never lost.
TEST_F(Shared, ZapDuringAnImportLosesNoEntry) {
    make_tables(8);
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        remove_dictionary();
        ASSERT_EQ(run_child([](int) { return koral_args({"T0"}); }), 0);
        int done[2], go[2];
        ASSERT_EQ(pipe(done), 0);
        ASSERT_EQ(pipe(go), 0);
        // The importer keeps the dictionary open after its import until the
        // zap is over, so that a zap after the import cannot be mistaken
        // for a loss.
        const pid_t importer = start_child(0, [&](int) {
            if (open_dict_table() < 0) return 10;
            koral_state().selected_path = "T7";
            import_wild();
            char c = 1;
            if (write(done[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) return 11;
            return 0;
        });
        const pid_t zapper = start_child(1, [](int) { return zap_dict() == -2 ? 3 : 0; });
        const int z = wait_child(zapper);
        EXPECT_TRUE(z == 0 || z == 3) << z;
        refused += z == 3;
        char c = 1;
        ASSERT_EQ(read(done[0], &c, 1), 1);
        ASSERT_EQ(write(go[1], &c, 1), 1);
        EXPECT_EQ(wait_child(importer), 0);
        for (int fd : {done[0], done[1], go[0], go[1]}) close(fd);
        // Refused: T0's entries stay; done first: only the importer's.
        if (z == 3)
            expect_dictionary_of({0, 7}, "zap refused, round " + std::to_string(round));
        else
            expect_dictionary_of({7}, "zapped first, round " + std::to_string(round));
        if (HasFailure()) return;
    }
    EXPECT_GT(refused, 0) << "the zap never met the import";
}

// A zap while another program merely has the dictionary open changes
// nothing and says why.
TEST_F(Shared, ZapAndReindexAreRefusedWhileTheDictionaryIsOpenElsewhere) {
    make_tables(1);
    ASSERT_EQ(run_child([](int) { return koral_args({"T0"}); }), 0);
    const std::string before = read_file("DBFDATA.DBF");
    const std::string index_before = read_file("DBFDAT2.NDX");
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t holder = start_child(0, [&](int) {
        if (kit_use(DICT_TABLE) < 0) return 10;
        char c = 1;
        if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) return 11;
        return 0;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zap_dict(), -2);
    kit_close_all();
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    EXPECT_EQ(rebuild_indexes(0), 1);
    kit_close_all();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "\n\tDBFDATA is in use by another program: the dictionary was not emptied.\t"
              "\n\tDBFDATA is in use by another program: the dictionary was not re-indexed.\t");
    ASSERT_EQ(write(go[1], &c, 1), 1);
    EXPECT_EQ(wait_child(holder), 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    EXPECT_EQ(read_file("DBFDATA.DBF"), before);
    EXPECT_EQ(read_file("DBFDAT2.NDX"), index_before);
    EXPECT_TRUE(kit_errors().empty());
}
