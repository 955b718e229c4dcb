// What an update costs on a real terminal: the bytes sent for a change of
// one cell stay small, far below those of a full repaint.
#include "pty_session.h"
#include "screen/screen_layer.h"

namespace {

struct TermBytes : ::testing::Test {
    PtySession pty;
    void SetUp() override {
        screen_layer_reset();
        ASSERT_TRUE(pty.open());
        init_w(25, 80);
        fill_w(1, 0xB0);
        creat_w(5, 10, 10, 40);
        fill_w(5, ' ');
        box_w(BOX_DOUBLE, 5);
        put_s(3, 3, 5, "Name:");
        refresh_w();
        pty.drain();
    }
    void TearDown() override {
        end_w(0);
        screen_layer_reset();
        pty.close();
    }
};

}  // namespace

TEST_F(TermBytes, OneChangedCellCostsFewBytes) {
    put_c(3, 10, 3, 'K');
    refresh_w();
    const std::string one = pty.drain();
    EXPECT_TRUE(contains(one, "K"));
    EXPECT_LT(one.size(), 32u) << "bytes for one cell: " << testing::PrintToString(one);

    repaint_w();
    refresh_w();
    const std::string full = pty.drain();
    EXPECT_GT(full.size(), 20 * one.size()) << "a full repaint: " << full.size();
    EXPECT_TRUE(contains(full, "\xe2\x95\x94")) << "the double frame corner arrives as Unicode";
}

TEST_F(TermBytes, NothingChangedSendsNothing) {
    refresh_w();
    EXPECT_EQ(pty.drain().size(), 0u);
    put_c(3, 3, 5, 'N');   // what the cell already holds
    refresh_w();
    EXPECT_EQ(pty.drain().size(), 0u);
}
