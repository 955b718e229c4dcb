// The header lock of one change (the byte that guards a table's count and
// the end of its file, or a memo file's next free block), let go when the
// scope that took it ends, on every way out.
#pragma once

#include "kit/kit_state.h"

namespace kit {

struct HeaderLock {
    int fd = -1;   // the descriptor the lock was taken on, -1 = none held
    HeaderLock() = default;
    // Takes over a lock just taken on fd.
    void adopt(int locked_fd) { fd = locked_fd; }
    ~HeaderLock() {
        if (fd >= 0) lock_release(fd, kLockBase, 1);
    }
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;
};

}  // namespace kit
