// The usage screen and the start-up sequence around it.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "dict/koral_run.h"
#include "dict/koral_state.h"
#include "scratch.h"
#include "dict/usage.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Only the name varies; the rest is compared byte for byte, trailing tabs included.
std::string usage_text(const std::string& name) {
    return "\n\tUsage:\t" + name + "  [-i -zap *.dbf @respfile -h /h -?]"
           "\n\n\t\t-i        to reindex.\t"
           "\n\t\t-zap      to empty the system to restart.\t"
           "\n\t\t*.dbf     to import all of the local .dbf files.\t"
           "\n\t\t@afile    to import .dbfs via a response file.\t"
           "\n\t\t          add a '&' in the leftmost column to void input lines."
           "\n\t\t-h /h -?  for this help.  See the manual for more help.\t"
           "\n\tVersion 1.00    Compiled Jun 04 1992.\t\t\t\n";
}

using Usage = Scratch;

}  // namespace

// The capture sends standard output to a file, which is what makes it no terminal here. show_usage
// is called directly, so the test sets the name itself.
TEST_F(Usage, TextWithTheProgramNameAndNoEscapesOffATerminal) {
    koral_state().program_name = "KORAL";
    CaptureStdout();
    show_usage();
    EXPECT_EQ(GetCapturedStdout(), usage_text("KORAL"));
}

TEST_F(Usage, RunEndsWithTheUsageScreenAndExitCodeZero) {
    // The program name comes from the running executable (this test program).
    const char* argv[] = {"koral", "-i", "-h", "-zap"};
    CaptureStdout();
    EXPECT_EQ(koral_run(4, argv), 0);
    // Although argv[0] is "koral", the name expected is the test executable's, so renaming that
    // program can break this.
    EXPECT_EQ(GetCapturedStdout(), usage_text("DICT_TES"));
    EXPECT_EQ(koral_state().program_name, "DICT_TES");
    // "-zap" in an empty directory creates the table, so its absence shows that the option was not
    // reached.
    EXPECT_FALSE(file_exists("DBFDATA.DBF")) << "-zap after -h is not run";

}

// The tests run without a terminal: with no arguments there is nothing to
// do but say so; with arguments their work is done and the skipped screen
// is said on standard error.
TEST_F(Usage, WithoutATerminalNoArgumentsIsAFailureAndArgumentsSaySoOnStderr) {
    const char* none[] = {"koral"};
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(koral_run(1, none), 1);
    EXPECT_EQ(GetCapturedStdout(), "");
    // Only part of the message is searched for, so text around it may change.
    EXPECT_NE(GetCapturedStderr().find("koral: the dictionary screen needs a terminal"), std::string::npos);

    const char* zap[] = {"koral", "-zap"};
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(koral_run(2, zap), 0);
    // A run whose work succeeds shows the usage screen too, without "-h" being given.
    EXPECT_EQ(GetCapturedStdout(), usage_text("DICT_TES"));
    EXPECT_EQ(GetCapturedStderr(),
              "koral: no terminal: the command line's work is done, the full-screen phase was skipped\n");
}

TEST_F(Usage, ADbfdataOfOtherFieldsIsLeftAloneAndEndsWithOne) {
    make_table("DBFDATA.DBF", {kit_field_def("INVNO", 'N', 6), kit_field_def("AMOUNT", 'N', 9, 2)});
    // PARTS.DBF really exists, so the import is turned away because of the dictionary and not for
    // want of a source.
    make_table("PARTS.DBF", {kit_field_def("PARTNO", 'C', 8)});
    const std::string before = read_file("DBFDATA.DBF");
    for (const char* what : {"PARTS.DBF", "-zap", "-i"}) {
        const char* argv[] = {"koral", what};
        CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(koral_run(2, argv), 1) << what;
        EXPECT_EQ(GetCapturedStdout(), "") << what;
        // INVNO was defined without decimals and is reported as N(6,0); character fields show
        // their width alone.
        EXPECT_EQ(GetCapturedStderr(),
                  "koral: DBFDATA.DBF is not a koral dictionary: it holds INVNO N(6,0), AMOUNT N(9,2) where a "
                  "dictionary holds ENTRYNUM N(5,0), DBFNAME C(13), FIELDNAME C(10), FIELDTYPE C(1), "
                  "WIDTH N(3,0), DECIMALS N(2,0). It was left as it is; move it away to start a dictionary "
                  "here.\n")
            << what;
        EXPECT_EQ(read_file("DBFDATA.DBF"), before) << what;
        EXPECT_FALSE(file_exists("DBFDAT1.NDX")) << what;
        // The refused table must not stay open, or the next turn of the loop would start with it.
        EXPECT_EQ(kit_ref("DBFDATA.DBF"), -1) << what;
    }
    // The usage alone is still shown.
    const char* help[] = {"koral", "-h"};
    CaptureStdout();
    EXPECT_EQ(koral_run(2, help), 0);
    EXPECT_EQ(GetCapturedStdout(), usage_text("DICT_TES"));
}

TEST_F(Usage, RunClosesTheTableAnEmptyingLeftOpen) {
    const char* argv[] = {"koral", "-zap"};
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(koral_run(2, argv), 0);
    // Both captures have to be ended even though the text is not used, since googletest allows one
    // capture per stream at a time.
    GetCapturedStdout();
    GetCapturedStderr();
    // This is checked before entries() is called, because entries() closes every table itself and
    // would hide one left open.
    EXPECT_EQ(kit_ref("DBFDATA.DBF"), -1);
    // entries() also fails the test when the table cannot be opened, so this means an existing
    // dictionary without records.
    EXPECT_TRUE(entries().empty());
}
