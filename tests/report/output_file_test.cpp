// kor_lst's output file on the in-memory screen: a typed path is taken as
// typed (blanks, directories, absolute paths) or refused with a box that
// says why, and the prompt comes back; the start-up check never truncates a
// file that is there; no output file is opened through a symbolic link; a
// report cut by a full file is not offered for viewing.
#include "report_fixture.h"

#include "../file_limit.h"
#include "../unprivileged.h"
#include "report/report_print.h"
#include "report/select_screen.h"


using namespace test;
namespace fs = std::filesystem;

namespace {

class OutputFile : public SelectFixture {
protected:
    // F6 (no ports: the prompt at once), the preset name deleted, `name`
    // typed and Enter.
    static void choose_file(const std::string& name) {
        key(F6);
        for (std::size_t i = 0; i < report_settings().device_name.size(); ++i) plat::mem_key(0, 0x53);
        plat::mem_type(name.c_str());
        key(Enter);
    }
    // The snapshot in which `text` first shows, or -1.
    static int first_shown(const std::string& text, int from = 0) {
        for (std::size_t i = std::size_t(from); i < snaps().size(); ++i)
            if (snaps()[i].find(text) != std::string::npos) return int(i);
        return -1;
    }
    static void write_file(const std::string& name, const std::string& data) {
        std::ofstream(name, std::ios::binary) << data;
    }
};

TEST_F(OutputFile, ATypedPathIsTakenAsTyped) {
    fs::create_directories("sub dir");
    const std::string absolute = fs::current_path().string() + "/sub dir/abs.txt";
    for (const std::string name : {"my report", "sub dir/out.txt", absolute.c_str(), "Mixed.Case.txt"}) {
        snaps().clear();
        report_settings().device_name = "File";
        choose_file(name);
        keys({F4, Esc});   // the alignment page onto it
        select_screen();
        EXPECT_EQ(report_settings().device_name, name);
        EXPECT_NE(read_file(name).find(" TOF "), std::string::npos) << name;
        EXPECT_FALSE(shown("Unable to open")) << name;
    }
    EXPECT_FALSE(fs::exists("myreport"));
    EXPECT_FALSE(fs::exists("MIXED.CASE.TXT"));
}

TEST_F(OutputFile, AReportToATypedPathWithABlankIsViewed) {
    make_dict(entries(3));
    fs::create_directory("my dir");
    choose_file("my dir/the report");
    keys({F2, 'y', Esc, Esc});   // print, view it, leave the viewer and the screen
    select_screen();
    EXPECT_NE(read_file("my dir/the report").find("Database report"), std::string::npos);
    bool viewed = false;
    for (const std::string& s : snaps())
        viewed = viewed || (s.find("PgDn Scroll Down") != std::string::npos && s.find("Database report") != std::string::npos);
    EXPECT_TRUE(viewed);
}

TEST_F(OutputFile, ANameThatCannotTakeTheReportIsRefusedAndThePromptComesBack) {
    fs::create_directory("adir");
    write_file("afile", "x");
    write_file("victim", "precious");
    fs::create_symlink("victim", "link");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"..", ".. is a directory"},
        {"adir", "adir is a directory"},
        {"adir/", "adir/ is a directory"},
        {"nodir/out.txt", "The directory of nodir/out.txt does not exist"},
        {"afile/out.txt", "is not a directory"},
        {"link", "link is a symbolic link to victim"},
    };
    for (const auto& c : cases) {
        snaps().clear();
        report_settings().device_name = "File";
        choose_file(c.name);
        keys({Enter, Esc, Esc});   // the box; Esc from the prompt; Esc leaves the screen
        select_screen();
        const int box = first_shown(c.reason);
        ASSERT_GE(box, 0) << c.name;
        // The prompt came back after the box, with the name to mend.
        const int again = first_shown(" Output file ", box + 1);
        EXPECT_GT(again, box) << c.name;
        EXPECT_NE(snaps()[std::size_t(again)].find(c.name), std::string::npos) << c.name;
        EXPECT_EQ(report_settings().device_name, "File") << "Esc keeps the old name: " << c.name;
    }
    EXPECT_EQ(read_file("victim"), "precious");
}

TEST_F(OutputFile, ADirectoryWithoutTheRightToWriteIsRefused) {
    fs::create_directory("ro");
    fs::permissions("ro", fs::perms(0555));
    as_unprivileged([this] {
        choose_file("ro/out.txt");
        keys({Enter, Esc, Esc});
        select_screen();
        EXPECT_TRUE(shown("No permission to write ro/out.txt"));
    });
    EXPECT_FALSE(fs::exists("ro/out.txt"));
}

TEST_F(OutputFile, TheStartUpCheckLeavesAFileThatIsThereAsItWas) {
    write_file("File", "another user's report");
    const auto before = fs::last_write_time("File");
    check_device();
    EXPECT_EQ(read_file("File"), "another user's report");
    EXPECT_EQ(fs::last_write_time("File"), before);
    // Without one it is made, empty.
    fs::remove("File");
    check_device();
    EXPECT_TRUE(fs::exists("File"));
    EXPECT_EQ(fs::file_size("File"), 0u);
}

TEST_F(OutputFile, ALinkPlantedAsFileIsNeverFollowed) {
    write_file("victim", "precious");
    fs::create_symlink("victim", "File");
    // At start-up: a box, and the program goes on.
    key(Enter);
    check_device();
    EXPECT_TRUE(shown("File is a symbolic link"));
    EXPECT_EQ(read_file("victim"), "precious");
    // Print and Align onto it: a box each, back to the screen, nothing
    // written through the link and no viewer offered.
    snaps().clear();
    make_dict(entries(3));
    keys({F2, Enter, F4, Enter, Esc});
    select_screen();
    EXPECT_TRUE(shown("File is a symbolic link"));
    EXPECT_FALSE(shown(" View Report "));
    EXPECT_EQ(read_file("victim"), "precious");
    EXPECT_TRUE(fs::is_symlink("File"));
}

TEST_F(OutputFile, AReportCutByTheFileSizeLimitIsNotOfferedForViewing) {
    make_dict(entries(300));
    const int rc = with_file_limit(4096, [] {
        keys({F2, Enter, Esc});
        select_screen();
        const bool said = shown("The report in File is incomplete (file too large)");
        const bool offered = shown(" View Report ");
        return said && !offered && script_done() ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(fs::file_size("File"), 4096u);
}

}  // namespace
