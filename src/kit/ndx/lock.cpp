// The index lock: one byte far past the data of the .NDX, write-locked while
// the tree changes and read-locked while it is searched. Open-file-
// description locks where the kernel has them (they survive unrelated
// closes and separate handles), classic process locks otherwise. Always
// non-blocking attempts with a growing pause between them, never a blocking
// wait: such waits have no deadlock detection.
#include "kit/ndx/tree.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>

namespace ndx {

Settings& settings() {
    static Settings s;
    return s;
}
void settings_reset() { settings() = Settings{}; }

namespace detail {

static int try_lock(int fd, int cmd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(settings().lock_offset);
    fl.l_len = 1;
    fl.l_pid = 0;
    return ::fcntl(fd, cmd, &fl);
}

static void pause_us(int us) {
    struct timespec ts {};
    ts.tv_sec = us / 1000000;
    ts.tv_nsec = static_cast<long>(us % 1000000) * 1000;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int take_lock(Lock& l, int fd, bool write) {
    release(l);
    const short type = write ? F_WRLCK : F_RDLCK;
    int wait = std::max(1, settings().wait_first_us);
    int attempts = std::max(1, settings().lock_attempts);
    for (int i = 0; i < attempts; ++i) {
        int cmd = settings().classic_locks ? F_SETLK : F_OFD_SETLK;
        if (try_lock(fd, cmd, type) == 0) {
            l.fd = fd;
            l.cmd = cmd;
            return 0;
        }
        if (errno == EINVAL && cmd == F_OFD_SETLK) {
            settings().classic_locks = true;   // an old kernel: no OFD locks
            --i;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EACCES) return NDX_E_IO;
        if (i + 1 < attempts) {
            pause_us(wait);
            wait = std::min(std::max(1, settings().wait_max_us), wait * 2);
        }
    }
    return NDX_E_LOCKED;
}

void release(Lock& l) {
    if (l.fd < 0) return;
    try_lock(l.fd, l.cmd, F_UNLCK);
    l.fd = -1;
}

Lock::~Lock() { release(*this); }

}  // namespace detail
}  // namespace ndx
