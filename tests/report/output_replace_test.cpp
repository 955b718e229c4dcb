// kor_lst's output file replaced whole: a report stopped with Esc is put in
// place over the old report as it would be made on a new file, and a
// report that cannot take the file's name says so, leaves the old report as
// it was and offers no viewer.
#include "report_fixture.h"

#include "../unprivileged.h"
#include "report/report_print.h"

#include <sys/stat.h>

using namespace test;
namespace fs = std::filesystem;

namespace {

using OutputReplace = SelectFixture;

TEST_F(OutputReplace, AReportStoppedWithEscIsPutInPlace) {
    make_dict(entries(130));
    hold_polls() = false;
    // The stopped report onto a new file, then over an old report.
    keys({Esc, Enter});
    print_report();
    ASSERT_TRUE(report_state().aborted);
    const std::string stopped = read_file("File");
    ASSERT_FALSE(stopped.empty());
    std::ofstream("File", std::ios::binary) << "the last complete report";
    keys({Esc, Enter});
    print_report();
    EXPECT_TRUE(report_state().aborted);
    EXPECT_EQ(read_file("File"), stopped);
}

TEST_F(OutputReplace, AReportThatCannotTakeTheNameSaysSoAndLeavesTheOldOne) {
    as_unprivileged([this] {
        make_dict(entries(3));
        ASSERT_EQ(::mkdir("out", 0755), 0);
        std::ofstream("out/File", std::ios::binary) << "the last complete report";
        report_settings().device_name = "out/File";
        // The right to write the directory is lost while the report is
        // written: the new file cannot be named.
        keys({Enter});
        run_report([] {
            build_report();
            ::chmod("out", 0555);
        });
        ::chmod("out", 0755);
        // The box, its sentence over two lines.
        EXPECT_TRUE(shown("The report could not be put in out/File (Permission denied): out/File is as"));
        EXPECT_FALSE(shown(" View Report "));
        EXPECT_EQ(read_file("out/File"), "the last complete report");
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator("out"), fs::directory_iterator()).size(), 1u);
        EXPECT_TRUE(script_done());
    });
}

}  // namespace
