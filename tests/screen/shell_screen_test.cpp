// The command runner with the window system up, on the in-memory screen:
// the screen is reset before the command and fully redrawn after it, the
// mouse is switched off and detected again around an interactive shell, and
// the prompt names the program.
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"
#include "platform/screen_device_mem.h"
#include "platform/mouse_driver.h"
#include "screen/screen_layer.h"
#include "screen/shell.h"
#include "util/state.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class ShellScreen : public ::testing::Test {
protected:
    void SetUp() override {
        screen_layer_reset();
        plat::use_mem_devices();
        plat::mem_reset(25, 80);
        init_w(24, 80);
        mouse_init();
        mouse_cursor(1);
        refresh_w();
        saved_shell_ = plat_env("SHELL");
    }
    void TearDown() override {
        end_w(0);
        screen_layer_reset();
        if (saved_shell_.empty())
            ::unsetenv("SHELL");
        else
            ::setenv("SHELL", saved_shell_.c_str(), 1);
    }
    static std::string plat_env(const char* name) {
        const char* v = std::getenv(name);
        return v ? v : "";
    }
    std::string saved_shell_;
};

TEST_F(ShellScreen, CommandResetsTheScreenAndRedrawsItAfter) {
    const int leaves = plat::mem_state().leaves;
    const int clears = plat::mem_state().clears;
    EXPECT_EQ(run_command("exit 4", {}), 4);
    EXPECT_EQ(plat::mem_state().leaves, leaves + 1);
    EXPECT_EQ(plat::mem_state().clears, clears + 1);
    EXPECT_TRUE(plat::mouse_driver_state().present);   // a command leaves the mouse on
    EXPECT_GE(plat::mouse_driver_state().visible, 0);  // and the pointer shown again

    const long before = plat::mem_state().written;
    refresh_w();
    EXPECT_EQ(plat::mem_state().written - before, long(screen_rows()) * screen_cols());
}

TEST_F(ShellScreen, InteractiveShellSwitchesTheMouseOffAndDetectsItAgain) {
    ::setenv("SHELL", "/bin/true", 1);
    plat::mouse_driver_state().presses[0] = 5;   // driver state from before the shell
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_command("", {}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n\t   Type EXIT to return to Out ...\t\t\n");
    EXPECT_TRUE(plat::mouse_driver_state().present);
    EXPECT_EQ(plat::mouse_driver_state().presses[0], 0);   // the driver was reset
    EXPECT_STREQ(std::getenv("PROMPT"), "$P$G[Out]");
    EXPECT_STREQ(util_state().prog_name, "Out");
}

TEST_F(ShellScreen, ProgramNameGoesIntoThePrompt) {
    ::setenv("SHELL", "/bin/true", 1);
    std::snprintf(util_state().prog_name, sizeof util_state().prog_name, "%s", "KORAL");
    testing::internal::CaptureStderr();
    run_command("", {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n\t   Type EXIT to return to KORAL ...\t\t\n");
    EXPECT_STREQ(std::getenv("PROMPT"), "$P$G[KORAL]");
}

TEST(ShellDirectory, UnreadableDirectoryIsReportedAndTheCommandStillRuns) {
    const auto home = std::filesystem::current_path();
    char pattern[] = "/tmp/shell_test_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::current_path(pattern);
    std::filesystem::remove(pattern);   // the current directory is gone
    testing::internal::CaptureStderr();
    const int r = run_command("exit 3", {});
    const std::string err = testing::internal::GetCapturedStderr();
    std::filesystem::current_path(home);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(err.rfind("Change Working Directory Error\n", 0), 0u) << err;   // the shell may add its own word
}

}  // namespace
