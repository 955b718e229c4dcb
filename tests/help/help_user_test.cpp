// Where the user's own copy of the help files lives and when help_init
// takes it before the shipped files.
#include "help_fixture.h"
#include "../unprivileged.h"

#include "help/help.h"
#include "help/help_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Both variables belong to the whole process, so each test's changes are undone in TearDown, or
// later tests in the same run would look for the user's copy in the wrong place.
class HelpUser : public ::testing::Test {
protected:
    void SetUp() override {
        keep("HOME", home_);
        keep("XDG_DATA_HOME", data_);
        // The process number keeps test programs running at the same time out of each other's
        // directory.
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
        // An unset variable is kept as the one byte 1, because an empty string is a value of its
        // own: restore() unsets the first and sets the second back to empty.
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
    // Set but empty counts as unset, so the path still comes from HOME.
    EXPECT_EQ(help_user_dir(), "/home/someone/.local/share/koral");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(help_user_dir(), "/home/someone/.local/share/koral") << "a relative value is ignored";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(help_user_dir(), "/srv/data/koral");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With neither variable there is no user directory, and the base name is then empty too, not a
    // path such as "/kor_al".
    EXPECT_EQ(help_user_dir(), "");
    EXPECT_EQ(help_user_base("kor_al"), "");
}

TEST_F(HelpUser, HelpInitTakesTheUsersCopyOnlyWhenBothFilesAreThere) {
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    const std::filesystem::path mine = dir_ / "koral";
    std::filesystem::create_directories(mine);
    // One byte is no valid help text, but the choice made here depends only on which files are
    // present.
    std::ofstream(mine / "modx.hlp") << "x";
    help_init("modx");
    EXPECT_NE(help_view_state().base, (mine / "modx").string()) << "no index: not a copy";
    std::ofstream(mine / "modx.ndx") << "x";
    // The base carries no extension; .hlp and .ndx are added to it.
    EXPECT_EQ(help_user_base("modx"), (mine / "modx").string());
    help_init("modx");
    EXPECT_EQ(help_view_state().base, (mine / "modx").string());
}

// A message that is not there yet, in a set the user cannot write: "Create
// it?" yes puts it in the user's copy (no endless "busy"), and the shipped
// files stay as they were.
struct HelpUserCopy : HelpTest {};

TEST_F(HelpUserCopy, ANewMessageOfAReadOnlySetGoesIntoTheUsersCopy) {
    screen_on();
    fs::create_directory("shipped");
    // build() writes into the current directory, so the test steps into "shipped" for it and back
    // out again.
    fs::current_path("shipped");
    build("modx", "@3\nthree\n");
    fs::current_path(dir);
    const std::string hlp = slurp("shipped/modx.hlp");
    // Without write permission on the directory no file can be created in it; the execute bits
    // stay so that the files inside can still be reached.
    fs::permissions("shipped", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions("shipped/modx.hlp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory("data");
    fs::permissions("data", fs::perms::all);
    fs::permissions("tmp", fs::perms::all);
    // Permission bits do not stop root, so under root the set would count as writable and no copy
    // would be made.
    as_unprivileged([&] {
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        // Create it? yes; the note of the copy; Esc closes the new message.
        keys({'y', Enter, Esc});
        EXPECT_EQ(callhelp(dir + "/shipped/modx", 5), 1);
        EXPECT_EQ(help_view_state().base, dir + "/data/koral/modx");
        EXPECT_EQ(message(dir + "/data/koral/modx", 5), "\n");
        // Message 3 was never edited, so finding it here shows that the copy holds the whole set,
        // not just the new message.
        EXPECT_EQ(message(dir + "/data/koral/modx", 3), "three\n");
    });
    EXPECT_EQ(slurp("shipped/modx.hlp"), hlp);
    EXPECT_TRUE(fs::exists("data/koral/modx.ndx"));
}

}  // namespace
