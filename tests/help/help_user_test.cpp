// Where the user's own copy of the help files lives and when help_init
// takes it before the shipped files.
#include "help/help.h"
#include "help/help_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class HelpUser : public ::testing::Test {
protected:
    void SetUp() override {
        keep("HOME", home_);
        keep("XDG_DATA_HOME", data_);
        dir_ = std::filesystem::temp_directory_path() / ("help_user_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        restore("HOME", home_);
        restore("XDG_DATA_HOME", data_);
        help_reset();
        std::filesystem::remove_all(dir_);
    }
    static void keep(const char* name, std::string& into) {
        const char* v = std::getenv(name);
        into = v ? v : std::string("\x01");
    }
    static void restore(const char* name, const std::string& value) {
        if (value == "\x01") ::unsetenv(name);
        else ::setenv(name, value.c_str(), 1);
    }
    std::string home_, data_;
    std::filesystem::path dir_;
};

TEST_F(HelpUser, TheDirectoryFollowsXdgDataHomeElseHome) {
    ::setenv("HOME", "/home/someone", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(help_user_dir(), "/home/someone/.local/share/koral");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(help_user_dir(), "/home/someone/.local/share/koral");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(help_user_dir(), "/home/someone/.local/share/koral") << "a relative value is ignored";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(help_user_dir(), "/srv/data/koral");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(help_user_dir(), "");
    EXPECT_EQ(help_user_base("kor_al"), "");
}

TEST_F(HelpUser, HelpInitTakesTheUsersCopyOnlyWhenBothFilesAreThere) {
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    const std::filesystem::path mine = dir_ / "koral";
    std::filesystem::create_directories(mine);
    std::ofstream(mine / "modx.hlp") << "x";
    help_init("modx");
    EXPECT_NE(help_view_state().base, (mine / "modx").string()) << "no index: not a copy";
    std::ofstream(mine / "modx.ndx") << "x";
    EXPECT_EQ(help_user_base("modx"), (mine / "modx").string());
    help_init("modx");
    EXPECT_EQ(help_view_state().base, (mine / "modx").string());
}

}  // namespace
