// The module's state: what seeks, inserts, removes and unique checks keep
// between calls, and the held cache's use, are gone after ndx::reset, as
// are changed settings; the next calls work from the fresh state.
#include "ndx_fixture.h"

#include "kit/ndx/tree.h"

using namespace ndxtest;

namespace {

class IndexStateTest : public IndexTest {};

// Looks straight into the module's state. The level in first_under counts as empty only with block
// 0, the header's number and so never a node's, no bytes and a null ext.
bool scratch_empty() {
    const ndx::detail::Scratch& s = ndx::detail::state().scratch;
    const ndx::detail::Level& l = s.first_under;
    return s.insert.empty() && s.remove.empty() && s.seek.empty() && s.unique.empty() && l.block == 0 &&
           l.buf.empty() && l.ext == nullptr;
}

TEST_F(IndexStateTest, ResetLeavesNothingBehind) {
    ndx::Expr e;
    std::string err;
    ASSERT_TRUE(ndx::compile("NAME", {{"NAME", 'C', 1, 4, 0}}, e, err)) << err;
    // Tests run earlier in the same process may have filled the state, and round 0 expects it
    // empty.
    ndx::reset();
    // The second round repeats the same calls on state that a reset has cleared.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(scratch_empty());
        std::vector<Pair> pairs;
        // Keys run from K100 to K196, four or five records each; K150 has 50, 147, 244 and 341, so
        // record 401 below is a new pair.
        for (uint32_t r = 1; r <= 400; ++r) pairs.emplace_back("K" + std::to_string(r % 97 + 100), r);
        ASSERT_EQ(ndx::create(path("S.NDX"), e, false, pairs), 0);
        {
            ndx::File f;
            ASSERT_EQ(ndx::open(f, path("S.NDX")), 0);
            ASSERT_EQ(ndx::hold(f), 0);
            bool found = false;
            EXPECT_GT(ndx::seek(f, "K150", found), 0);
            EXPECT_TRUE(found);
            EXPECT_EQ(ndx::insert(f, "K150", 401), 0);
            EXPECT_EQ(ndx::remove(f, "K150", 401), 0);
            EXPECT_EQ(ndx::has_key(f, "K120"), 1);
            EXPECT_GT(ndx::cache_use().peak, 0u);
            ASSERT_EQ(ndx::let_go(f), 0);
        }
        const ndx::detail::Scratch& s = ndx::detail::state().scratch;
        // All four must be filled here, or finding them empty after the reset would prove nothing.
        EXPECT_FALSE(s.insert.empty() || s.remove.empty() || s.seek.empty() || s.unique.empty());
        ndx::settings().snapshot_ns = 0;
        ndx::reset();
        EXPECT_TRUE(scratch_empty());
        EXPECT_EQ(ndx::cache_use().blocks, 0u);
        EXPECT_EQ(ndx::cache_use().peak, 0u);
        EXPECT_EQ(ndx::settings().snapshot_ns, ndx::Settings{}.snapshot_ns);
    }
}

}  // namespace
