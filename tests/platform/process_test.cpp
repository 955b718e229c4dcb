// The executable's path, PATH search and the search for programs.
#include "platform/files.h"
#include "tmpdir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Sets PATH (and the process state) for one test and puts them back after.
class Search : public test::TmpDir {
protected:
    std::string saved_path;
    // Tells an unset PATH from an empty one, which saved_path alone cannot.
    bool had_path = false;
    plat::ProcState saved_state;
    void SetUp() override {
        test::TmpDir::SetUp();
        const char* p = std::getenv("PATH");
        had_path = p != nullptr;
        // The text is copied because a later setenv may invalidate the pointer from getenv.
        saved_path = p ? p : "";
        // A copy of the shared state, which the tests change through the reference that proc_state
        // returns.
        saved_state = plat::proc_state();
    }
    void TearDown() override {
        if (had_path) ::setenv("PATH", saved_path.c_str(), 1);
        else ::unsetenv("PATH");
        // Without this, a later test would still see the made-up executable path.
        plat::proc_state() = saved_state;
        test::TmpDir::TearDown();
    }
};

// The search ignores case and returns the PATH entry joined with the spelling found on disk.
// Entries are tried in order, and one without a fitting file is passed over.
TEST_F(Search, PathSearchWithFakePath) {
    mkdir("one");
    mkdir("two");
    mkdir("one/prtcap");               // a directory never counts
    write("two/Prtcap", "caps");
    write("two/kor_al.hlp", "");
    ::setenv("PATH", (dir + "one:" + dir + "two").c_str(), 1);
    EXPECT_EQ(plat::path_search("PRTCAP"), dir + "two/Prtcap");
    EXPECT_EQ(plat::path_search("KOR_AL.HLP"), dir + "two/kor_al.hlp");
    EXPECT_EQ(plat::path_search("absent"), "");
    ::setenv("PATH", (dir + "one::" + dir + "none").c_str(), 1);   // empty entry: current dir
    write("here.hlp", "");
    EXPECT_EQ(plat::path_search("HERE.HLP"), "./here.hlp");
    ::setenv("PATH", "", 1);
    // The file is in the current directory, yet an empty PATH finds nothing; only an empty entry
    // between others stands for that directory.
    EXPECT_EQ(plat::path_search("here.hlp"), "");
    ::unsetenv("PATH");
    EXPECT_EQ(plat::path_search("here.hlp"), "");
    // PATH is still unset here, so this result cannot come from a search.
    EXPECT_EQ(plat::path_search("TWO\\PRTCAP"), "two/Prtcap");   // a directory part: resolved only
}

// The copies are added from the weakest place to the strongest and none is removed, so each new
// one must win over all those before it.
TEST_F(Search, SupportFilesPathThenBesideExeThenShareThenCurrentDir) {
    mkdir("bin");
    mkdir("onpath");
    mkdir("share");
    mkdir("share/koral");
    write("bin/prog", "", 0755);
    // With an empty link the executable's path comes from argv0, which places the program in the
    // test's own bin directory.
    plat::proc_state().self_link = "";
    plat::proc_state().argv0 = dir + "bin/prog";
    ::setenv("PATH", (dir + "onpath").c_str(), 1);
    write("CAPS", "");
    EXPECT_EQ(plat::find_support_file("caps"), "./CAPS");
    // An installed copy: bin/prog with its files in share/koral beside bin/.
    write("share/koral/Caps", "");
    // The path is built from the executable's directory and keeps the .. as it is.
    EXPECT_EQ(plat::find_support_file("caps"), dir + "bin/../share/koral/Caps");
    write("bin/caps", "");
    EXPECT_EQ(plat::find_support_file("caps"), dir + "bin/caps");
    write("onpath/Caps", "");
    EXPECT_EQ(plat::find_support_file("caps"), dir + "onpath/Caps");
    EXPECT_EQ(plat::find_support_file("nothing"), "");
}

// The order is the current directory, then beside the executable, then PATH. A candidate that is a
// directory or lacks execute permission does not end the search.
TEST_F(Search, FindProgramTakesExecutableFilesOnly) {
    mkdir("p1");
    mkdir("p2");
    mkdir("bin");
    write("p1/koral", "text");                 // not executable
    write("p2/KORAL", "#!/bin/sh\n", 0755);
    mkdir("p1/kor_lst");                       // a directory
    write("p2/Kor_Lst", "#!/bin/sh\n", 0755);
    ::setenv("PATH", (dir + "p1:" + dir + "p2").c_str(), 1);
    plat::proc_state().self_link = "";
    plat::proc_state().argv0 = dir + "bin/self";
    // p1 comes first in PATH, but its koral is plain text without execute permission, so p2
    // supplies the program.
    EXPECT_EQ(plat::find_program("koral"), dir + "p2/KORAL");
    EXPECT_EQ(plat::find_program("KOR_LST"), dir + "p2/Kor_Lst");
    EXPECT_EQ(plat::find_program("absent"), "");
    write("bin/KOR_LST", "#!/bin/sh\n", 0755);           // beside the executable wins over PATH
    EXPECT_EQ(plat::find_program("kor_lst"), dir + "bin/KOR_LST");
    write("kor_lst", "#!/bin/sh\n", 0755);               // the current directory wins over both
    EXPECT_EQ(plat::find_program("kor_lst"), "./kor_lst");
    write("koral", "not a program");
    // The new file in the current directory is not executable and bin has no koral, so the search
    // goes on to PATH again.
    EXPECT_EQ(plat::find_program("koral"), dir + "p2/KORAL");
}

TEST_F(Search, ExePath) {
    plat::ProcState& s = plat::proc_state();
    // Asked before the link is cleared, this names the running test program itself.
    const std::string real = plat::exe_path();
    EXPECT_EQ(plat::split_path(real).base, "platform_tests");
    s.self_link = "";
    s.argv0 = "/some/where/koral";
    // An absolute argv0 is returned as given; no such file has to exist.
    EXPECT_EQ(plat::exe_path(), "/some/where/koral");
    mkdir("bin");
    write("bin/kor_lst", "", 0755);
    ::setenv("PATH", (dir + "bin").c_str(), 1);
    plat::set_argv0("kor_lst");                          // no directory: found along PATH
    EXPECT_EQ(plat::exe_path(), dir + "bin/kor_lst");
    write("bin/Koral", "", 0755);
    plat::set_argv0("bin/../bin/Koral");                 // relative: made absolute at once
    // The .. is folded away, so the stored path stays valid after a change of directory.
    EXPECT_EQ(plat::exe_path(), dir + "bin/Koral");
    plat::set_argv0(nullptr);
    EXPECT_EQ(plat::exe_path(), "");
}

// Unset variables and a null name both read as empty text, so a caller cannot tell an unset
// variable from an empty one.
TEST(Env, ValueOrEmpty) {
    ::setenv("KORAL_TEST_VAR", "value", 1);
    EXPECT_EQ(plat::env("KORAL_TEST_VAR"), "value");
    ::unsetenv("KORAL_TEST_VAR");
    EXPECT_EQ(plat::env("KORAL_TEST_VAR"), "");
    EXPECT_EQ(plat::env(nullptr), "");
}

}  // namespace
