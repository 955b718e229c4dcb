// The file-name helpers of the pick-list module: cut_ext, add_slash,
// heap_copy and the PATH search of path_find.
#include "screen/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the file-name helpers on plain strings, and the PATH search against a real directory
// tree. The PathFind tests share a temporary tree that SetUp builds before each test, and each of
// them sets PATH for the whole process, so TearDown has to put the old value back. path_find
// reports its hit both in the result string and as a pointer into that same string. The extension
// is used for the search but cut from the name handed back.
TEST(CutExt, LastComponentOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"kor_al.hlp", "kor_al"},
        {"KOR_AL", "KOR_AL"},
        {"../readme", "../readme"},          // the only dots are a leading ".."
        {"..\\readme", "..\\readme"},
        {"my.dir/sub.d/file.txt", "my.dir/sub.d/file"},
        {"my.dir/file", "my.dir/file"},      // a dotted directory, no extension
        {"C:\\DATA.OLD\\TABLE.DBF", "C:\\DATA.OLD\\TABLE"},
        {"dir/.profile", "dir/.profile"},    // a "." right after the separator
        {".hidden", ".hidden"},
        {"archive.tar.gz", "archive.tar"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(cut_ext(s), c.out) << c.in;
    }
}

TEST(AddSlash, OnlyWhenMissing) {
    std::string a = "/usr/lib";
    EXPECT_EQ(add_slash(a), "/usr/lib/");
    EXPECT_EQ(add_slash(a), "/usr/lib/");
    // A backslash at the end already counts as a separator, so no "/" follows it.
    std::string b = "C:\\HELP\\";
    EXPECT_EQ(add_slash(b), "C:\\HELP\\");
    // An empty directory is the current one; it must not become the root.
    std::string c;
    EXPECT_EQ(add_slash(c), "");
}

// The copy belongs to the caller and is released with std::free, so heap_copy has to allocate with
// malloc or a relative of it, not with new[].
TEST(HeapCopy, CopiesAndNull) {
    char src[] = "Database";
    char* copy = heap_copy(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, src);
    EXPECT_STREQ(copy, "Database");
    std::free(copy);
    EXPECT_EQ(heap_copy(nullptr), nullptr);
}

// Callback for nftw: remove() takes files and empty directories alike, and its nonzero result on
// failure stops the walk.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

class PathFind : public ::testing::Test {
protected:
    std::string root;
    std::string saved_path;
    bool had_path = false;

    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp writes the final name over the X's in place, so it needs a writable string. An
        // empty TMPDIR is treated like an unset one.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/koral-path-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        ASSERT_EQ(::mkdir((root + "/a").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root + "/b").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root + "/b/kor_lst.hlp").c_str(), 0700), 0);  // a directory, not a file
        touch(root + "/b/kor_al.hlp");
        touch(root + "/a/KOR_AL.HLP");
        // The value is copied because a later setenv may invalidate the pointer. had_path keeps an
        // unset PATH apart from an empty one.
        if (const char* p = std::getenv("PATH")) {
            had_path = true;
            saved_path = p;
        }
    }
    // FTW_DEPTH hands over a directory after its contents, since remove() fails on a directory
    // that isn't empty. FTW_PHYS keeps the walk from following symbolic links.
    void TearDown() override {
        if (had_path) ::setenv("PATH", saved_path.c_str(), 1);
        else ::unsetenv("PATH");
        ::nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    // ASSERT_GE needs a function returning void, and its failure leaves only touch, not SetUp.
    static void touch(const std::string& name) {
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
};

// "/none" does not exist and is passed over. Both "/b" and "/a" hold a match, so the result shows
// that the order in PATH decides.
TEST_F(PathFind, FirstDirectoryInOrderWins) {
    ::setenv("PATH", (root + "/none:" + root + "/b:" + root + "/a").c_str(), 1);
    std::string result;
    const char* r = path_find("kor_al", result, ".hlp");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r), root + "/b/kor_al");
    EXPECT_EQ(r, result.c_str());
}

// ".xyz" gives way to ".hlp" for the search, and the result takes the spelling found on disk,
// "KOR_AL", not the one asked for.
TEST_F(PathFind, NamesInAnyCaseAndTheGivenExtensionReplaced) {
    ::setenv("PATH", (root + "/a").c_str(), 1);
    std::string result;
    ASSERT_NE(path_find("kor_al.xyz", result, ".hlp"), nullptr);
    EXPECT_EQ(result, root + "/a/KOR_AL");
}

TEST_F(PathFind, DirectoriesDoNotCount) {
    ::setenv("PATH", (root + "/b").c_str(), 1);
    std::string result;
    EXPECT_EQ(path_find("kor_lst", result, ".hlp"), nullptr);
    // A failed search still writes result: the bare name, without directory or extension.
    EXPECT_EQ(result, "kor_lst");
}

TEST_F(PathFind, WithoutPathNothingIsFound) {
    ::unsetenv("PATH");
    std::string result;
    EXPECT_EQ(path_find("kor_al.hlp", result, ".hlp"), nullptr);
    EXPECT_EQ(result, "kor_al");
}

// "/b" is the working directory and holds kor_al.hlp, yet the first search fails because PATH
// lists only "/none". The working directory belongs to the whole process, so it is set back at the
// end.
TEST_F(PathFind, CurrentDirectoryOnlyWhenListed) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir((root + "/b").c_str()), 0);
    ::setenv("PATH", (root + "/none").c_str(), 1);
    std::string result;
    EXPECT_EQ(path_find("kor_al", result, ".hlp"), nullptr);
    ::setenv("PATH", (root + "/none::").c_str(), 1);   // an empty entry: the current directory
    EXPECT_NE(path_find("kor_al", result, ".hlp"), nullptr);
    EXPECT_EQ(result, "./kor_al");
    ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
