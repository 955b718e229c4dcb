// Byte-range locks with fcntl: OFD locks first, classic locks after the
// kernel has refused them once.
#include "platform/locks.h"

#include "platform/fileio.h"
#include "platform/sync_release.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>

namespace plat {

LockState& lock_state() {
    static LockState s;
    return s;
}

void lock_reset() { lock_state() = LockState{}; }

namespace {

short flock_type(RangeLock type) {
    return type == RANGE_READ ? F_RDLCK : type == RANGE_WRITE ? F_WRLCK : F_UNLCK;
}

// fcntl with the OFD command, or the classic one once OFD locks are known
// to be missing; an EINVAL from the OFD command switches for good.
int lock_call(int fd, int ofd_cmd, int classic_cmd, struct flock& fl) {
    LockState& s = lock_state();
    for (;;) {
        fl.l_pid = 0;
        const int cmd = s.classic ? classic_cmd : ofd_cmd;
        if (::fcntl(fd, cmd, &fl) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EINVAL && !s.classic) {
            s.classic = true;   // no OFD locks on this kernel
            continue;
        }
        return -1;
    }
}

struct flock range(RangeLock type, int64_t start, int64_t length) {
    struct flock fl {};
    fl.l_type = flock_type(type);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    return fl;
}

}  // namespace

void lock_pause_us(long us) {
    struct timespec ts {};
    ts.tv_sec = us / 1000000;
    ts.tv_nsec = (us % 1000000) * 1000;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int range_lock(int fd, RangeLock type, int64_t start, int64_t length) {
    // What was written under the lock reaches the server before others may
    // take it (only on network mounts; see sync_release.h).
    if (type != RANGE_WRITE) sync_before_release();
    struct flock fl = range(type, start, length);
    const int r = lock_call(fd, F_OFD_SETLK, F_SETLK, fl);
    if (r != 0 && errno != EAGAIN && errno != EACCES) note_io_failure(fd);   // not merely busy
    return r;
}

int range_lock_held(int fd, RangeLock type, int64_t start, int64_t length) {
    struct flock fl = range(type == RANGE_READ ? RANGE_READ : RANGE_WRITE, start, length);
    if (lock_call(fd, F_OFD_GETLK, F_GETLK, fl) != 0) return -1;
    return fl.l_type == F_UNLCK ? 0 : 1;
}

}  // namespace plat
