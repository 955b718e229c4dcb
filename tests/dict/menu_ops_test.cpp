// The main menu's operations: preconditions and their messages, Excise,
// Pack and Zap with their results, the refusals while another program has
// the dictionary open, Display structure, Reports and the shell.
#include <algorithm>
#include "menu_fixture.h"

#include <fstream>
#include <sys/stat.h>

#include "../unprivileged.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"
#include "platform/files.h"

namespace {

// The operations reach the selected database through a pointer to selected_. A test sets it before
// menu_do and can read back what the operation left in it.
class Ops : public MenuScreen {
protected:
    void SetUp() override {
        MenuScreen::SetUp();
        menu_env_state().selected = &selected_;
    }
    std::string selected_;

    // Counts the records marked as deleted but not yet packed away: the first byte of a dBASE
    // record is '*' when it is marked. The dictionary must be open, and the table selected before
    // is selected again at the end.
    static long deleted_count() {
        const int was = kit_select(kit_ref(DICT_TABLE));
        long n = 0;
        for (long r = 1; r <= kit_reccount(); ++r)
            if (kit_go(r) == 0 && kit_record_buffer()[0] == '*') ++n;
        kit_select(was);
        return n;
    }
};

// The three ORDERS entries are not adjacent: OTHER stands between them, so an operation that
// stopped at the first entry of another table would miss number 4.
const std::vector<DictLine> SOME = {{1, "ORDERS", "ID", "N", 4, 0},
                                    {2, "ORDERS", "NAME", "C", 20, 0},
                                    {3, "OTHER", "X", "C", 1, 0},
                                    {4, "ORDERS", "AGAIN", "C", 2, 0}};

// A menu choice that must be turned down. With entries false the dictionary is open but empty,
// otherwise it holds SOME.
struct Refusal {
    const char* what;
    int choice;
    bool entries;
    const char* selected;
    const char* message;
};

class Refusals : public Ops, public ::testing::WithParamInterface<Refusal> {};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

TEST_P(Refusals, MessageAndNothingChanges) {
    const Refusal& r = GetParam();
    if (r.entries) add_entries(SOME);
    else ASSERT_GE(open_dict_table(), 0);
    selected_ = r.selected;
    // The directory listing before and after shows that a refused operation neither makes nor
    // removes a file.
    const auto before = names();
    EXPECT_EQ(menu_do(r.choice), 0);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0], r.message);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(dict_records(), r.entries ? 4 : 0);
}

// The message depends on which precondition fails. Create gives the same request to select a
// database for an empty dictionary as for an empty selection, while Excise and Display say that
// the system is empty. In display_missing_file the entries for ORDERS exist, but no such table was
// made in the directory.
INSTANTIATE_TEST_SUITE_P(
    Menu, Refusals,
    ::testing::Values(
        Refusal{"create_no_selection", MENU_CREATE, true, "", "Please SELECT a database by KEY first. Please press Enter."},
        Refusal{"create_empty", MENU_CREATE, false, "ORDERS", "Please SELECT a database by KEY first. Please press Enter."},
        Refusal{"reports_empty", MENU_REPORTS, false, "", "The system is empty.  Please tap Enter."},
        Refusal{"excise_no_selection", MENU_EXCISE, true, "", "Please SELECT a database Exactly by KEY first.  Please press Enter."},
        Refusal{"excise_empty", MENU_EXCISE, false, "ORDERS", "The system is empty.  Please tap Enter."},
        Refusal{"display_no_selection", MENU_DISPLAY, true, "", "Please SELECT a database Exactly by KEY first. Please press Enter."},
        Refusal{"display_empty", MENU_DISPLAY, false, "ORDERS", "The system is empty.  Please tap Enter."},
        Refusal{"display_missing_file", MENU_DISPLAY, true, "ORDERS", "The .dbf file is not in this directory.  Please press Enter."}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(Ops, ExciseRemovesEveryEntryOfTheBaseNameAndPacks) {
    add_entries(SOME);
    // The selection may be a path with an extension. Excise reduces it to the base name ORDERS,
    // matches entries by that, and leaves the short name in the selection.
    selected_ = "data/ORDERS.DBF";
    EXPECT_EQ(menu_do(MENU_EXCISE), 3);
    EXPECT_EQ(selected_, "ORDERS");
    EXPECT_TRUE(said().empty());
    kit_close_all();
    const auto left = entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].dbfname, "OTHER");
}

TEST_F(Ops, ExciseWithoutAMatchAsksNothingAndPacksNothing) {
    add_entries(SOME);
    // A longer name is another database, never the one it begins with.
    for (const char* name : {"ORDERSX", "ORD", "ORDERS2"}) {
        selected_ = name;
        EXPECT_EQ(menu_do(MENU_EXCISE), 0) << name;
    }
    EXPECT_TRUE(asked().empty());
    // The record count alone would not notice entries that were marked but not packed, so the
    // marks are counted as well.
    EXPECT_EQ(dict_records(), 4);
    EXPECT_EQ(deleted_count(), 0);
}

TEST_F(Ops, ExciseAsksFirstAndNoKeepsEveryEntry) {
    add_entries(SOME);
    selected_ = "orders";   // the same table's name in another case
    // Choice 1 is the second answer, No. The question has to come before any entry is marked, or
    // deleted_count would not be 0 below.
    answer() = 1;
    EXPECT_EQ(menu_do(MENU_EXCISE), 0);
    // The question shows the name as it was selected, in lower case, yet counts the three entries
    // stored as ORDERS.
    EXPECT_EQ(asked(), (std::vector<std::string>{"Excise orders: remove its 3 entries?"}));
    EXPECT_EQ(dict_records(), 4);
    EXPECT_EQ(deleted_count(), 0);
    answer() = 0;
    EXPECT_EQ(menu_do(MENU_EXCISE), 3);
    EXPECT_EQ(dict_records(), 1);
}

TEST_F(Ops, OneEntryIsNamedInTheSingular) {
    add_entries({{1, "ORDERS", "ID", "N", 4, 0}});
    selected_ = "ORDERS";
    answer() = 1;
    EXPECT_EQ(menu_do(MENU_EXCISE), 0);
    EXPECT_EQ(menu_do(MENU_ZAP), 0);
    // Both questions were answered No, so the single entry is still there for Zap after Excise,
    // and the recorded list holds the two in the order asked.
    EXPECT_EQ(asked(), (std::vector<std::string>{"Excise ORDERS: remove its 1 entry?",
                                                 "Zap: remove the one entry of the dictionary?"}));
    EXPECT_EQ(dict_records(), 1);
}

TEST_F(Ops, PackResultFollowsTheCount) {
    add_entries(SOME);
    EXPECT_EQ(menu_do(MENU_PACK), 0);   // nothing deleted
    EXPECT_EQ(dict_records(), 4);
    // Deleting only marks the record. Pack then removes it, and the count falls from 4 to 3.
    ASSERT_EQ(kit_delete(2), 0);
    EXPECT_EQ(menu_do(MENU_PACK), MENU_CHANGED);
    EXPECT_EQ(dict_records(), 3);
}

// Calls of the two hooks below, and the argument of the last open. They outlive a test, so a test
// that counts must set them to zero first.
int g_closed = 0, g_opened = 0, g_open_pending = -1;
void close_hook() {
    ++g_closed;
    kit_close_all();
}
// Reopens the dictionary as Zap expects of its open hook, so that dict_records can be asked again
// afterwards.
void open_hook(int pending) {
    ++g_opened;
    g_open_pending = pending;
    open_dict_table();
}

TEST_F(Ops, ZapEmptiesAndReopensTheDictionary) {
    add_entries(SOME);
    // The index files get a content no real index has, so it can be seen afterwards whether they
    // were replaced.
    write_file("DBFDAT1.NDX", "x");
    write_file("DBFDAT2.NDX", "x");
    write_file("DBFDAT3.NDX", "x");
    g_closed = g_opened = 0;
    menu_env_state().close_dict = close_hook;
    menu_env_state().open_dict = open_hook;
    write_file("DBFDATA.DBK", "an older backup");
    // The table is written out first, because its bytes on disk are compared with the backup
    // later.
    kit_flush(-1);
    const std::string full = read_file(DICT_TABLE);
    // No (the answer preselected) keeps everything.
    answer() = 1;
    EXPECT_EQ(menu_do(MENU_ZAP), 0);
    EXPECT_EQ(asked(), (std::vector<std::string>{"Zap: remove all 4 entries of the dictionary?"}));
    // After No the dictionary was not even closed: the question comes before the close hook.
    EXPECT_EQ(g_closed, 0);
    EXPECT_EQ(dict_records(), 4);
    answer() = 0;
    EXPECT_EQ(menu_do(MENU_ZAP), MENU_CHANGED);
    // The emptied dictionary is kept as DBFDATA.DBK, in place of the older one.
    EXPECT_EQ(read_file("DBFDATA.DBK"), full);
    // No temporary file of the backup may remain once DBFDATA.DBK is in place.
    EXPECT_FALSE(file_exists(".DBFDATA.DBK.tmp"));
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(g_open_pending, 0);
    // The old index files went with the table; the open made new ones.
    EXPECT_NE(read_file("DBFDAT1.NDX"), "x");
    EXPECT_NE(read_file("DBFDAT3.NDX"), "x");
    EXPECT_EQ(dict_records(), 0);
    // An empty dictionary: Zap does nothing.
    EXPECT_EQ(menu_do(MENU_ZAP), 0);
    // The count stays at 1, so Zap on an empty dictionary returns before it closes anything.
    EXPECT_EQ(g_closed, 1);
}

// The parameter is the menu choice to try while the table is held open by another process.
class Shared : public Ops, public ::testing::WithParamInterface<int> {};

TEST_P(Shared, RefusedWhileAnotherProgramHasTheDictionaryOpen) {
    add_entries(SOME);
    // One record is marked so that Pack has work to do. Without a mark it returns 0 without a
    // message, as in PackResultFollowsTheCount, and the refusal would not be reached.
    ASSERT_EQ(kit_delete(3), 0);
    hold_open_elsewhere(DICT_TABLE);
    selected_ = "ORDERS";
    menu_env_state().close_dict = close_hook;
    menu_env_state().open_dict = open_hook;
    const auto before = read_file(DICT_TABLE);
    EXPECT_EQ(menu_do(GetParam()), 0);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_NE(said()[0].find("in use by another user"), std::string::npos) << said()[0];
    // Comparing the whole file also catches a deletion mark that a refused Excise might have left
    // behind.
    EXPECT_EQ(read_file(DICT_TABLE), before);
    // The marked record still counts until a pack, so the number stays 4.
    EXPECT_EQ(dict_records(), 4);
}

INSTANTIATE_TEST_SUITE_P(Menu, Shared, ::testing::Values(MENU_EXCISE, MENU_PACK, MENU_ZAP));

// The lines Display structure writes for a table of n one-character fields,
// the title again after each field in breaks (the pause comes before it).
std::string expected_display(const std::string& name, int n, long records, const std::vector<int>& breaks) {
    // The title is 8 lines long, counting its two leading line ends and the blank line above the
    // column heads. The page calculation in the test below relies on that.
    const std::string title = "\n\n\t Database Name:  " + name + "\n\t No. records: " + std::to_string(records) +
                              "\n\t No. fields:  " + std::to_string(n) + "\n\n" +
                              "\t No.   Field Name   Type   Length  Decimals\n" +
                              "\t ===========================================\n";
    std::string s = title;
    for (int i = 1; i <= n; ++i) {
        if (std::find(breaks.begin(), breaks.end(), i) != breaks.end()) s += title;
        char line[80];
        const std::string f = "F" + std::to_string(i);
        // Odd fields are C with width 1 and no decimals, even ones N with width 5 and 2 decimals.
        // The definitions in the test below have to follow the same pattern.
        std::snprintf(line, sizeof line, "\t %3d   %-11s   %1c       %2d     %2d\n", i, f.c_str(),
                      i % 2 ? 'C' : 'N', i % 2 ? 1 : 5, i % 2 ? 0 : 2);
        s += line;
        if (i % 10 == 0) s += "\t -  -  -  -  -  -  -  -  -  -  -  -  -  -  -\n";
    }
    s += "\t ===========================================\n\n";
    return s;
}

TEST_F(Ops, DisplayStructureOfTwentyFiveFieldsPausesBeforeTheTitleScrollsOff) {
    // Without a terminal the page is 25 lines: 8 of title, 3 below the
    // last field; fields 1 to 13 and the separator after 10 fill the rest.
    add_entries(SOME);
    std::vector<KitFieldDef> defs;
    for (int i = 1; i <= 25; ++i) {
        KitFieldDef d{};
        std::snprintf(d.name, sizeof d.name, "F%d", i);
        d.type = i % 2 ? 'C' : 'N';
        d.width = i % 2 ? 1 : 5;
        d.decimals = i % 2 ? 0 : 2;
        defs.push_back(d);
    }
    const int was = kit_select(-1);
    ASSERT_GE(kit_create("WIDE", 25, defs.data(), 1), 0);
    // The new table is closed and the earlier selection restored, so Display starts with the
    // dictionary as the current table and has to open WIDE.DBF itself.
    kit_close(kit_ref("WIDE.DBF"));
    kit_select(was);
    selected_ = "WIDE";
    const int flushes = plat::mem_state().touches;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(menu_do(MENU_DISPLAY), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The first page holds 8 + 13 + 1 + 3 = 25 lines, so the break comes before field 14. The
    // second needs 8 for the title, 12 for fields 14 to 25, 1 for the separator after 20 and 3 at
    // the end, 24 in all, so there is no further break.
    EXPECT_EQ(out, expected_display("WIDE.DBF", 25, 0, {14}));
    // The prompts go to the error stream and the listing to standard output, so a listing that is
    // redirected stays free of them. The first prompt belongs to the page break, the second to the
    // end.
    EXPECT_EQ(err, "\t Please press Enter.\t\n\tPlease press Enter.\t");
    EXPECT_EQ(key_waits(), 2);
    EXPECT_GT(plat::mem_state().touches, flushes);   // the windows are drawn again
    EXPECT_LT(kit_ref("WIDE.DBF"), 0);               // closed again
    EXPECT_GE(kit_ref(DICT_TABLE), 0);               // the dictionary stays open
}

TEST_F(Ops, DisplayOfAnUnreadableTable) {
    add_entries(SOME);
    make_table("ORDERS.DBF", {{"ID", 'N', 4, 0}});
    ASSERT_EQ(::chmod("ORDERS.DBF", 0), 0);
    // Every table is closed before the change of user, and the dictionary is opened again inside
    // it.
    kit_close_all();
    // Root can read a file whatever its mode, so mode 0 stops the open only for an ordinary user.
    as_unprivileged([&] {
        ASSERT_GE(kit_use(DICT_TABLE), 0);
        selected_ = "ORDERS";
        EXPECT_EQ(menu_do(MENU_DISPLAY), 0);
        ASSERT_EQ(said().size(), 1u);
        EXPECT_EQ(said()[0], " The file is not accessable.  Please press Enter.");
    });
}

TEST_F(Ops, ReportsWithoutTheProgramSaysSo) {
    add_entries(SOME);
    menu_env_state().report_program = "kor_lst_missing_here";
    EXPECT_EQ(menu_do(MENU_REPORTS), 0);
    ASSERT_EQ(said().size(), 1u);
    // The message has the fixed name KOR_LST, not the configured program name that was looked for.
    EXPECT_EQ(said()[0], "KOR_LST was not found to be run.  Please press Enter.");
}

// Writes a shell script into the scratch directory and makes it executable, to stand in for a
// program that the menu starts.
void write_script(const std::string& name, const std::string& body) {
    std::ofstream(name) << "#!/bin/sh\n" << body << "\n";
    ::chmod(name.c_str(), 0755);
}

TEST_F(Ops, ReportsStartsTheReportProgramInPlaceOfThisOne) {
    add_entries(SOME);
    write_script("kor_lst", "echo \"started $# $1 $(pwd)\" > started.txt");
    // Buffered output is flushed before the fork, otherwise the child could hold a copy of it and
    // write it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A successful start replaces the running process, so it has to happen in a child. The
        // child then ends with the script's status 0, and 99 can only mean that menu_do came back.
        menu_do(MENU_REPORTS);
        ::_exit(99);   // chain returned: a failure
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The script records its argument count, first argument and directory: exactly one argument,
    // --from-koral, and the directory the menu was running in.
    EXPECT_EQ(read_file("started.txt"), "started 1 --from-koral " + std::filesystem::current_path().string() + "\n");
    // The dictionary was flushed and is whole.
    kit_close_all();
    EXPECT_EQ(entries().size(), 4u);
}

TEST_F(Ops, ShellRunsTheUsersShellAndRedrawsTheScreen) {
    add_entries(SOME);
    write_script("myshell", "echo shell > shell.txt; exit 0");
    // An absolute path, so that finding the shell does not depend on the search path.
    const std::string shell = std::filesystem::current_path().string() + "/myshell";
    const std::string old = plat::env("SHELL");
    ::setenv("SHELL", shell.c_str(), 1);
    const int touches = plat::mem_state().touches;
    EXPECT_EQ(menu_do(MENU_SHELL), 0);
    // The variable belongs to the whole test process, so it is put back for later tests. An empty
    // earlier value is treated as unset.
    if (old.empty()) ::unsetenv("SHELL"); else ::setenv("SHELL", old.c_str(), 1);
    EXPECT_EQ(read_file("shell.txt"), "shell\n");
    // A higher touch count shows that the screen was drawn again after the shell ended.
    EXPECT_GT(plat::mem_state().touches, touches);
    EXPECT_EQ(dict_records(), 4);
}

}  // namespace
