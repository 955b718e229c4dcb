// An output file is replaced whole: the old file stays as it was while the
// new one is written and is replaced in one step at the close, with its
// permission bits; a link, a file with more names or of another owner, a
// directory that takes no new file and a FIFO are written as before; a
// close that cannot put the new file in place says so.
#include "platform/printer_port.h"
#include "tmpdir.h"
#include "../file_limit.h"
#include "../unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    while (struct dirent* e = d ? readdir(d) : nullptr) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    if (d) closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

ino_t inode_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Opens name as a report's output file (a name typed for one, or with
// how 0 the file of a port's override), writes text and closes it.
::testing::AssertionResult write_report(const std::string& name, const std::string& text,
                                        unsigned how = plat::PORT_NOFOLLOW) {
    plat::OutPort port;
    plat::PortError err;
    if (!plat::port_open(port, name, how, err))
        return ::testing::AssertionFailure() << "open " << name << ": errno " << err.sys_errno;
    if (plat::port_write(port, text.data(), text.size(), err) != text.size())
        return ::testing::AssertionFailure() << "write " << name << ": errno " << err.sys_errno;
    if (!plat::port_close(port, err))
        return ::testing::AssertionFailure() << "close " << name << ": errno " << err.sys_errno;
    return ::testing::AssertionSuccess();
}

class OutputReplace : public test::TmpDir {};

TEST_F(OutputReplace, TheOldFileStaysWholeUntilTheCloseAndTheNewOneTakesItsModeAndName) {
    write("File", "the last complete report", 0640);
    const ino_t old_inode = inode_of("File");
    const int reader = ::open("File", O_RDONLY);
    ASSERT_GE(reader, 0);

    plat::OutPort port;
    plat::PortError err;
    ASSERT_TRUE(plat::port_open(port, "File", plat::PORT_NOFOLLOW, err));
    EXPECT_EQ(port.kind, plat::PortKind::File);
    const std::string half = "half of a new report";
    ASSERT_EQ(plat::port_write(port, half.data(), half.size(), err), half.size());
    // While it is written the name still holds the old report, and the
    // directory shows nothing else (the new file has no name yet).
    EXPECT_EQ(read("File"), "the last complete report");
    EXPECT_EQ(names_in("."), std::vector<std::string>{"File"});
    ASSERT_TRUE(plat::port_write(port, "!", 1, err) == 1);
    ASSERT_TRUE(plat::port_close(port, err));

    EXPECT_EQ(read("File"), half + "!");
    EXPECT_EQ(mode_of("File"), 0640u);
    EXPECT_NE(inode_of("File"), old_inode) << "a new file, not the old one rewritten";
    EXPECT_EQ(names_in("."), std::vector<std::string>{"File"});
    // A reader that had the old file open keeps reading it whole.
    char buf[64] = {};
    EXPECT_EQ(::pread(reader, buf, sizeof buf, 0), ssize_t(24));
    EXPECT_EQ(std::string(buf), "the last complete report");
    ::close(reader);
}

TEST_F(OutputReplace, ANewFileHasNoNameUntilTheCloseAndTheModeOfANewFile) {
    const mode_t saved = ::umask(027);
    plat::OutPort port;
    plat::PortError err;
    const bool opened = plat::port_open(port, "New report", plat::PORT_NOFOLLOW, err);
    ::umask(saved);
    ASSERT_TRUE(opened);
    ASSERT_EQ(plat::port_write(port, "text", 4, err), 4u);
    EXPECT_TRUE(names_in(".").empty());
    ASSERT_TRUE(plat::port_close(port, err));
    EXPECT_EQ(read("New report"), "text");
    EXPECT_EQ(mode_of("New report"), 0640u);
}

TEST_F(OutputReplace, ALinkOrAFileWithAnotherNameIsWrittenInPlace) {
    write("target", "old target");
    ASSERT_EQ(::symlink("target", "link"), 0);
    write("first", "old linked");
    ASSERT_EQ(::link("first", "second"), 0);
    // A port's override names its file as the user set it: a link is
    // followed, and stays a link.
    ASSERT_TRUE(write_report("link", "through the link", 0));
    EXPECT_EQ(read("target"), "through the link");
    struct stat st;
    ASSERT_EQ(::lstat("link", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Both names keep standing for one file, which holds the new text.
    const ino_t inode = inode_of("first");
    ASSERT_TRUE(write_report("first", "new"));
    EXPECT_EQ(inode_of("first"), inode);
    EXPECT_EQ(read("second"), "new");
    EXPECT_EQ(read("first"), "new");
    EXPECT_EQ(names_in("."), (std::vector<std::string>{"first", "link", "second", "target"}));
}

TEST_F(OutputReplace, AFileOfAnotherOwnerIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner here";
    write("theirs", "their old report", 0666);
    ASSERT_EQ(::chown("theirs", 65534, 65534), 0);
    const ino_t inode = inode_of("theirs");
    ASSERT_TRUE(write_report("theirs", "new"));
    EXPECT_EQ(inode_of("theirs"), inode);
    struct stat st;
    ASSERT_EQ(::stat("theirs", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "the file keeps its owner";
    EXPECT_EQ(read("theirs"), "new");
}

TEST_F(OutputReplace, TheNewFileKeepsTheGroupOfTheOldOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file a group it is not in here";
    write("File", "old", 0660);
    ASSERT_EQ(::chown("File", 0, 65534), 0);
    const ino_t inode = inode_of("File");
    ASSERT_TRUE(write_report("File", "new"));
    struct stat st;
    ASSERT_EQ(::stat("File", &st), 0);
    EXPECT_NE(st.st_ino, inode);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(OutputReplace, InADirectoryWithoutTheRightToWriteTheFileIsWrittenInPlace) {
    as_unprivileged([] {
        ASSERT_EQ(::mkdir("ro", 0755), 0);
        write("ro/out", "a much longer old report");
        ASSERT_EQ(::chmod("ro", 0555), 0);
        const ino_t inode = inode_of("ro/out");
        EXPECT_TRUE(write_report("ro/out", "short"));
        EXPECT_EQ(inode_of("ro/out"), inode);
        EXPECT_EQ(read("ro/out"), "short") << "truncated as before";
        ::chmod("ro", 0755);
    });
}

TEST_F(OutputReplace, AFifoIsWrittenAsAPipeAndStaysAFifo) {
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    plat::OutPort port;
    plat::PortError err;
    ASSERT_TRUE(plat::port_open(port, "fifo", plat::PORT_NOFOLLOW, err));
    EXPECT_EQ(port.kind, plat::PortKind::Pipe);
    ASSERT_EQ(plat::port_write(port, "page", 4, err), 4u);
    ASSERT_TRUE(plat::port_close(port, err));
    char buf[8] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf), "page");
    ::close(reader);
    struct stat st;
    ASSERT_EQ(::lstat("fifo", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(names_in("."), std::vector<std::string>{"fifo"});
}

// What stands in the way of the new file at the close: the name taken by a
// directory, or (without the right to write the directory any more) no way
// to give the new file a name.
TEST_F(OutputReplace, ACloseThatCannotPutTheNewFileInPlaceFailsAndLeavesNothingBehind) {
    {
        write("File", "old");
        plat::OutPort port;
        plat::PortError err;
        ASSERT_TRUE(plat::port_open(port, "File", plat::PORT_NOFOLLOW, err));
        ASSERT_EQ(plat::port_write(port, "new", 3, err), 3u);
        ASSERT_EQ(::unlink("File"), 0);
        ASSERT_EQ(::mkdir("File", 0755), 0);
        EXPECT_FALSE(plat::port_close(port, err));
        EXPECT_TRUE(err.unplaced);
        EXPECT_EQ(err.sys_errno, EISDIR);
        EXPECT_EQ(port.fd, -1);
        EXPECT_EQ(names_in("."), std::vector<std::string>{"File"});
        ASSERT_EQ(::rmdir("File"), 0);
    }
    as_unprivileged([] {
        ASSERT_EQ(::mkdir("sub", 0755), 0);
        write("sub/File", "the old report");
        plat::OutPort port;
        plat::PortError err;
        ASSERT_TRUE(plat::port_open(port, "sub/File", plat::PORT_NOFOLLOW, err));
        ASSERT_EQ(plat::port_write(port, "new", 3, err), 3u);
        ASSERT_EQ(::chmod("sub", 0555), 0);
        EXPECT_FALSE(plat::port_close(port, err));
        EXPECT_TRUE(err.unplaced);
        EXPECT_EQ(err.sys_errno, EACCES);
        ::chmod("sub", 0755);
        EXPECT_EQ(read("sub/File"), "the old report");
        EXPECT_EQ(names_in("sub"), std::vector<std::string>{"File"});
    });
}

TEST_F(OutputReplace, AReportCutByAFailedWriteIsStillPutInPlace) {
    write("File", "old");
    const int rc = with_file_limit(100, [] {
        plat::OutPort port;
        plat::PortError err;
        if (!plat::port_open(port, "File", plat::PORT_NOFOLLOW, err)) return 4;
        const std::string data(300, 'x');
        if (plat::port_write(port, data.data(), data.size(), err) != 100 || err.sys_errno != EFBIG) return 5;
        return plat::port_close(port, err) ? 0 : 6;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read("File"), std::string(100, 'x'));
}

}  // namespace
