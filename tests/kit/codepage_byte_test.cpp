// The code-page byte of the header: read from the current table as the file
// holds it, written into new tables as set, and kept by pack and zap.
#include "kit_fixture.h"

using namespace kittest;

// Checks header byte 29 of a DBF file from two sides: through kit_codepage_id for the table in
// use, and in the raw bytes on disk. The value for new tables is a setting that lasts until
// kit_reset, while an existing table keeps its own byte.
class CodePageByteTest : public KitTest {};

TEST_F(CodePageByteTest, NewTablesGetTheByteSetAndResetGoesBackTo437) {
    ASSERT_GE(make("plain", {def("name", 'C', 10)}), 0);
    EXPECT_EQ(kit_codepage_id(), 0x01);
    kit_set_new_codepage_id(0x65);
    ASSERT_GE(make("russian", {def("name", 'C', 10)}), 0);
    EXPECT_EQ(kit_codepage_id(), 0x65);
    EXPECT_EQ(static_cast<unsigned char>(read_file("russian.DBF")[29]), 0x65);
    kit_reset();
    // Set again after the reset so that errors from the last make still reach record_error.
    kit_set_error_handler(record_error);
    ASSERT_GE(make("again", {def("name", 'C', 10)}), 0);
    EXPECT_EQ(static_cast<unsigned char>(read_file("again.DBF")[29]), 0x01);
}

TEST_F(CodePageByteTest, TheByteOfATableWrittenElsewhereIsReadAndKeptByPackAndZap) {
    ASSERT_GE(make("t", {def("name", 'C', 10)}), 0);
    kit_replace_str(kit_field_ref("name"), "a");
    ASSERT_EQ(kit_append(), 0);
    ASSERT_EQ(kit_append(), 0);
    kit_close_all();
    std::string b = read_file("t.DBF");
    // The table is closed here, so the next kit_use must take 0xC9 from the file.
    b[29] = static_cast<char>(0xC9);
    write_file("t.DBF", b);
    ASSERT_GE(kit_use("t"), 0);
    EXPECT_EQ(kit_codepage_id(), 0xC9);
    ASSERT_EQ(kit_delete(1), 0);
    ASSERT_EQ(kit_exclusive(1), 0);
    ASSERT_EQ(kit_pack(), 0);
    EXPECT_EQ(kit_codepage_id(), 0xC9);
    ASSERT_EQ(kit_zap(), 0);
    EXPECT_EQ(kit_codepage_id(), 0xC9);
    kit_close_all();
    EXPECT_EQ(static_cast<unsigned char>(read_file("t.DBF")[29]), 0xC9);
}

TEST_F(CodePageByteTest, WithoutATableNothingIsRead) {
    EXPECT_EQ(kit_codepage_id(), -1);
}
