// The BIOS keyboard service and the mouse driver over the in-memory input.
#include "platform/keys_bios.h"
#include "platform/mouse_driver.h"
#include "platform/screen_device_mem.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Runs the keyboard and mouse services on an in-memory device, so no terminal is needed. Keys,
// mouse reports and size changes are queued with the mem_ calls and then taken through the
// services. The state is shared by the whole process, so the setup resets it before each test.
struct KeysQueue : ::testing::Test {
    void SetUp() override {
        mem_reset();
        use_mem_devices();
    }
};

}  // namespace

TEST_F(KeysQueue, KeysComeInOrderAndKeyWaitingNeverWaits) {
    EXPECT_FALSE(key_waiting());
    mem_key('a', 0x1E);
    mem_key(0, 0x3B);
    EXPECT_TRUE(key_waiting());
    BiosKey k = read_key();
    EXPECT_EQ(k.ch, 'a');
    EXPECT_EQ(k.scan, 0x1E);
    k = read_key();
    EXPECT_EQ(k.ch, 0);
    EXPECT_EQ(k.scan, 0x3B);
    EXPECT_FALSE(key_waiting());
}

TEST_F(KeysQueue, MouseReportsAreDroppedWhileTheMouseIsOff) {
    mem_mouse(3, 3, 1);
    mem_key('x', 0);
    // The mouse report was queued first; reading the key passes over it and discards it.
    EXPECT_EQ(read_key().ch, 'x');
    EXPECT_FALSE(mouse_waiting());
}

TEST_F(KeysQueue, TheDriverReportsPixelsAndCountsReleases) {
    ASSERT_EQ(mdrv_reset(), 2);
    mem_mouse(10, 5, 1);
    mem_mouse(11, 5, 0);
    int x, y, b;
    // Each call takes one report, so the press is seen before the release that is already queued.
    EXPECT_TRUE(mdrv_status(x, y, b));
    // Cells count from 1 and are 8 pixels wide and high: (10 - 1) * 8 = 72 and (5 - 1) * 8 = 32.
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 32);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(mdrv_status(x, y, b));
    EXPECT_EQ(x, 80);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(mdrv_status(x, y, b));   // nothing new: the same state again
    EXPECT_EQ(x, 80);
    int count, rx, ry;
    EXPECT_EQ(mdrv_release_info(0, count, rx, ry), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rx, 80);
    EXPECT_EQ(ry, 32);
    mdrv_release_info(0, count, rx, ry);
    EXPECT_EQ(count, 0);   // the count starts again after each query
    mdrv_press_info(0, count, rx, ry);
    EXPECT_EQ(count, 1);
    // The press keeps its own position, although the pointer has since moved to 80.
    EXPECT_EQ(rx, 72);
}

TEST_F(KeysQueue, ShowingThePointerNeverGoesPastVisible) {
    mdrv_reset();
    // A reset leaves the pointer hidden at -1; 0 is the highest value, so one hide undoes two
    // shows.
    EXPECT_EQ(mouse_driver_state().visible, -1);
    mdrv_show();
    mdrv_show();
    EXPECT_EQ(mouse_driver_state().visible, 0);
    mdrv_hide();
    EXPECT_EQ(mouse_driver_state().visible, -1);
}

TEST_F(KeysQueue, ASizeChangeIsKeptUntilTaken) {
    mem_resize(30, 100);
    // Asking does not clear the flag; taking it does.
    EXPECT_TRUE(resize_pending());
    EXPECT_EQ(mem_screen_device().lines(), 30);
    EXPECT_TRUE(take_resize());
    EXPECT_FALSE(take_resize());
}
