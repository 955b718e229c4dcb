// The command line: options and imports. Imports keep the indexes current
// and "-i" rebuilds them at once, so none of them leaves a rebuild pending.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dict/cmdline.h"
#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "dict/import.h"
#include "kit/kit.h"
#include "dict/koral_state.h"
#include "scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using Entry = Scratch::Entry;

// Runs do_args on argument lists against two small tables, ALPHA with the fields A1 and A2 and
// BETA with B1, and checks the result code, the captured output and the dictionary entries left
// behind. The tests go through run, which keeps only the texts of its latest call in out_ and
// err_, and then read the dictionary through entries() or the kit. A full import into an empty
// dictionary gives ALPHA.A1, ALPHA.A2 and BETA.B1 as records 1 to 3, and the expected numbers
// follow from that.
class Args : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        make_table("ALPHA", {{"A1", 'C', 4, 0}, {"A2", 'N', 5, 1}});
        make_table("BETA", {{"B1", 'D', 8, 0}});
    }
    ArgsResult run(std::vector<const char*> args) {
        // do_args takes its arguments as main does, with the program name in slot 0, so the tests
        // list only the real ones.
        args.insert(args.begin(), "koral");
        CaptureStdout();
        CaptureStderr();
        const ArgsResult r = do_args(static_cast<int>(args.size()), args.data());
        out_ = GetCapturedStdout();
        err_ = GetCapturedStderr();
        return r;
    }
    static std::vector<std::string> names(const std::vector<Entry>& es) {
        std::vector<std::string> t;
        for (const Entry& e : es) t.push_back(e.dbfname + "." + e.fieldname);
        return t;
    }
    int pending() const { return koral_state().pending_rebuild; }
    std::string out_, err_;
};

}  // namespace

// Options are matched by exact case: -ZAP is not -zap, which would have left a new DBFDATA.DBF.
// Nor does /? ask for help, since the result is ARGS_DONE and not ARGS_USAGE.
TEST_F(Args, ReindexWithoutDictionaryAndOtherArgumentsDoNothing) {
    EXPECT_EQ(run({"-i", "-I", "-ZAP", "--zap", "whatever", "ALPHA.TXT", "/?", "-i"}), ARGS_DONE);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "");
    EXPECT_FALSE(file_exists("DBFDATA.DBF"));
    EXPECT_TRUE(kit_errors().empty());
}

TEST_F(Args, NoArgumentsDoNothing) {
    EXPECT_EQ(run({}), ARGS_DONE);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(koral_state().first_pass, 1);
    EXPECT_FALSE(file_exists("DBFDATA.DBF"));
}

TEST_F(Args, ZapEmptiesTheDictionaryThenAWildcardImportsFromOne) {
    EXPECT_EQ(run({"*.dbf"}), ARGS_DONE);
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    ASSERT_EQ(rebuild_indexes(REBUILD_SILENT), 0);
    kit_close_all();
    ASSERT_TRUE(file_exists("DBFDAT1.NDX"));
    koral_reset();
    // The first import left three entries. Without the zap there would be six now, and the
    // numbering would not start again at 1.
    EXPECT_EQ(run({"-zap", "*.dbf"}), ARGS_DONE);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(out_, "\n\tEntry # 1\t*.dbf ALPHA.DBF  BETA.DBF \n\t 3 entries.\t");
    const auto e = entries();
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2", "BETA.B1"};
    EXPECT_EQ(names(e), want);
    EXPECT_EQ(e.front().entrynum, 1);
    EXPECT_EQ(e.back().entrynum, 3);
    // The new indexes hold the new entries.
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    ASSERT_GE(kit_index_open("DBFDAT3"), 0);
    EXPECT_EQ(kit_seek("B1"), 0);
    EXPECT_EQ(kit_recno(), 3);
    kit_close_all();
}

TEST_F(Args, ReindexRebuildsAtOnceWithProgressLines) {
    EXPECT_EQ(run({"*.dbf"}), ARGS_DONE);
    // With junk in all three files, the seek below can succeed only if -i wrote them anew.
    for (const char* n : {"DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) write_file(n, "stale");
    EXPECT_EQ(run({"-i"}), ARGS_DONE);
    EXPECT_EQ(err_, "\n\tRebuilding DBFDATA indices.  Please wait ...\t\n\tDBFDAT1 \tDBFDAT2 \tDBFDAT3 \t\n");
    EXPECT_EQ(pending(), 0);
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    ASSERT_GE(kit_index_open("DBFDAT2"), 0);
    EXPECT_EQ(kit_seek("BETA"), 0);
    EXPECT_EQ(kit_recno(), 3);
    kit_close_all();
}

TEST_F(Args, ZapTwiceLeavesOneEmptyDictionary) {
    // Arguments act from left to right: three entries come in, the zaps leave none, and alpha*
    // adds two.
    EXPECT_EQ(run({"*.dbf", "-zap", "-zap", "alpha*"}), ARGS_DONE);
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(kit_errors().empty());
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2"};
    EXPECT_EQ(names(entries()), want);
}

TEST_F(Args, WildcardArgumentClosesTheKitTables) {
    EXPECT_EQ(run({"*.DBF"}), ARGS_DONE);
    EXPECT_EQ(kit_ref(DICT_TABLE), -1);
    EXPECT_EQ(kit_ref("ALPHA.DBF"), -1);
}

TEST_F(Args, StarAndAtTogetherAreAWildcard) {
    // An @ in front of a plain name means a response file. With a star in it the whole text, @
    // included, is the pattern, and no table matches that.
    EXPECT_EQ(run({"@*.DBF"}), ARGS_DONE);
    EXPECT_EQ(err_, "\n@*.DBF was not found.  Tap a key to continue. ");
    EXPECT_EQ(key_waits(), 1);
}

TEST_F(Args, HelpStopsTheCommandLineAfterEarlierArguments) {
    for (const char* help : {"-h", "/h", "-?"}) {
        SCOPED_TRACE(help);
        koral_reset();
        // Set after koral_reset, which puts the state back, so that the help text does not wait
        // for a real key.
        koral_state().wait_key = [] { return 0; };
        EXPECT_EQ(run({"-i", "alpha*", help, "-zap", "beta*"}), ARGS_USAGE);
    }
    // Three runs of "alpha*", no "-zap", no "beta*".
    const auto e = entries();
    ASSERT_EQ(e.size(), 6u);
    for (const Entry& x : e) EXPECT_EQ(x.dbfname, "ALPHA");
    // Upper-case -H is not a help option, so the run ends normally.
    EXPECT_EQ(run({"-H"}), ARGS_DONE);
}

TEST_F(Args, MissingResponseFileIsReportedAndTheRestGoesOn) {
    EXPECT_EQ(run({"@nosuch", "alpha"}), ARGS_DONE);
    EXPECT_EQ(err_, "Couldn't open the response file: nosuch.  Press Enter.\n");
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2"};
    EXPECT_EQ(names(entries()), want);
}

TEST_F(Args, NamedTablesAreImportedLikeAShellExpandedWildcard) {
    std::filesystem::rename("BETA.DBF", "beta.dbf");
    // Makes a real DBFDATA.DBF, so that naming it below shows that the dictionary is not imported
    // into itself.
    ASSERT_GE(open_dict_table(), 0);
    kit_close_all();
    write_file("README", "not a table");
    write_file("DBFNAMES.DBF", "reserved");
    EXPECT_EQ(run({"alpha", "README", "DBFDATA.DBF", "DBFNAMES.DBF", "beta.dbf"}), ARGS_DONE);
    // The three skipped names take no number: beta.dbf is announced as 2, although ALPHA alone
    // gave two entries.
    EXPECT_EQ(out_, "\n\tEntry # 1\talpha\n\tEntry # 2\tbeta.dbf");
    EXPECT_EQ(err_, "");
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2", "BETA.B1"};
    EXPECT_EQ(names(entries()), want);
}
