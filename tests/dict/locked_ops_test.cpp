// The menu's batch operations on the dictionary run in the kit's held mode:
// Excise and Pack under its exclusive open, the index rebuild under it too,
// Create reading the entries under the table lock. Afterwards Perl's
// XBase::Index reads every dictionary index as our reader does, each index
// has every record once, and another process opens the dictionary at once.
// Create goes on step by step while another process holds the table lock.
#include "menu_fixture.h"
#include "../require_tool.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "../kit/xbase_listing.h"
#include "dict/main_menu.h"
#include "dict/menu_ops.h"

namespace {

class LockedOps : public MenuScreen {
protected:
    void SetUp() override {
        MenuScreen::SetUp();
        menu_env_state().selected = &selected_;
    }
    std::string selected_;

    // 700 entries, 70 for each of the tables B0..B9 in turn, enough for
    // index nodes to split.
    static void add_many() {
        static std::vector<std::string> names;
        names.clear();
        names.reserve(1400);
        std::vector<DictLine> lines;
        for (long i = 1; i <= 700; ++i) {
            names.push_back("B" + std::to_string((i - 1) / 70));
            names.push_back("F" + std::to_string(i * 37 % 701));
        }
        for (long i = 1; i <= 700; ++i)
            lines.push_back({i, names[size_t(2 * i - 2)].c_str(), names[size_t(2 * i - 1)].c_str(), "C", 5, 0});
        add_entries(lines);
    }
};

// Whether another process opens DBFDATA at once and sees `count` records.
bool other_process_sees(long count) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        kit_set_error_handler(nullptr);
        _exit(kit_use(DICT_TABLE) >= 0 && kit_reccount() == count ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The number of fields of a table made by Create (0 when it does not open).
long fields_of_created(const char* name) {
    const int was = kit_select(-1);
    const int ref = kit_use(name);
    const long n = ref >= 0 ? kit_field_count() : 0;
    if (ref >= 0) kit_close(ref);
    if (was >= 0) kit_select(was);
    return n;
}

struct Operation {
    const char* what;
    void (*run)(std::string& selected);
    long records_after;
};

void PrintTo(const Operation& o, std::ostream* os) { *os << o.what; }

class Ops : public LockedOps, public ::testing::WithParamInterface<Operation> {};

TEST_P(Ops, IndexesAgreeWithAnIndependentReaderAfterwards) {
    REQUIRE_TOOL(kittest::xbase_present(), "XBase::Index (Debian's libdbd-xbase-perl)");
    add_many();
    GetParam().run(selected_);
    EXPECT_EQ(dict_records(), GetParam().records_after);
    EXPECT_TRUE(other_process_sees(GetParam().records_after));
    kit_close_all();
    for (const DictIndex& ix : dict_indexes) {
        const std::string path = std::string(ix.name) + ".NDX";
        int status = 0;
        const std::string theirs = kittest::perl_listing(path, ix.unique, status);
        ASSERT_EQ(status, 0) << theirs;
        const std::string ours = kittest::our_listing(path);
        EXPECT_EQ(theirs, ours) << path;
        // Every record once.
        std::vector<int> seen(size_t(GetParam().records_after) + 1);
        size_t lines = 0;
        for (size_t at = 0; at < ours.size(); at = ours.find('\n', at) + 1) {
            const long rec = std::atol(ours.c_str() + ours.find('\t', at) + 1);
            ASSERT_TRUE(rec >= 1 && rec <= GetParam().records_after) << path << " " << rec;
            EXPECT_EQ(++seen[size_t(rec)], 1) << path << " record " << rec;
            ++lines;
        }
        EXPECT_EQ(long(lines), GetParam().records_after) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dictionary, Ops,
    ::testing::Values(
        Operation{"excise",
                  [](std::string& sel) {
                      sel = "B3";
                      EXPECT_EQ(menu_do(MENU_EXCISE), 70);
                  },
                  630},
        Operation{"pack",
                  [](std::string&) {
                      for (long r = 1; r <= 700; r += 7) ASSERT_EQ(kit_delete(r), 0);
                      EXPECT_EQ(menu_do(MENU_PACK), MENU_CHANGED);
                  },
                  600},
        Operation{"rebuild",
                  [](std::string&) {
                      ASSERT_EQ(rebuild_indexes(REBUILD_SILENT), 0);
                  },
                  700},
        Operation{"create",
                  [](std::string& sel) {
                      sel = "B4";
                      EXPECT_EQ(menu_do(MENU_CREATE), 0);
                      EXPECT_EQ(fields_of_created("B4"), 70);
                  },
                  700}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace

// Create reads the entries step by step while another process holds the
// dictionary's table lock, instead of waiting for it or failing.
TEST_F(LockedOps, CreateGoesOnWhileAnotherHoldsTheTableLock) {
    add_many();
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        kit_reset();
        kit_set_error_handler(nullptr);
        char c = kit_use(DICT_TABLE) >= 0 && kit_lock_table(0) == 0 ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(3);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    selected_ = "B7";
    EXPECT_EQ(menu_do(MENU_CREATE), 0);
    EXPECT_TRUE(said().empty()) << said()[0];
    EXPECT_EQ(fields_of_created("B7"), 70);
    const int dict = kit_select(kit_ref(DICT_TABLE));
    EXPECT_EQ(kit_table_locked(), 0);
    kit_select(dict);
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
