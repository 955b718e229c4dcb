// The kit's small services: names and extensions, directory search, memory,
// and the error reporting with its default handler.
#include "kit_fixture.h"
#include <unistd.h>

#include <cstdio>

using namespace kittest;

// Calls the kit's helpers directly and compares their results with literal values. The search and
// error cases lean on state kept between calls: kit_file_next goes on with the search
// kit_file_first began, and kit_error is read after the call that failed.
class UtilTest : public KitTest {};

TEST_F(UtilTest, NameExtAddsAMissingExtension) {
    EXPECT_EQ(kit_name_ext("DBFDATA", ".DBF"), "DBFDATA.DBF");
    EXPECT_EQ(kit_name_ext("dbfdat1", "NDX"), "dbfdat1.NDX");
    EXPECT_EQ(kit_name_ext("ORDERS.DBK", ".DBF"), "ORDERS.DBK");
    // The dot in DATA.X belongs to a directory, so it does not count as an extension of CUST.
    EXPECT_EQ(kit_name_ext("C:\\DATA.X\\CUST", ".DBF"), "C:\\DATA.X\\CUST.DBF");   // the name as given
    EXPECT_EQ(kit_name_ext("dir.x/name", ".DBF"), "dir.x/name.DBF");
    EXPECT_EQ(kit_name_ext("", ".DBF"), "");
}

TEST_F(UtilTest, NamePartIsTheBaseNameCutToEight) {
    EXPECT_EQ(kit_name_part("C:\\DATA\\CUSTOMER.DBF"), "CUSTOMER");
    EXPECT_EQ(kit_name_part("/x/y/averylongname.dbf"), "averylon");
    EXPECT_EQ(kit_name_part("plain"), "plain");
    EXPECT_EQ(kit_name_part(""), "");
}

TEST_F(UtilTest, FileSearchInNameOrderWithoutRegardToCase) {
    // C.TXT misses the pattern, the 22-character name cannot fit name[14] with its terminator, and
    // the dot file and the directory SUB.DBF are left out too. B comes before a because capitals
    // sort first by byte value.
    for (const char* n : {"B.DBF", "a.dbf", "C.TXT", "LONGERTHANTHIRTEEN.DBF", ".HIDDEN.DBF"}) write_file(n, "x");
    ASSERT_EQ(mkdir("SUB.DBF", 0755), 0);
    char name[14];
    std::vector<std::string> got;
    for (int r = kit_file_first("*.DBF", name); r == 0; r = kit_file_next(name)) got.push_back(name);
    EXPECT_EQ(got, (std::vector<std::string>{"B.DBF", "a.dbf"}));
    // Running out of matches returns 1 and reports no error.
    EXPECT_EQ(kit_file_next(name), 1);
    EXPECT_EQ(kit_file_first("*.XYZ", name), 1);
    EXPECT_EQ(name[0], 0);
    EXPECT_TRUE(errors_seen().empty());
}

TEST_F(UtilTest, AllocGivesZeroedMemory) {
    char* p = static_cast<char*>(kit_alloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    kit_free(p);
    EXPECT_EQ(kit_alloc(-1), nullptr);
    EXPECT_EQ(kit_error(), KIT_E_NO_MEMORY);
}

TEST_F(UtilTest, DefaultHandlerWritesOneLineAndWaitsForAKey) {
    // Standard input is a pipe holding two keys: the handler must take one.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "xy", 2), 2);
    // With no writer left, the second fgetc below meets end of file instead of blocking.
    close(fds[1]);
    int saved = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    clearerr(stdin);
    kit_set_error_handler(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kit_use("missing"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // The handler took 'x', so 'y' must be next; 'x' here would mean it had not waited for a key.
    int next = std::fgetc(stdin);
    int end = std::fgetc(stdin);
    dup2(saved, 0);
    close(saved);
    // Reading to the end set stdin's end-of-file flag, which would outlast the dup2.
    clearerr(stdin);
    EXPECT_EQ(next, 'y');
    EXPECT_EQ(end, EOF);
    EXPECT_EQ(err.rfind("dBASE kit error 240: ", 0), 0u) << err;
    EXPECT_NE(err.find("missing.DBF"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(kit_error(), KIT_E_NO_FILE);
    EXPECT_STREQ(kit_error_text(KIT_E_LOCKED), "locked by another user");
}

TEST_F(UtilTest, ResetForgetsTablesAndSettings) {
    ASSERT_GE(make("r", {def("a", 'C', 1)}), 0);
    kit_set_unique_errors(true);
    // No close comes before this, so the -1 results show that the reset itself let the table go.
    kit_reset();
    EXPECT_EQ(kit_error(), 0);
    EXPECT_EQ(kit_select(-1), -1);
    EXPECT_EQ(kit_ref("r"), -1);
}
