// Positions in record order: results 0/1/3, skips past either end, the
// blank buffer off the records, an empty table, and filters.
#include "kit_fixture.h"

using namespace kittest;

namespace {

// Filters take no arguments, so the field reference they read has to be a global. It stays -1
// until fill() sets it and belongs to the table fill() made.
long g_name = -1;

// Passes over records whose NAME starts with "x".
int skip_x() { return kit_field_str(g_name)[0] == 'x' ? 1 : 0; }
// Passes over deleted records.
int skip_deleted() { return kit_record_buffer()[0] == '*' ? 1 : 0; }

}  // namespace

class PositionTest : public KitTest {
protected:
    // Leaves the last appended record current. A failed ASSERT here returns from fill() alone, and
    // the calling test carries on.
    void fill(std::vector<std::string> names) {
        ASSERT_GE(make("pos", {def("name", 'C', 4)}), 0);
        g_name = kit_field_ref("NAME");
        for (auto& n : names) {
            kit_blank();
            kit_replace_str(g_name, n.c_str());
            ASSERT_EQ(kit_append(), 0);
        }
    }
    // The field is 4 wide and padded with blanks, so "a" is stored as "a" plus three blanks and
    // must be trimmed to compare.
    std::string name() { return kit_trim(kit_field_str(g_name).c_str()); }
};

TEST_F(PositionTest, EmptyTable) {
    fill({});
    EXPECT_EQ(kit_reccount(), 0);
    EXPECT_EQ(kit_top(), 3);
    EXPECT_EQ(kit_eof(), 1);
    EXPECT_EQ(kit_recno(), 0);
    EXPECT_EQ(kit_bottom(), 3);
    EXPECT_EQ(kit_skip(1), 3);
    // With no records the two ends still differ: going back moves from past the end to before the
    // first, which clears kit_eof().
    EXPECT_EQ(kit_skip(-1), 1);
    EXPECT_EQ(kit_eof(), 0);
    EXPECT_EQ(kit_go(1), -1);
    EXPECT_EQ(kit_error(), KIT_E_RECNO);
    EXPECT_EQ(kit_top_filtered(), 3);
}

TEST_F(PositionTest, MovesAndEnds) {
    fill({"a", "b", "c"});
    EXPECT_EQ(kit_top(), 0);
    EXPECT_EQ(kit_recno(), 1);
    EXPECT_EQ(name(), "a");
    EXPECT_EQ(kit_skip(2), 0);
    EXPECT_EQ(name(), "c");
    EXPECT_EQ(kit_skip(1), 3);
    EXPECT_EQ(kit_eof(), 1);
    EXPECT_EQ(kit_recno(), 0);
    // Five blanks: one byte for the deletion mark and four for NAME.
    EXPECT_EQ(std::string(kit_record_buffer()), "     ");   // blank past the end
    EXPECT_EQ(kit_skip(-1), 0);                            // back onto the last record
    EXPECT_EQ(name(), "c");
    EXPECT_EQ(kit_bottom(), 0);
    EXPECT_EQ(kit_recno(), 3);
    // From record 3, five back would be -2, so the move stops before the first. kit_recno() is 0
    // at both ends; kit_eof() tells them apart.
    EXPECT_EQ(kit_skip(-5), 1);                            // before the first
    EXPECT_EQ(kit_recno(), 0);
    EXPECT_EQ(kit_eof(), 0);
    EXPECT_EQ(kit_skip(1), 0);                             // onto the first again
    EXPECT_EQ(name(), "a");
    EXPECT_EQ(kit_go(2), 0);
    EXPECT_EQ(name(), "b");
    EXPECT_EQ(kit_go(4), -1);
    EXPECT_EQ(kit_recno(), 2);                             // a failed go keeps the position
    EXPECT_EQ(kit_go(0), -1);
    EXPECT_EQ(kit_skip(0), 0);
    EXPECT_EQ(kit_recno(), 2);
}

TEST_F(PositionTest, SkipZeroRereadsTheRecord) {
    fill({"a"});
    kit_replace_str(g_name, "zz");   // changed in the buffer only
    EXPECT_EQ(kit_skip(0), 0);
    EXPECT_EQ(name(), "a");
}

TEST_F(PositionTest, FiltersPassOverRecordsInSkipAndTopFiltered) {
    fill({"x1", "a", "x2", "b", "x3"});
    ASSERT_EQ(kit_delete(2), 0);
    ASSERT_EQ(kit_add_filter(skip_x), 0);
    EXPECT_EQ(kit_top(), 0);   // kit_top itself does not filter
    EXPECT_EQ(name(), "x1");
    EXPECT_EQ(kit_top_filtered(), 0);
    EXPECT_EQ(name(), "a");
    EXPECT_EQ(kit_skip(1), 0);
    EXPECT_EQ(name(), "b");
    // After "b" comes x3, which the filter passes over, so the skip runs off the end. The way back
    // passes over x3 again.
    EXPECT_EQ(kit_skip(1), 3);
    EXPECT_EQ(kit_skip(-1), 0);
    EXPECT_EQ(name(), "b");
    // The second filter joins the first: x1, x2 and x3 fall to skip_x and the deleted "a" to
    // skip_deleted, leaving "b".
    ASSERT_EQ(kit_add_filter(skip_deleted), 0);
    EXPECT_EQ(kit_top_filtered(), 0);
    EXPECT_EQ(name(), "b");
    EXPECT_EQ(kit_skip(-1), 1);
    ASSERT_EQ(kit_clear_filters(), 0);
    EXPECT_EQ(kit_top_filtered(), 0);
    EXPECT_EQ(name(), "x1");
}

TEST_F(PositionTest, FiltersBelongToTheirTable) {
    fill({"x1", "a"});
    ASSERT_EQ(kit_add_filter(skip_x), 0);
    // kit_select(-1) gives the current table's number, taken before make() moves on to the new
    // table.
    int pos = kit_select(-1);
    ASSERT_GE(make("other", {def("name", 'C', 4)}), 0);
    kit_blank();
    // An "x" name on purpose: if skip_x ran here too, kit_top_filtered() would find nothing and
    // return 3.
    kit_replace_str(kit_field_ref("NAME"), "x9");
    ASSERT_EQ(kit_append(), 0);
    EXPECT_EQ(kit_top_filtered(), 0);   // no filter on this table
    kit_select(pos);
    EXPECT_EQ(kit_top_filtered(), 0);
    EXPECT_EQ(name(), "a");
}

TEST_F(PositionTest, NoTableIsReported) {
    EXPECT_EQ(kit_top(), -1);
    EXPECT_EQ(kit_error(), KIT_E_NO_TABLE);
    EXPECT_EQ(kit_skip(1), -1);
    EXPECT_EQ(kit_record_buffer(), nullptr);
    EXPECT_EQ(kit_field_ref("X"), -1);
    EXPECT_EQ(kit_record_length(), -1);
}
