// What the selection screen says about the printer capability file: a file
// that is there but offers no printer (empty, or not text) is named, not
// reported missing; a printer whose page has no lines or columns is refused
// with a box instead of an empty report without a word.
#include "report_fixture.h"

#include "report/select_screen.h"

using namespace test;

namespace {

using PrinterMessages = SelectFixture;

TEST_F(PrinterMessages, AFileWithoutPrintersIsNamed) {
    const struct {
        bool listed;
        const char* file;
        bool binary;
        const char* says;
    } cases[] = {
        {false, "", false, " No printer file found!  Using defaults "},
        {true, "/opt/koral/prtcap", false, " /opt/koral/prtcap holds no printer entry (BEGIN(name) line)!"},
        {true, "/opt/koral/prtcap", true, " /opt/koral/prtcap is not a text file!  Using defaults "},
    };
    for (const auto& c : cases) {
        snaps().clear();
        prt::prtcap_reset();
        prt::prtcap_state().listed = c.listed;
        prt::prtcap_state().file = c.file;
        prt::prtcap_state().binary = c.binary;
        keys({F7, Enter, Esc});
        select_screen();
        EXPECT_TRUE(shown(c.says)) << c.says;
    }
}

TEST_F(PrinterMessages, APageOfNoLinesIsRefusedWithABox) {
    make_dict(entries(5));
    for (const char* size : {"NUM_LINES 0\n", "NUM_COLS 0\n"}) {
        snaps().clear();
        std::ofstream("prtcap", std::ios::binary) << "BEGIN(Z)\n" << size << "END\n";
        prt::prtcap_state().file = (std::filesystem::current_path() / "prtcap").string();
        prt::prtcap_state().listed = true;
        prt::prtcap_state().printers = {"Z"};
        report_settings().printer_name = "Z";
        keys({F2, Enter, F4, Enter, Esc});
        select_screen();
        EXPECT_TRUE(shown("The printer Z has a page of")) << size;
        EXPECT_TRUE(shown("nothing can be printed")) << size;
        EXPECT_FALSE(shown(" View Report ")) << size;
    }
}

}  // namespace
