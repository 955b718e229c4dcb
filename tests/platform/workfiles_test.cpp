// The work-file registry: files removed when a signal ends the program,
// left by SIGKILL, and swept at a later start only when no live process
// holds them and they are older than that start.
#include "platform/newfile.h"
#include "platform/workfiles.h"

#include "tmpdir.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

void touch(const std::string& p) {
    int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

// Sets the file's times an hour back, as a file of an earlier run has them.
void age(const std::string& p) {
    struct timeval tv[2];
    tv[0].tv_sec = tv[1].tv_sec = std::time(nullptr) - 3600;
    tv[0].tv_usec = tv[1].tv_usec = 0;
    ASSERT_EQ(::utimes(p.c_str(), tv), 0);
}

// A child that registers the file, says so through the pipe and waits to
// be ended by sig; its exit status.
int child_ended_by(const std::string& path, int sig) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        touch(path);
        if (!plat::work_file_add(path)) ::_exit(3);
        (void)!::write(p[1], "r", 1);
        for (;;) ::pause();
    }
    ::close(p[1]);
    char c = 0;
    EXPECT_EQ(::read(p[0], &c, 1), 1);
    ::close(p[0]);
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

class WorkFiles : public test::TmpDir {
    void TearDown() override {
        plat::work_files_reset();
        test::TmpDir::TearDown();
    }
};

}  // namespace

TEST_F(WorkFiles, TheSignalsThatEndTheProgramRemoveThemAndKeepTheirMeaning) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string f = dir + "W" + std::to_string(sig) + ".tdx";
        const int status = child_ended_by(f, sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_FALSE(exists(f));
    }
}

TEST_F(WorkFiles, AKilledProcessesFileIsSweptOnlyOnceItIsOlderThanTheStart) {
    const std::string f = dir + "1A2B.tdx";
    const int status = child_ended_by(f, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(exists(f));
    // Changed after this process started: it may be a live process's,
    // created and not yet locked.
    plat::remove_stale_work_files(dir, "[0-9A-F][0-9A-F][0-9A-F][0-9A-F].tdx");
    EXPECT_TRUE(exists(f));
    age(f);
    plat::remove_stale_work_files(dir, "[0-9A-F][0-9A-F][0-9A-F][0-9A-F].tdx");
    EXPECT_FALSE(exists(f));
}

TEST_F(WorkFiles, ALiveProcessesFileStaysAndSoDoFilesOfOtherNames) {
    const std::string mine = dir + "C0DE.tdx", other = dir + "notes.txt";
    touch(mine);
    touch(other);
    // Held by another open file description, as another process would.
    ASSERT_TRUE(plat::work_file_add(mine));
    age(mine);
    age(other);
    plat::remove_stale_work_files(dir, "[0-9A-F][0-9A-F][0-9A-F][0-9A-F].tdx");
    EXPECT_TRUE(exists(mine));
    EXPECT_TRUE(exists(other));
    plat::work_file_drop(mine);
    plat::remove_stale_work_files(dir, "[0-9A-F][0-9A-F][0-9A-F][0-9A-F].tdx");
    EXPECT_FALSE(exists(mine));
    EXPECT_TRUE(exists(other));
}

TEST_F(WorkFiles, HiddenCopiesOfEveryNameGoWhenTheirProcessIsGone) {
    // A process number that no process has (beyond pid_max), our own, and
    // our own with a file older than our start (a number used again).
    const std::string dead = dir + ".ORDERS.DBF.99999999.1.tmp";
    const std::string live = dir + ".DBFDATA.DBF." + std::to_string(::getppid()) + ".2.tmp";
    const std::string odd = dir + ".X.notanumber.1.tmp";
    for (const std::string& f : {dead, live, odd}) touch(f);
    plat::remove_stale_temps_in(dir);
    EXPECT_FALSE(exists(dead));
    EXPECT_TRUE(exists(live));
    EXPECT_TRUE(exists(odd));
    // Our parent started before this test: a file older than its start
    // cannot be its own.
    struct timeval tv[2] = {{0, 0}, {0, 0}};
    tv[0].tv_sec = tv[1].tv_sec = 1000000;   // 1970
    ASSERT_EQ(::utimes(live.c_str(), tv), 0);
    plat::remove_stale_temps_in(dir);
    EXPECT_FALSE(exists(live));
}
