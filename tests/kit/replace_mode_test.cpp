// A table written anew keeps the permission bits of the one it replaces:
// kit_create over an existing table (safety off), its memo file, and pack.
#include "kit_fixture.h"

#include <sys/stat.h>

namespace {

using kittest::KitTest;
using kittest::def;

class ReplaceMode : public KitTest {};

mode_t mode_of(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(ReplaceMode, CreateOverAnExistingTableKeepsItsMode) {
    ASSERT_GE(make("T.DBF", {def("NAME", 'C', 10), def("NOTE", 'M', 10)}), 0);
    kit_close(kit_ref("T.DBF"));
    ASSERT_EQ(::chmod("T.DBF", 0640), 0);
    ASSERT_EQ(::chmod("T.DBT", 0660), 0);
    std::vector<KitFieldDef> fields = {def("CODE", 'N', 5), def("NOTE", 'M', 10)};
    ASSERT_GE(kit_create("T.DBF", int(fields.size()), fields.data(), 0), 0);
    EXPECT_EQ(mode_of("T.DBF"), 0640u);
    EXPECT_EQ(mode_of("T.DBT"), 0660u);
    EXPECT_EQ(kit_field_count(), 2);
}

TEST_F(ReplaceMode, PackKeepsTheMode) {
    ASSERT_GE(make("P.DBF", {def("NAME", 'C', 10)}), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(kit_blank(), 0);
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_EQ(kit_delete(1), 0);
    ASSERT_EQ(::chmod("P.DBF", 0604), 0);
    ASSERT_EQ(kit_pack(), 0);
    EXPECT_EQ(kit_reccount(), 1);
    EXPECT_EQ(mode_of("P.DBF"), 0604u);
}

}  // namespace
