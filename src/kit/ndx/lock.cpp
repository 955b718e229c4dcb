// The index lock: one byte far past the data of the .NDX, write-locked while
// the tree changes and read-locked while it is searched, through the Linux
// layer's byte-range locks (OFD locks where the kernel has them). Always
// non-blocking attempts with a growing pause between them, never a blocking
// wait: such waits have no deadlock detection.
#include "kit/ndx/tree.h"

#include "platform/locks.h"

#include <algorithm>
#include <cerrno>

namespace ndx {


namespace detail {

static int try_lock(int fd, plat::RangeLock type) {
    return plat::range_lock(fd, type, settings().lock_offset, 1);
}

int take_lock(Lock& l, int fd, bool write) {
    release(l);
    const plat::RangeLock type = write ? plat::RANGE_WRITE : plat::RANGE_READ;
    int wait = std::max(1, settings().wait_first_us);
    int attempts = std::max(1, settings().lock_attempts);
    for (int i = 0; i < attempts; ++i) {
        if (try_lock(fd, type) == 0) {
            l.fd = fd;
            return 0;
        }
        if (errno != EAGAIN && errno != EACCES) return NDX_E_IO;
        if (i + 1 < attempts) {
            plat::lock_pause_us(wait);
            wait = std::min(std::max(1, settings().wait_max_us), wait * 2);
        }
    }
    return NDX_E_LOCKED;
}

void release(Lock& l) {
    if (l.fd < 0) return;
    try_lock(l.fd, plat::RANGE_UNLOCK);
    l.fd = -1;
}

Lock::~Lock() { release(*this); }

}  // namespace detail
}  // namespace ndx
