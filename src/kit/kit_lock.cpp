// Byte-range locks on Linux: open-file-description locks (they conflict
// between handles of one process and survive unrelated closes), falling back
// to classic process locks on kernels without them. Every attempt is
// non-blocking; waiting is done by retrying with a growing pause, because
// OFD waits have no deadlock detection.
#include "kit/kit_state.h"

#include <cerrno>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace kit {

namespace {

bool g_classic = false;   // set once the kernel refused OFD locks

int set_lock(int fd, short type, int64_t start, int64_t length) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    if (!g_classic) {
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
        if (errno != EINVAL) return -1;
        g_classic = true;   // no OFD locks here
        fl.l_pid = 0;
    }
    return fcntl(fd, F_SETLK, &fl);
}

void pause_us(long us) {
    struct timespec ts{us / 1000000, (us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
}

long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

int lock_try(int fd, LockKind kind, int64_t start, int64_t length) {
    short type = kind == LK_READ ? F_RDLCK : kind == LK_WRITE ? F_WRLCK : F_UNLCK;
    if (set_lock(fd, type, start, length) == 0) return 0;
    if (errno == EAGAIN || errno == EACCES) return 1;
    return -1;
}

int lock_wait(int fd, LockKind kind, int64_t start, int64_t length, long ms) {
    long deadline = now_ms() + (ms > 0 ? ms : 0);
    long pause = 500;   // microseconds, doubling up to 50 ms
    for (;;) {
        int r = lock_try(fd, kind, start, length);
        if (r != 1) return r;
        if (ms == 0 || (ms > 0 && now_ms() >= deadline)) return 1;
        pause_us(pause);
        if (pause < 50000) pause *= 2;
    }
}

void lock_release(int fd, int64_t start, int64_t length) {
    set_lock(fd, F_UNLCK, start, length);
}

int lock_held_elsewhere(int fd, LockKind kind, int64_t start, int64_t length) {
    struct flock fl{};
    fl.l_type = kind == LK_READ ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    int cmd = g_classic ? F_GETLK : F_OFD_GETLK;
    if (fcntl(fd, cmd, &fl) != 0) {
        if (errno != EINVAL || g_classic) return -1;
        g_classic = true;
        fl.l_pid = 0;
        if (fcntl(fd, F_GETLK, &fl) != 0) return -1;
    }
    return fl.l_type == F_UNLCK ? 0 : 1;
}

}  // namespace kit
