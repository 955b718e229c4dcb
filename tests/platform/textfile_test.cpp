// DOS text-mode streams in both directions.
#include "platform/files.h"
#include "tmpdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

using TextFiles = test::TmpDir;
using V = std::vector<std::string>;

V lines_of(const std::string& name) {
    plat::TextFile f;
    V out;
    if (!f.open(name, "r")) return {"<not opened>"};
    std::string line;
    while (f.get_line(line)) out.push_back(line);
    return out;
}

TEST_F(TextFiles, WritesCrLf) {
    plat::TextFile f;
    ASSERT_TRUE(f.open("OUT.TXT", "w"));
    EXPECT_TRUE(f.put("one\ntwo\n"));
    EXPECT_TRUE(f.put("no end"));
    f.close();
    EXPECT_EQ(read("OUT.TXT"), "one\r\ntwo\r\nno end");
    ASSERT_TRUE(f.open("out.txt", "a"));    // the existing file, in any case
    EXPECT_TRUE(f.put("\n"));
    f.close();
    EXPECT_EQ(read("OUT.TXT"), "one\r\ntwo\r\nno end\r\n");
    ASSERT_TRUE(f.open("out.txt", "w"));    // overwrites, no second spelling
    f.close();
    EXPECT_EQ(read("OUT.TXT"), "");
    EXPECT_EQ(plat::find_files("*"), V{"OUT.TXT"});
}

TEST_F(TextFiles, ReadsLines) {
    struct Case { const char* bytes; V lines; } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\r\ntwo\r\nlast", {"one", "two", "last"}},   // a last line without an end
        {"one\ntwo\n", {"one", "two"}},                   // bare LF ends a line too
        {"x\r\ny\x1Az\r\n", {"x", "y"}},                  // Ctrl-Z ends the file
        {"\x1A" "after", {}},
        {"a\rb\r\n", {"a\rb"}},                           // a lone CR is kept
        {"end\r", {"end\r"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        write("in.txt", c.bytes);
        EXPECT_EQ(lines_of("IN.TXT"), c.lines) << c.bytes;
    }
}

TEST_F(TextFiles, GetcStopsAtCtrlZAndStaysThere) {
    write("z.txt", "a\r\n\x1A" "b");
    plat::TextFile f;
    ASSERT_TRUE(f.open("z.txt", "r"));
    EXPECT_EQ(f.getc(), 'a');
    EXPECT_EQ(f.getc(), '\n');
    EXPECT_EQ(f.getc(), EOF);
    EXPECT_EQ(f.getc(), EOF);
}

TEST_F(TextFiles, OpenFailures) {
    plat::TextFile f;
    EXPECT_FALSE(f.open("absent.txt", "r"));
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.getc(), EOF);
    EXPECT_FALSE(f.put("x"));
    EXPECT_FALSE(f.open("x.txt", "rw"));
    EXPECT_FALSE(f.open("nodir/x.txt", "w"));
    mkdir("Folder");
    EXPECT_FALSE(f.open("folder", "r"));
    EXPECT_FALSE(f.is_open());
}

}  // namespace

// No program started later (a shell, the editor, the other program)
// inherits an open text file.
TEST_F(TextFiles, StreamsAreCloseOnExec) {
    {
        plat::TextFile f;
        ASSERT_TRUE(f.open("A.TXT", "w"));
        EXPECT_NE(::fcntl(::fileno(f.raw()), F_GETFD) & FD_CLOEXEC, 0);
    }
    for (bool regular : {false, true}) {
        plat::TextFile f;
        ASSERT_TRUE(regular ? f.open_regular("A.TXT") : f.open("A.TXT", "r"));
        EXPECT_NE(::fcntl(::fileno(f.raw()), F_GETFD) & FD_CLOEXEC, 0) << regular;
    }
}
