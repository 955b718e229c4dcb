// Files written beside their final name: nameless until published, one
// winner among creators, a replacement in one step with the old mode, and
// hidden temporaries of dead processes removed.
#include "platform/newfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tmpdir.h"

namespace {

// Checks how a new file comes to its final name: it is opened without one, filled through its
// descriptor and then published, with or without leave to replace. The tests look at the directory
// listing as well as the contents, since a leftover temporary would show only there. Child
// processes supply a writer that dies early and a process number that is no longer in use.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened gives an empty list.
    while (struct dirent* e = d ? readdir(d) : nullptr) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    if (d) closedir(d);
    // readdir promises no order, so sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string read_all(const std::string& path) {
    std::string out;
    int fd = ::open(path.c_str(), O_RDONLY);
    char buf[256];
    // A file that cannot be opened reads as empty text, because the loop tests fd before reading.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    if (fd >= 0) ::close(fd);
    return out;
}

// Writes at offset 0 whatever the file position is. The function returns void because ASSERT_EQ
// leaves it with a plain return.
void put(int fd, const std::string& text) { ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size())); }

class NewFile : public test::TmpDir {};

}  // namespace

TEST_F(NewFile, HasNoNameUntilPublishedAndNoneWhenDiscarded) {
    const std::string path = dir + "T.DBF";
    {
        plat::NewFile f;
        ASSERT_EQ(plat::new_file_open(f, path), 0);
        put(f.fd, "half");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{}) << "nothing visible while written";
    }   // not published: gone
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
    // A process that dies while writing leaves nothing either.
    const pid_t pid = fork();
    if (pid == 0) {
        plat::NewFile f;
        if (plat::new_file_open(f, path) != 0) _exit(1);
        put(f.fd, "half");
        _exit(0);   // no destructor runs
    }
    int status = 0;
    // The child must have ended before the directory is listed, or the check would say nothing
    // about what a dead writer leaves.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
}

TEST_F(NewFile, WithoutReplaceTheFirstNameStandsAndWithReplaceItIsReplacedWithItsMode) {
    const std::string path = dir + "T.DBF";
    // All three are opened for the same path; opening claims nothing, and only publishing decides
    // who gets the name.
    plat::NewFile a, b, c;
    ASSERT_EQ(plat::new_file_open(a, path), 0);
    ASSERT_EQ(plat::new_file_open(b, path), 0);
    put(a.fd, "first");
    put(b.fd, "second");
    ASSERT_EQ(plat::new_file_publish(a, path, false), 0);
    EXPECT_EQ(plat::new_file_publish(b, path, false), -1);
    // errno is checked before any other file call can change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_all(path), "first");
    // A mode unlike the usual defaults shows that the replacement takes it over from the old file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(plat::new_file_open(c, path), 0);
    put(c.fd, "third");
    ASSERT_EQ(plat::new_file_publish(c, path, true), 0);
    EXPECT_EQ(read_all(path), "third");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Neither the loser b nor the replacement by c leaves a second name, even while the objects
    // still exist.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"T.DBF"});
}

TEST_F(NewFile, HiddenTemporariesOfDeadProcessesAreRemoved) {
    const std::string path = dir + "T.DBF";
    // A process that is gone: a child that has been waited for.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Until it is waited for, an ended child still holds its process number and would look alive.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // The name carries the target, the process number and a counter: process 4321 would give
    // .T.DBF.4321.1.tmp.
    const std::string stale = ".T.DBF." + std::to_string(dead) + ".1.tmp";
    const std::string live = ".T.DBF." + std::to_string(getpid()) + ".1.tmp";
    // The third file also belongs to the dead process but to another target, so cleaning up for
    // T.DBF must leave it alone.
    for (const std::string& n : {stale, live, std::string(".OTHER.DBF.") + std::to_string(dead) + ".1.tmp"}) {
        int fd = ::open((dir + n).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    plat::remove_stale_temps(path);
    // Listed in sorted order, as names_in returns it: .O comes before .T.
    const std::vector<std::string> want = {std::string(".OTHER.DBF.") + std::to_string(dead) + ".1.tmp", live};
    EXPECT_EQ(names_in(dir), want);
}
