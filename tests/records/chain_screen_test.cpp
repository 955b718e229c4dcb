// chain with the window system up, run in child processes: the record files
// closed, the hot spots dropped, the mouse off and the window system ended
// (the screen cleared only for a program end).
#include "child.h"
#include "records/recfile.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "platform/screen_device_mem.h"
#include "platform/mouse_driver.h"
#include "records/chain.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

int clears_before = 0;

std::string record_file() { return testing::TempDir() + "chain_screen_test.dat"; }

// What chain left behind, written when the program ends.
void report() {
    int open = 0;
    for (const RecFileEntry& e : recfile_state().files) open += e.handle >= 0;
    std::fprintf(stderr, "[windows %d spots %zu files %d mouse %d cleared %d]", w_initialised() ? 1 : 0,
                 mouse_state().spots.size(), open, plat::mouse_driver_state().present ? 1 : 0,
                 plat::mem_state().clears - clears_before);
}

void screen_up() {
    if (std::FILE* f = std::freopen("/dev/null", "r", stdin)) (void)f;
    plat::use_mem_devices();
    plat::mem_reset(25, 80);
    init_w(24, 80);
    mouse_init();
    hot_add(1, 1, 1, 10, 0x110, 1, "F1");
    openf(record_file().c_str(), 2, 1, nullptr);
    refresh_w();
    clears_before = plat::mem_state().clears;
    std::atexit(report);
}

TEST(ChainScreen, EmptyNameEndsEverythingWithACleanScreen) {
    const test::ChildResult r = test::run_child([] {
        screen_up();
        chain("", static_cast<const char*>(nullptr));
    });
    std::remove(record_file().c_str());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "[windows 0 spots 0 files 0 mouse 0 cleared 1]");
}

TEST(ChainScreen, FailedStartKeepsTheScreenAndEndsWithOne) {
    const test::ChildResult r = test::run_child([] {
        screen_up();
        ::setenv("PATH", "/nonexistent", 1);
        chain("NOSUCHPROGRAM", "a", static_cast<const char*>(nullptr));
    });
    std::remove(record_file().c_str());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "\nError EXECing NOSUCHPROGRAM\n\nPress Return [windows 0 spots 0 files 0 mouse 1 cleared 0]");
}

}  // namespace
