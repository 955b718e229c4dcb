// The kit's record, header and open locks: byte-range locks of the Linux
// layer (OFD locks, classic ones where the kernel has none), one attempt at a
// time; waiting is done by retrying with a growing pause, because OFD waits
// have no deadlock detection.
#include "kit/kit_state.h"

#include "platform/locks.h"
#include "platform/sync_release.h"

#include <cerrno>
#include <time.h>

namespace kit {

namespace {

plat::RangeLock range_type(LockKind kind) {
    return kind == LK_READ ? plat::RANGE_READ : kind == LK_WRITE ? plat::RANGE_WRITE : plat::RANGE_UNLOCK;
}

long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

int lock_try(int fd, LockKind kind, int64_t start, int64_t length) {
    if (plat::range_lock(fd, range_type(kind), start, length) == 0) return 0;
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
        plat::lock_pause_us(pause);
        if (pause < 50000) pause *= 2;
    }
}

int lock_release(int fd, int64_t start, int64_t length) {
    plat::range_lock(fd, plat::RANGE_UNLOCK, start, length);
    // The sync before a release on a network mount (this one's, or an
    // index lock's before it) failed: what was written may be lost.
    if (const int e = plat::sync_take_failure()) {
        errno = e;
        return fail(KIT_E_WRITE, "sync before a lock's release");
    }
    return 0;
}

int lock_held_elsewhere(int fd, LockKind kind, int64_t start, int64_t length) {
    return plat::range_lock_held(fd, kind == LK_READ ? plat::RANGE_READ : plat::RANGE_WRITE, start, length);
}

}  // namespace kit
