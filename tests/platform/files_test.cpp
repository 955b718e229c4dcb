// Wildcard search, rename and delete, file times.
#include "platform/files.h"

#include "tmpdir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Files = test::TmpDir;
using V = std::vector<std::string>;

// The pattern must cover the whole name, without regard to case. A star may stand for nothing, so
// *.DBF takes .DBF, while a question mark needs exactly one character.
TEST(WildMatch, Table) {
    struct Case { const char* pat; const char* name; bool match; } cases[] = {
        {"*.DBF", "x.dbf", true},
        {"*.DBF", "x.dbf.bak", false},
        {"*.DBF", ".DBF", true},
        {"?.DBF", "ab.DBF", false},
        {"?.DBF", "a.DBF", true},
        {"A*B*C", "aXXbYYc", true},
        {"A*B*C", "aXXbYYcd", false},
        {"*", "", true},
        {"*X*", "abc", false},
        {"DBF*", "dbfdata.dbf", true},
        {"d?f*.n?x", "DBFDAT1.NDX", true},
        {"**a", "ba", true},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::wild_match(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

TEST_F(Files, WildcardOrderCaseAndSkips) {
    write("b.dbf", "");
    write("A.DBF", "");
    write("c.DBF", "");
    write("notes.txt", "");
    write(".hidden.dbf", "");
    mkdir("folder.dbf");
    mkdir("Sub");
    write("Sub/z.dbf", "");
    write("Sub/Y.DBF", "");
    // The list comes back sorted, although b.dbf was created before A.DBF.
    EXPECT_EQ(plat::find_files("*.DBF"), (V{"A.DBF", "b.dbf", "c.DBF"}));
    EXPECT_EQ(plat::find_files("*.dbf"), (V{"A.DBF", "b.dbf", "c.DBF"}));
    EXPECT_EQ(plat::find_files("?.Dbf"), (V{"A.DBF", "b.dbf", "c.DBF"}));
    // Even a bare star leaves out the dot file and both directories.
    EXPECT_EQ(plat::find_files("*"), (V{"A.DBF", "b.dbf", "c.DBF", "notes.txt"}));
    // A backslash separates directories as a slash does, and SUB finds Sub. The results are bare
    // names without the directory, so a caller has to put it back before opening them.
    EXPECT_EQ(plat::find_files("SUB\\*.DBF"), (V{"Y.DBF", "z.dbf"}));
    EXPECT_EQ(plat::find_files(dir + "sub/*.dbf"), (V{"Y.DBF", "z.dbf"}));
    // A pattern without wildcards also goes through the search and returns the spelling on disk.
    EXPECT_EQ(plat::find_files("B.DBF"), (V{"b.dbf"}));
    EXPECT_EQ(plat::find_files("folder.dbf"), V{});
    EXPECT_EQ(plat::find_files("*.ndx"), V{});
    EXPECT_EQ(plat::find_files("nodir/*.dbf"), V{});
    // A link counts as what it leads to: a table, a directory, nothing.
    std::filesystem::create_symlink("A.DBF", dir + "link.dbf");
    // A relative link target is resolved from the directory that holds the link, so the bare name
    // is enough.
    std::filesystem::create_symlink("folder.dbf", dir + "dirlink.dbf");
    std::filesystem::create_symlink("nothere", dir + "broken.dbf");
    EXPECT_EQ(plat::find_files("*.DBF"), (V{"A.DBF", "b.dbf", "c.DBF", "link.dbf"}));
    EXPECT_TRUE(plat::has_wildcard("C:\\*.DBF"));
    EXPECT_TRUE(plat::has_wildcard("a?.dbf"));
    EXPECT_FALSE(plat::has_wildcard("a.dbf"));
}

TEST_F(Files, RenameOverExistingFile) {
    write("a.txt", "new");
    write("B.TXT", "old");
    // Both names are resolved without regard to case. The target must become the existing B.TXT,
    // since a plain rename on a case-sensitive file system would leave b.txt beside it.
    ASSERT_EQ(plat::rename_file("A.TXT", "b.txt"), 0);
    EXPECT_EQ(plat::find_files("*"), (V{"B.TXT"}));   // replaced, not a second spelling
    EXPECT_EQ(read("B.TXT"), "new");
}

TEST_F(Files, RenameChangesCaseAndFailsWhenMissing) {
    write("x.dbf", "data");
    ASSERT_EQ(plat::rename_file("x.dbf", "X.DBK"), 0);
    // Here the target name resolves to the source itself. Taking over the existing spelling, as
    // when replacing another file, would leave the name unchanged.
    ASSERT_EQ(plat::rename_file("X.DBK", "x.dbk"), 0);   // same file, new spelling
    EXPECT_EQ(plat::find_files("*"), (V{"x.dbk"}));
    EXPECT_EQ(read("x.dbk"), "data");
    EXPECT_EQ(plat::rename_file("absent", "other"), -1);
    // Nothing that may set errno can go between the failed rename and this check.
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Files, RemoveResolvesTheName) {
    write("Gone.NDX", "");
    EXPECT_EQ(plat::remove_file("GONE.ndx"), 0);
    EXPECT_FALSE(plat::exists("gone.ndx"));
    // The second removal finds no spelling of the name any more and must report failure.
    EXPECT_EQ(plat::remove_file("GONE.ndx"), -1);
}

TEST_F(Files, ModificationTimesWithinOneSecond) {
    write("older.hlp", "");
    write("NEWER.NDX", "");
    // The second entry of each pair is the modification time. Both files fall in second 1000 and
    // differ by 100 nanoseconds, so a comparison by whole seconds would call them equal.
    const struct timespec t1[2] = {{1000, 100}, {1000, 100}};
    const struct timespec t2[2] = {{1000, 200}, {1000, 200}};
    // This is the raw system call, so the names need their exact spelling here, unlike in the
    // mtime calls below.
    ASSERT_EQ(::utimensat(AT_FDCWD, "older.hlp", t1, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, "NEWER.NDX", t2, 0), 0);
    plat::FileTime a, b;
    ASSERT_TRUE(plat::mtime("OLDER.HLP", a));
    ASSERT_TRUE(plat::mtime("newer.ndx", b));
    EXPECT_EQ(a.sec, 1000);
    EXPECT_EQ(a.nsec, 100);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == a);
    plat::FileTime later{1001, 0};
    // 1000 s 200 ns comes before 1001 s 0 ns, although its nanoseconds are the larger.
    EXPECT_TRUE(b < later);   // seconds count before nanoseconds
    EXPECT_FALSE(plat::mtime("absent", a));
}

TEST_F(Files, TempFilesAreExclusive) {
    std::string p1, p2, p3;
    int fd1 = plat::create_temp(dir, "1A2B.tdx", p1);
    ASSERT_GE(fd1, 0);
    EXPECT_EQ(p1, dir + "1A2B.tdx");
    int fd2 = plat::create_temp(dir, "1A2B.tdx", p2);   // taken: another name
    ASSERT_GE(fd2, 0);
    EXPECT_NE(p2, p1);
    plat::PathParts parts = plat::split_path(p2);
    EXPECT_EQ(parts.ext, ".tdx");
    // The substitute name keeps the extension and the first four characters, and fills the base up
    // to eight.
    EXPECT_EQ(parts.base.size(), 8u);
    EXPECT_EQ(parts.base.substr(0, 4), "1A2B");
    struct stat st;
    ASSERT_EQ(::fstat(fd1, &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(fd1);
    ::close(fd2);

    // A planted symbolic link is never followed.
    write("victim", "keep");
    ASSERT_EQ(::symlink((dir + "victim").c_str(), (dir + "BEEF.tdx").c_str()), 0);
    // The directory is passed without its closing slash this time, so create_temp has to add the
    // separator itself.
    int fd3 = plat::create_temp(dir.substr(0, dir.size() - 1), "BEEF.tdx", p3);
    ASSERT_GE(fd3, 0);
    EXPECT_NE(p3, dir + "BEEF.tdx");
    // Had the link been followed, this byte would land in victim and the read below would show it.
    ASSERT_EQ(::write(fd3, "x", 1), 1);
    ::close(fd3);
    EXPECT_EQ(read("victim"), "keep");

    std::string p4;
    EXPECT_EQ(plat::create_temp(dir + "nodir", "x.tmp", p4), -1);
}

}  // namespace
