// The registry of work files: fixed slots (a signal handler may not
// allocate), each with the absolute path and a descriptor holding the
// file's work-file lock; removal at exit and on the signals that end the
// program; and the sweep of files that dead processes left.
#include "platform/workfiles.h"

#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSlots = 32;
// The lock byte of a work file: far past its data, held for writing.
constexpr off_t kLockByte = 0x7FFFFFF0;
// A file changed this close to our start may belong to a process that has
// created it and not yet locked it.
constexpr long kSettleSeconds = 2;
constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT};

struct Slot {
    volatile sig_atomic_t used = 0;
    int fd = -1;
    char path[PATH_MAX] = {};
};

struct Registry {
    Slot slots[kSlots];
    bool atexit_done = false;
    struct sigaction previous[3] = {};
    bool handlers = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

int lock_fd(int fd, short type, int cmd) {
    struct flock l;
    std::memset(&l, 0, sizeof l);
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kLockByte;
    l.l_len = 1;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, cmd == F_SETLK ? F_OFD_SETLK : F_OFD_GETLK, &l) == 0) return cmd == F_GETLK ? l.l_type : 0;
    if (errno != EINVAL) return -1;
#endif
    if (::fcntl(fd, cmd, &l) != 0) return -1;
    return cmd == F_GETLK ? l.l_type : 0;
}

void on_signal(int sig) {
    work_files_remove_now();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void install_handlers() {
    Registry& r = registry();
    if (!r.atexit_done) {
        std::atexit(work_files_remove_now);
        r.atexit_done = true;
    }
    if (r.handlers) return;
    r.handlers = true;
    for (int i = 0; i < 3; ++i) {
        struct sigaction now;
        if (::sigaction(kSignals[i], nullptr, &now) != 0) continue;
        // A handler of the terminal layer is there already: it removes
        // the work files itself before the signal ends the program.
        if (now.sa_handler != SIG_DFL || (now.sa_flags & SA_SIGINFO)) continue;
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_signal;
        ::sigaction(kSignals[i], &sa, nullptr);
    }
}

std::string absolute(const std::string& path) {
    const std::string p = resolve(path);
    if (!p.empty() && p[0] == '/') return p;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return p;
    return std::string(cwd) + "/" + p;
}

// When process pid (0: this one) started, from the system's boot time and
// its start in clock ticks; 0 when that cannot be read.
time_t start_of(long pid) {
    long boot = 0;
    if (FILE* f = std::fopen("/proc/stat", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "btime %ld", &boot) == 1) break;
        std::fclose(f);
    }
    unsigned long long ticks = 0;
    const std::string stat = pid == 0 ? std::string("/proc/self/stat") : "/proc/" + std::to_string(pid) + "/stat";
    if (FILE* f = std::fopen(stat.c_str(), "r")) {
        char buf[1024];
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        buf[n] = 0;
        std::fclose(f);
        // Field 22, counted after the command name's closing parenthesis.
        if (const char* p = std::strrchr(buf, ')')) {
            int field = 2;
            for (++p; *p && field < 22; ++p)
                if (*p == ' ') ++field;
            ticks = std::strtoull(p, nullptr, 10);
        }
    }
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (boot <= 0 || hz <= 0 || ticks == 0) return time_t(0);
    return time_t(boot + long(ticks / static_cast<unsigned long long>(hz)));
}

time_t process_start() {
    static const time_t start = start_of(0);
    return start;
}

}  // namespace

bool work_file_add(const std::string& path) {
    Registry& r = registry();
    const std::string full = absolute(path);
    if (full.size() >= PATH_MAX) return false;
    for (Slot& s : r.slots)
        if (s.used && full == s.path) return true;
    for (Slot& s : r.slots) {
        if (s.used) continue;
        const int fd = ::open(full.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return false;
        lock_fd(fd, F_WRLCK, F_SETLK);
        s.fd = fd;
        std::memcpy(s.path, full.c_str(), full.size() + 1);
        s.used = 1;
        install_handlers();
        return true;
    }
    return false;
}

void work_file_drop(const std::string& path) {
    const std::string full = absolute(path);
    for (Slot& s : registry().slots) {
        if (!s.used || full != s.path) continue;
        s.used = 0;
        if (s.fd >= 0) ::close(s.fd);
        s.fd = -1;
    }
}

void work_files_remove_now() {
    for (Slot& s : registry().slots) {
        if (!s.used) continue;
        ::unlink(s.path);
        s.used = 0;
    }
}

bool process_left(long pid, long mtime) {
    if (pid <= 0) return false;
    if (pid == long(::getpid())) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno == ESRCH;
    // Alive: the owner only when it started before the file was last
    // changed (a second of slack for the clocks' rounding).
    const time_t started = start_of(pid);
    return started != 0 && started > mtime + 1;
}

void work_files_reset() {
    for (Slot& s : registry().slots) {
        if (s.used && s.fd >= 0) ::close(s.fd);
        s.used = 0;
        s.fd = -1;
    }
}

void remove_stale_work_files(const std::string& dir, const std::string& pattern) {
    const std::string where = dir.empty() ? std::string(".") : dir;
    DIR* d = ::opendir(where.c_str());
    if (!d) return;
    const time_t started = process_start();
    while (struct dirent* e = ::readdir(d)) {
        if (::fnmatch(pattern.c_str(), e->d_name, 0) != 0) continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (started == 0 || st.st_mtime + kSettleSeconds > started) continue;
        const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        const int held = lock_fd(fd, F_WRLCK, F_GETLK);
        ::close(fd);
        if (held == F_UNLCK) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace plat
