// The terminal is put back on every way out of the program: the fatal exit,
// running out of memory, a normal end with or without end_w, and plain
// output between screens.
#include "pty_session.h"
#include "screen/screen_layer.h"

#include "util/alloc.h"
#include "util/fatal.h"

#include <cstdio>

namespace {

struct ExitPaths : ::testing::Test {
    PtySession pty;
    void SetUp() override {
        screen_layer_reset();
        ASSERT_TRUE(pty.open());
    }
    void TearDown() override {
        screen_layer_reset();
        pty.close();
    }
};

// The child's screen: windows up, something drawn, the mouse on.
void screen_up() {
    init_w(25, 80);
    mouse_init();
    creat_w(5, 5, 5, 20);
    put_s(1, 1, 1, "in the window");
    refresh_w();
}

const char* const LEFT_FULL_SCREEN = "\x1b[?1049l";
const char* const MOUSE_OFF = "\x1b[?1006l";

}  // namespace

TEST_F(ExitPaths, AFatalExitRestoresTheTerminalThenWritesItsMessage) {
    const auto o = pty.run_child([] {
        screen_up();
        fatal("%s(): Something broke", "test");
    });
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), 1);
    EXPECT_EQ(o.errors, "test(): Something broke\n");
    EXPECT_TRUE(contains(o.terminal, "in the window"));
    EXPECT_TRUE(contains(o.terminal, LEFT_FULL_SCREEN));
    EXPECT_TRUE(contains(o.terminal, MOUSE_OFF));
    EXPECT_TRUE(pty.modes_restored());
}

TEST_F(ExitPaths, RunningOutOfMemoryRestoresTheTerminal) {
    const auto o = pty.run_child([] {
        screen_up();
        out_of_memory();
    });
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), 255);
    EXPECT_EQ(o.errors, "\nOut of memory");
    EXPECT_TRUE(contains(o.terminal, LEFT_FULL_SCREEN));
    EXPECT_TRUE(pty.modes_restored());
}

TEST_F(ExitPaths, ANormalEndWithoutEndWStillRestoresTheTerminal) {
    const auto o = pty.run_child([] {
        screen_up();
        std::exit(0);
    });
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), 0);
    EXPECT_TRUE(contains(o.terminal, LEFT_FULL_SCREEN));
    EXPECT_TRUE(contains(o.terminal, MOUSE_OFF));
    EXPECT_TRUE(pty.modes_restored());
}

TEST_F(ExitPaths, PlainOutputBetweenScreensGoesToANormalTerminal) {
    const auto o = pty.run_child([this] {
        screen_up();
        screen_reset();
        if (!pty.modes_restored()) std::exit(3);
        std::fputs("plain line\r\n", stderr);
        repaint_w();
        refresh_w();
        termios now;
        ::tcgetattr(pty.slave, &now);
        if (now.c_lflag & ICANON) std::exit(4);   // back in raw mode for the screen
        end_w(1);
        if (!pty.modes_restored()) std::exit(5);
        std::exit(0);
    });
    ASSERT_TRUE(WIFEXITED(o.status));
    EXPECT_EQ(WEXITSTATUS(o.status), 0);
    EXPECT_EQ(o.errors, "plain line\r\n");
    // In the window twice: once before the reset and once repainted after it.
    const size_t first = o.terminal.find("in the window");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(o.terminal.find("in the window", first + 1), std::string::npos);
}
