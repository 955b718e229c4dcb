// Structure import from response files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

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

// Every test starts with three tables that give four entries between them: two for ALPHA, one each
// for BETA and GAMMA. run() passes its argument to import_resp without opening the dictionary,
// because import_resp does that itself. The tests then compare the entries, the two captured
// streams and what became of the response file.
class Resp : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        make_table("ALPHA", {{"A1", 'C', 4, 0}, {"A2", 'N', 5, 1}});
        make_table("BETA", {{"B1", 'D', 8, 0}});
        make_table("GAMMA", {{"G1", 'L', 1, 0}});
    }
    // Runs the response-file import; keeps what it wrote.
    int run(const char* arg) {
        CaptureStdout();
        CaptureStderr();
        const int r = import_resp(arg);
        out_ = GetCapturedStdout();
        err_ = GetCapturedStderr();
        // After this kit_ref finds no table open, so a test of what import_resp leaves open has to
        // call it directly instead of through run().
        kit_close_all();
        return r;
    }
    static std::vector<std::string> names(const std::vector<Entry>& es) {
        std::vector<std::string> t;
        for (const Entry& e : es) t.push_back(e.dbfname + "." + e.fieldname);
        return t;
    }
    std::string out_, err_;
};

}  // namespace

TEST_F(Resp, LinesAreImportedVoidedLinesSkippedAndTheFileRenamed) {
    write_file("LIST.BAK", "an older response file");
    write_file("list.txt",
               "alpha\r\n"
               "& beta\r\n"
               "gamma.dbf & a comment\r\n"
               "\r\n"
               "  beta.dbf  \r\n"
               "*.dbf&\r\n"
               "gamma");   // a last line without its line end
    EXPECT_EQ(run("@list.txt"), 1);
    // An "&" in the first column voids its line without a word; elsewhere
    // the line is named as skipped.
    const std::string amp = "(one in the first column voids a line).\t\n";
    EXPECT_EQ(err_, "\n\tUsing the response file: list.txt\t\n"
                    "\n\tLine 3 skipped: no table name holds \"&\" " + amp +
                    "\n\tLine 6 skipped: no table name holds \"&\" " + amp);
    // The number in the heading is the count of entries held so far, not that of the line: ALPHA
    // added two, so BETA.DBF shows 2, and GAMMA shows 3. An empty dictionary shows 1.
    EXPECT_EQ(out_, "\n\tEntry # 1\tALPHA\n\tEntry # 2\tBETA.DBF\n\tEntry # 3\tGAMMA");
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2", "BETA.B1", "GAMMA.G1"};
    const auto e = entries();
    EXPECT_EQ(names(e), want);
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].entrynum, static_cast<long>(i + 1));
    EXPECT_FALSE(file_exists("list.txt"));
    EXPECT_EQ(read_file("LIST.BAK").substr(0, 5), "alpha") << "the older .BAK was replaced";
    EXPECT_EQ(koral_state().selected_path, "GAMMA") << "the line is held in upper case";
    EXPECT_EQ(key_waits(), 0);
}

// A pattern in a response file gives one heading, the matches in name order and the total, 2 + 1 +
// 1 = 4. The dictionary's own DBFDATA.DBF is not among the matches. R has no extension, so .BAK is
// simply added.
TEST_F(Resp, WildcardLinesImportEveryMatch) {
    write_file("R", "*.DBF\n");
    EXPECT_EQ(run("@R"), 1);
    EXPECT_EQ(out_, "\n\tEntry # 1\t*.DBF ALPHA.DBF  BETA.DBF  GAMMA.DBF \n\t 4 entries.\t");
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2", "BETA.B1", "GAMMA.G1"};
    EXPECT_EQ(names(entries()), want);
    EXPECT_TRUE(file_exists("R.BAK"));
    EXPECT_EQ(kit_ref("ALPHA.DBF"), -1);
}

TEST_F(Resp, TablesOpenedByLinesAreClosedAndTheDictionaryReselected) {
    write_file("R.TXT", "alpha\nbeta\n");
    CaptureStdout();
    CaptureStderr();
    // Called without run(), whose kit_close_all would hide the state checked below: the dictionary
    // open and selected, the imported tables closed.
    EXPECT_EQ(import_resp("@R.TXT"), 1);
    GetCapturedStdout();
    GetCapturedStderr();
    EXPECT_EQ(kit_ref("ALPHA.DBF"), -1);
    EXPECT_EQ(kit_ref("BETA.DBF"), -1);
    EXPECT_EQ(kit_select(-1), kit_ref(DICT_TABLE));
    EXPECT_EQ(import_state().dict_ref, kit_ref(DICT_TABLE));
}

TEST_F(Resp, ArgumentEndsAtTheFirstBlankAndMayLackTheAt) {
    write_file("R1", "alpha\n");
    write_file("R2", "beta\n");
    EXPECT_EQ(run("@R1 something else"), 1);
    EXPECT_EQ(err_, "\n\tUsing the response file: R1\t\n");
    // The second run adds to the dictionary the first one left on disk, so the wanted list holds
    // the entries of both files.
    EXPECT_EQ(run("R2"), 1);
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2", "BETA.B1"};
    EXPECT_EQ(names(entries()), want);
}

// The long line is one character over the limit of 120. Lines are handled one at a time, so alpha
// is already in the dictionary when the run ends, and beta is not reached.
TEST_F(Resp, OverlongLineStopsTheRunAndKeepsTheFile) {
    const std::string text = "alpha\n" + std::string(121, 'x') + "\nbeta\n";
    write_file("LONG.TXT", text);
    EXPECT_EQ(run("@LONG.TXT"), 0);
    EXPECT_EQ(err_, "\n\tUsing the response file: LONG.TXT\t\n"
                    "\nError:  pathname over 120 characters.  Press a key to continue.");
    EXPECT_EQ(key_waits(), 1);
    EXPECT_EQ(read_file("LONG.TXT"), text);
    EXPECT_FALSE(file_exists("LONG.BAK"));
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2"};
    EXPECT_EQ(names(entries()), want) << "lines before the long one stay imported";
}

TEST_F(Resp, LinesUpTo120CharactersImportWhole) {
    // Paths of 76 to 120 characters are imported uncut.
    for (size_t len : {76u, 100u, 120u}) {
        SCOPED_TRACE(len);
        // The directory name has len - 11 characters and /ALPHA2.DBF has 11. For 76 that is D and
        // 64 d's, 65 in all, plus 11.
        const std::string dir = "D" + std::string(len - 12, 'd');   // dir + "/" + "ALPHA2.DBF"
        std::filesystem::create_directory(dir);
        std::filesystem::copy_file("ALPHA.DBF", dir + "/ALPHA2.DBF");
        const std::string line = dir + "/ALPHA2.DBF";
        ASSERT_EQ(line.size(), len);
        // A successful run renames R to R.BAK, so each pass has to write it again.
        write_file("R", line + "\n");
        kit_errors().clear();
        EXPECT_EQ(run("@R"), 1);
        EXPECT_EQ(key_waits(), 0);
    }
    const auto e = entries();
    ASSERT_EQ(e.size(), 6u);
    for (const Entry& x : e) EXPECT_EQ(x.dbfname, "ALPHA2");
}

// What counts is the text before the &, here six characters, so the line is skipped like any other
// with a later & and the run goes on to beta. Counting all 307 characters would have stopped it.
TEST_F(Resp, VoidedPartOfALineDoesNotCountTowardsTheLimit) {
    write_file("R", "alpha &" + std::string(300, 'c') + "\nbeta\n");
    EXPECT_EQ(run("@R"), 1);
    const std::vector<std::string> want = {"BETA.B1"};
    EXPECT_EQ(names(entries()), want);
}

// The name is shown without its surrounding blanks and in the case it was written in. Missing
// tables do not fail the run: it returns 1 and the response file is still renamed.
TEST_F(Resp, ALineNamingAMissingFileIsNamedAsSkipped) {
    write_file("R", "alpha\nnosuch.dbf\n  missing  \nbeta\n");
    EXPECT_EQ(run("@R"), 1);
    EXPECT_EQ(err_, "\n\tUsing the response file: R\t\n"
                    "\n\tLine 2 skipped: nosuch.dbf was not found.\t\n"
                    "\n\tLine 3 skipped: missing was not found.\t\n");
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2", "BETA.B1"};
    EXPECT_EQ(names(entries()), want);
    EXPECT_EQ(key_waits(), 0) << "a script's import is not held up";
    EXPECT_TRUE(file_exists("R.BAK"));
}

TEST_F(Resp, ByteFFEndsTheFile) {
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the b and e of beta would become part of it.
    write_file("R", "alpha\n\xFF" "beta\n");
    EXPECT_EQ(run("@R"), 1);
    const std::vector<std::string> want = {"ALPHA.A1", "ALPHA.A2"};
    EXPECT_EQ(names(entries()), want);
    EXPECT_TRUE(file_exists("R.BAK"));
}

// Names of up to 20 characters are shown in full, longer ones as (oversize), and a lone @ gives an
// empty name. A run that fails here leaves no DBFDATA.DBF behind.
TEST_F(Resp, MissingResponseFileShowsTheMessage) {
    struct Case {
        const char* arg;
        const char* shown;
    } cases[] = {
        {"@nosuch.txt", "nosuch.txt"},
        {"@abcdefghijklmnop.txt", "abcdefghijklmnop.txt"},     // 20 characters
        {"@abcdefghijklmnopq.txt", "(oversize)"},              // 21 characters
        {"@", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(run(c.arg), 0);
        EXPECT_EQ(err_, std::string("Couldn't open the response file: ") + c.shown + ".  Press Enter.\n");
        EXPECT_EQ(out_, "");
    }
    EXPECT_EQ(key_waits(), 0);
    EXPECT_FALSE(file_exists("DBFDATA.DBF"));
}

TEST_F(Resp, DirectoryIsNotAResponseFile) {
    std::filesystem::create_directory("RDIR");
    EXPECT_EQ(run("@RDIR"), 0);
    EXPECT_EQ(err_, "Couldn't open the response file: RDIR.  Press Enter.\n");
    EXPECT_TRUE(std::filesystem::is_directory("RDIR"));
    EXPECT_FALSE(file_exists("RDIR.BAK"));
}

// The lower-case argument finds OLD.BAK. Its extension is already the one a used file is given, so
// it is imported and left in place.
TEST_F(Resp, ResponseFileAlreadyNamedBakStays) {
    write_file("OLD.BAK", "alpha\n");
    EXPECT_EQ(run("@old.bak"), 1);
    EXPECT_EQ(read_file("OLD.BAK"), "alpha\n");
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(Resp, ResponseFileInAnotherDirectoryIsRenamedThere) {
    std::filesystem::create_directory("sub");
    write_file("sub/resp.lst", "alpha\n");
    EXPECT_EQ(run("@sub/resp.lst"), 1);
    // The new name keeps the directory and the stem; the extension alone changes.
    EXPECT_TRUE(file_exists("sub/resp.BAK"));
    EXPECT_FALSE(file_exists("sub/resp.lst"));
    EXPECT_FALSE(file_exists("resp.BAK"));
}

// Only a regular file is read and renamed: a FIFO would block for good, a
// device is no list, and renaming a link or a device path would move
// something else.
TEST_F(Resp, OnlyARegularFileIsReadAndRenamed) {
    write_file("REAL.LST", "alpha\n");
    ASSERT_EQ(::mkfifo("PIPE.LST", 0644), 0);
    // The link leads to a readable list, so its refusal shows that the link itself is examined and
    // not its target.
    ASSERT_EQ(::symlink("REAL.LST", "LINK.LST"), 0);
    ::mkdir("DIR.LST", 0755);
    for (const char* arg : {"@PIPE.LST", "@LINK.LST", "@/dev/null", "@/dev/stdin", "@DIR.LST"}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(run(arg), 0);
        EXPECT_EQ(err_, "Couldn't open the response file: " + std::string(arg + 1) + ".  Press Enter.\n");
    }
    EXPECT_FALSE(file_exists("DBFDATA.DBF")) << "nothing was imported";
    EXPECT_TRUE(std::filesystem::is_fifo("PIPE.LST"));
    EXPECT_TRUE(std::filesystem::is_symlink("LINK.LST"));
    EXPECT_EQ(read_file("REAL.LST"), "alpha\n");
    EXPECT_FALSE(file_exists("LINK.BAK"));
    EXPECT_FALSE(file_exists("PIPE.BAK"));
    // The regular file itself is read and consumed.
    EXPECT_EQ(run("@REAL.LST"), 1);
    EXPECT_TRUE(file_exists("REAL.BAK"));
}

// A long list of names spelt in another case than on disk: each is found
// (the directory read once for the whole file), and imported once.
TEST_F(Resp, NamesInAnyCaseAreFoundThroughOneListing) {
    std::string text;
    // Odd i gives alpha with two fields, even i Beta.dbf with one: 100 x 2 + 100 x 1 = 300
    // entries. Repeated names are not merged; each line adds its table's entries again.
    for (int i = 0; i < 200; ++i) text += (i % 2 ? "alpha\n" : "Beta.dbf\n");
    write_file("MANY.LST", text);
    EXPECT_EQ(run("@MANY.LST"), 1);
    const auto e = entries();
    EXPECT_EQ(e.size(), 300u);
    EXPECT_EQ(e.back().entrynum, 300);
}
