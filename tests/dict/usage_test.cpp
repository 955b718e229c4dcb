// The usage screen and the start-up sequence around it.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "dict/koral_run.h"
#include "dict/koral_state.h"
#include "scratch.h"
#include "dict/usage.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Pins the usage screen byte for byte, first from show_usage alone and then through koral_run,
// which must end there with exit code 0 on -h or on an empty command line. The expected text
// varies only in the program name, and stdout is captured around each call. The last test checks
// what koral_run leaves behind after an emptying.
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
    // The name is cut to eight characters and put in upper case; the "koral" of argv[0] does not
    // appear.
    EXPECT_EQ(GetCapturedStdout(), usage_text("DICT_TES"));
    EXPECT_EQ(koral_state().program_name, "DICT_TES");
    EXPECT_FALSE(file_exists("DBFDATA.DBF")) << "-zap after -h is not run";

    const char* none[] = {"koral"};
    CaptureStdout();
    EXPECT_EQ(koral_run(1, none), 0);
    EXPECT_EQ(GetCapturedStdout(), usage_text("DICT_TES"));
}

TEST_F(Usage, RunClosesTheTableAnEmptyingLeftOpen) {
    const char* argv[] = {"koral", "-zap"};
    CaptureStdout();
    EXPECT_EQ(koral_run(2, argv), 0);
    GetCapturedStdout();
    // Must come before entries(), which opens DBFDATA and then closes every kit table, so a table
    // left open would no longer show.
    EXPECT_EQ(kit_ref("DBFDATA.DBF"), -1);
    EXPECT_TRUE(entries().empty());
}
