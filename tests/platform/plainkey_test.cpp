// The plain-text key wait, run in a child process with stdin from a pipe,
// from /dev/null and from a pseudo-terminal; it must always return.
#include "platform/plainkey.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Waits up to five seconds for the child; a child that hangs is killed and
// reported as -2. Otherwise returns its exit code.
int reap(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        int status;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -2;
}

// The key read by a child whose stdin is fd, as its exit code (0 for the end).
int key_from(int fd) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, STDIN_FILENO);
        int c = plat::wait_plain_key();
        _exit(c < 0 ? 0 : c);
    }
    return reap(pid);
}

TEST(PlainKey, PipeGivesOneCharacter) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ASSERT_EQ(::write(p[1], "xy", 2), 2);
    ::close(p[1]);
    EXPECT_EQ(key_from(p[0]), 'x');
    ::close(p[0]);
}

TEST(PlainKey, EmptyPipeAndDevNullReturnAtTheEnd) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[1]);
    EXPECT_EQ(key_from(p[0]), 0);
    ::close(p[0]);
    int null = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    EXPECT_EQ(key_from(null), 0);
    ::close(null);
}

TEST(PlainKey, TerminalIsReadRawAndRestored) {
    int master, slave;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(master);
        ::dup2(slave, STDIN_FILENO);
        int c = plat::wait_plain_key();
        struct termios t;
        ::tcgetattr(STDIN_FILENO, &t);
        bool restored = (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
        _exit(restored ? c : 1);
    }
    ::close(slave);
    // Wait until the child has put the terminal into raw mode, then send one
    // key without a line end: only a raw read sees it.
    for (int i = 0; i < 500; ++i) {
        struct termios t;
        if (::tcgetattr(master, &t) == 0 && !(t.c_lflag & ICANON)) break;
        ::usleep(10000);
    }
    ASSERT_EQ(::write(master, "\x1b[A", 3), 3);     // an arrow key: Esc and its tail
    EXPECT_EQ(reap(pid), 27);
    ::close(master);
}

}  // namespace

// A signal that ends the program while the wait has the terminal in raw
// mode leaves the terminal as it found it.
TEST(PlainKey, EndingSignalDuringTheWaitRestoresTheTerminal) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        int master, slave;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(master);
            ::dup2(slave, STDIN_FILENO);
            plat::wait_plain_key();
            _exit(0);
        }
        bool raw = false;
        for (int i = 0; i < 500 && !raw; ++i) {
            struct termios t;
            raw = ::tcgetattr(slave, &t) == 0 && !(t.c_lflag & ICANON);
            if (!raw) ::usleep(10000);
        }
        ASSERT_TRUE(raw);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        struct termios t;
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        EXPECT_TRUE(t.c_lflag & ICANON);
        EXPECT_TRUE(t.c_lflag & ECHO);
        ::close(slave);
        ::close(master);
    }
}
