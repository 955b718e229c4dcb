// Opening the report's output file: PORT_KEEP never truncates a file that
// is there, PORT_NOFOLLOW never goes through a symbolic link, the check of a
// typed name says why it cannot take a report, and a file that runs out of
// room is an ordinary failure, not a device error.
#include "platform/error_words.h"
#include "platform/printer_port.h"
#include "tmpdir.h"
#include "../file_limit.h"

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

using test::TmpDir;

// These tests open output files through port_open and then look at the disk as well as at the
// returned error, since a refused open must also leave files and link targets untouched. slurp and
// put read and write whole files without the port code, so they give an independent view of the
// contents. The later tests check a name before it is opened, a write that hits a size limit, and
// the words for such errors.
std::string slurp(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is closed at the end of the statement, so the text is on file before a port
// opens it.
void put(const char* name, const char* text) { std::ofstream(name, std::ios::binary) << text; }

using OutputOpen = TmpDir;

TEST_F(OutputOpen, KeepLeavesAFileThatIsThereAndMakesAMissingOne) {
    put("File", "kept");
    plat::OutPort port;
    plat::PortError err;
    ASSERT_TRUE(plat::port_open(port, "File", plat::PORT_KEEP | plat::PORT_NOFOLLOW, err));
    EXPECT_TRUE(port.existing);
    ASSERT_TRUE(plat::port_close(port, err));
    EXPECT_EQ(slurp("File"), "kept");
    // The same port is used again after its close, so existing must be set anew by this open.
    ASSERT_TRUE(plat::port_open(port, "New", plat::PORT_KEEP | plat::PORT_NOFOLLOW, err));
    EXPECT_FALSE(port.existing);
    ASSERT_TRUE(plat::port_close(port, err));
    EXPECT_EQ(::access("New", F_OK), 0);
}

TEST_F(OutputOpen, NoFollowRefusesALinkAndLeavesItsTarget) {
    put("victim", "precious");
    ASSERT_EQ(::symlink("victim", "File"), 0);
    ASSERT_EQ(::symlink("nowhere", "Dangling"), 0);
    // A braced list in a range-for needs one element type, hence the cast on the single flag.
    for (unsigned how : {unsigned(plat::PORT_NOFOLLOW), plat::PORT_NOFOLLOW | plat::PORT_KEEP}) {
        for (const char* name : {"File", "Dangling"}) {
            plat::OutPort port;
            plat::PortError err;
            EXPECT_FALSE(plat::port_open(port, name, how, err)) << name << " " << how;
            // ELOOP comes with EXT_NONE: the refusal is an ordinary file error, not a device
            // error.
            EXPECT_EQ(err.code, plat::EXT_NONE);
            EXPECT_EQ(err.sys_errno, ELOOP) << name << " " << how;
        }
    }
    EXPECT_EQ(slurp("victim"), "precious");
    // Creating a file through a dangling link would make its target, so the missing target must
    // still be missing.
    EXPECT_NE(::access("nowhere", F_OK), 0) << "no file made through the dangling link";
}

TEST_F(OutputOpen, TheCheckOfATypedNameSaysWhy) {
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    put("plain", "x");
    ASSERT_EQ(::symlink("plain", "link"), 0);
    // 0 means the name can take a report. A missing file is fine if its directory exists:
    // "sub/new" passes, "nodir/x" does not.
    const struct {
        const char* name;
        int e;
    } cases[] = {
        {"plain", 0},          {"new file", 0},       {"sub/new", 0},   {"sub", EISDIR}, {"..", EISDIR},
        {"sub/", EISDIR},      {"nodir/x", ENOENT},   {"plain/x", ENOTDIR},
        {"link", ELOOP},
    };
    for (const auto& c : cases) {
        std::string link;
        EXPECT_EQ(plat::port_file_check(c.name, link), c.e) << c.name;
        if (c.e == ELOOP) {
            // For a link the check also hands back the target as the link spells it.
            EXPECT_EQ(link, "plain");
        }
    }
    std::string link;
    EXPECT_EQ(plat::port_file_check(dir + "sub/abs", link), 0);
}

TEST_F(OutputOpen, AFileOutOfRoomIsNoDeviceError) {
    // Of 300 bytes only 100 fit, so the write must return the partial count together with EFBIG.
    // The lambda reports through its result: 4 for a failed open, 5 for a wrong write.
    const int rc = with_file_limit(100, [] {
        plat::OutPort port;
        plat::PortError err;
        if (!plat::port_open(port, "out", 0, err)) return 4;
        const std::string data(300, 'x');
        const std::size_t n = plat::port_write(port, data.data(), data.size(), err);
        return n == 100 && err.code == plat::EXT_NONE && err.sys_errno == EFBIG ? 0 : 5;
    });
    EXPECT_EQ(rc, 0);
}

TEST(ErrorWords, TheErrorsOfAWriteOutOfRoomHaveWords) {
    EXPECT_STREQ(plat::space_error_words(ENOSPC), "disk full");
    EXPECT_STREQ(plat::space_error_words(EFBIG), "file too large");
    EXPECT_STREQ(plat::space_error_words(EDQUOT), "disk quota exceeded");
    // Errors that do not concern space give a null pointer, so callers must test for it before
    // using the text.
    EXPECT_EQ(plat::space_error_words(EIO), nullptr);
    EXPECT_EQ(plat::space_error_words(0), nullptr);
}

}  // namespace
