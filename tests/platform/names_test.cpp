// Name handling: DOS spellings, case-insensitive resolution, path parts.
#include "platform/files.h"
#include "tmpdir.h"

#include <gtest/gtest.h>

namespace {

using Names = test::TmpDir;

TEST(DosPath, SeparatorsAndDrives) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\DATA\\X.DBF", "/DATA/X.DBF"},
        {"c:X.DBF", "X.DBF"},
        {"DATA\\SUB\\X.DBF", "DATA/SUB/X.DBF"},
        {"a/b\\c", "a/b/c"},
        {"X.DBF", "X.DBF"},
        {"1:X", "1:X"},          // not a drive letter
        {"AB:X", "AB:X"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::dos_path(c.in), c.out) << c.in;
}

TEST_F(Names, ResolveTable) {
    write("exact.txt", "");
    write("Mixed.Dbf", "");
    write("two.dbf", "");
    write("TWO.DBF", "");
    write("Two.dbf", "");
    write("abc.ndx", "");
    write("Abc.ndx", "");
    mkdir("Data");
    mkdir("Data/Sub");
    write("Data/Sub/file.DBF", "");
    write("DIRY", "");         // a file spelt like the directory below
    mkdir("diry");
    write("diry/f", "");
    struct Case { const char* in; const char* out; } cases[] = {
        {"exact.txt", "exact.txt"},                         // exact
        {"EXACT.TXT", "exact.txt"},
        {"mixed.dbf", "Mixed.Dbf"},                         // mixed case on disk
        {"MIXED.DBF", "Mixed.Dbf"},
        {"Two.dbf", "Two.dbf"},                             // exact wins over the upper-case one
        {"tWo.DbF", "TWO.DBF"},                             // several: the all-upper-case one
        {"ABC.NDX", "Abc.ndx"},                             // several, none upper: first in name order
        {"DATA/SUB/FILE.DBF", "Data/Sub/file.DBF"},         // directory components
        {"c:data\\sub\\File.dbf", "Data/Sub/file.DBF"},    // DOS spelling
        {"./data/./SUB/file.dbf", "./Data/./Sub/file.DBF"},
        {"Diry/F", "diry/f"},                               // only a directory fits a directory part
        {"nothing.dbf", "nothing.dbf"},                     // missing: as given
        {"data/NEW.DBF", "Data/NEW.DBF"},                   // new file in a resolved directory
        {"missing/sub/x.dbf", "missing/sub/x.dbf"},
        {"data/sub", "Data/Sub"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::resolve(c.in), c.out) << c.in;
    // Absolute names resolve the same way.
    EXPECT_EQ(plat::resolve(dir + "data/SUB/file.dbf"), dir + "Data/Sub/file.DBF");
}

TEST_F(Names, AccessTests) {
    write("Plain.TXT", "x");
    write("locked.txt", "x", 0444);
    mkdir("Folder");
    EXPECT_TRUE(plat::exists("plain.txt"));
    EXPECT_TRUE(plat::readable("PLAIN.TXT"));
    EXPECT_TRUE(plat::writable("plain.TXT"));
    EXPECT_FALSE(plat::is_dir("plain.txt"));
    EXPECT_TRUE(plat::exists("FOLDER"));
    EXPECT_TRUE(plat::is_dir("folder"));
    EXPECT_FALSE(plat::exists("absent.txt"));
    EXPECT_FALSE(plat::readable("absent.txt"));
    EXPECT_FALSE(plat::writable("absent.txt"));
    EXPECT_TRUE(plat::readable("LOCKED.TXT"));
    if (::geteuid() != 0) {
        EXPECT_FALSE(plat::writable("LOCKED.TXT"));   // root may write anything
    }
}

TEST(SplitPath, Table) {
    struct Case { const char* in; const char* dir; const char* base; const char* ext; } cases[] = {
        {"C:\\DATA\\X.DBF", "/DATA/", "X", ".DBF"},
        {"X.DBF", "", "X", ".DBF"},
        {"dir/name", "dir/", "name", ""},
        {"a.b/c.d.e", "a.b/", "c.d", ".e"},
        {"dir/.hidden", "dir/", ".hidden", ""},
        {"dir/", "dir/", "", ""},
        {"..", "../", "", ""},
        {"X.", "", "X", "."},
    };
    for (const Case& c : cases) {
        plat::PathParts p = plat::split_path(c.in);
        EXPECT_EQ(p.dir, c.dir) << c.in;
        EXPECT_EQ(p.base, c.base) << c.in;
        EXPECT_EQ(p.ext, c.ext) << c.in;
    }
}

TEST(SameName, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(plat::same_name("DBFDATA.DBF", "dbfdata.dbf"));
    EXPECT_FALSE(plat::same_name("DBFDATA.DBF", "dbfdata.dbf2"));
    EXPECT_FALSE(plat::same_name("a_b", "a-b"));
}

}  // namespace
