// kit_reset puts all of the kit back as at start-up: tables and indexes
// closed, the error record, the handler and the settings of the tables and
// of the index files, and a directory search in progress.
#include "kit/kit_state.h"
#include "kit/ndx/ndx.h"
#include "kit_fixture.h"

namespace {

using kittest::KitTest;

class Reset : public KitTest {};

TEST_F(Reset, EveryPartOfTheKitGoesBack) {
    ASSERT_GE(make("ONE.DBF", {kittest::def("NAME", 'C', 10)}), 0);
    ASSERT_EQ(kit_index_create("ONE.NDX", "NAME", 0, 1), 0);
    ASSERT_GE(make("TWO.DBF", {kittest::def("NAME", 'C', 10)}), 0);
    char name[14];
    ASSERT_EQ(kit_file_first("*.DBF", name), 0);   // a search left half way
    kit_set_unique_errors(true);
    ndx::Settings& n = ndx::settings();
    n.lock_attempts = 1;
    n.wait_first_us = 7;
    n.lock_offset = 12345;
    EXPECT_LT(kit_use("NOSUCH.DBF"), 0);
    ASSERT_NE(kit_error(), 0);

    kit_reset();

    const kit::State& s = kit::state();
    EXPECT_EQ(kit_error(), 0);
    EXPECT_EQ(s.current, -1);
    EXPECT_EQ(s.handler, nullptr);
    EXPECT_FALSE(s.unique_errors);
    EXPECT_TRUE(s.found.empty());
    EXPECT_EQ(s.found_next, 0u);
    for (const kit::Table& t : s.tables) EXPECT_FALSE(t.open);
    const ndx::Settings fresh;
    EXPECT_EQ(n.lock_attempts, fresh.lock_attempts);
    EXPECT_EQ(n.wait_first_us, fresh.wait_first_us);
    EXPECT_EQ(n.lock_offset, fresh.lock_offset);
    // The files themselves stay, and open again.
    EXPECT_GE(kit_use("ONE.DBF"), 0);
}

}  // namespace
