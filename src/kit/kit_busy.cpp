// Whether a table is open elsewhere: the question a caller asks before work
// that needs a table to itself (renaming it to a backup, emptying or packing
// it), so that it can refuse before anything has changed.
#include "kit/kit_state.h"

#include <fcntl.h>
#include <unistd.h>

using namespace kit;

int kit::open_lock_held(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;   // no file: nobody has it open
    // Every open handle holds a read lock on the open byte; our probe's own
    // descriptor holds none, so any lock seen belongs to someone else (or to
    // another handle of this process).
    const int busy = lock_held_elsewhere(fd, LK_WRITE, kOpenLockByte, 1);
    ::close(fd);
    return busy < 0 ? -1 : busy;
}

int kit_in_use(const char* name) { return open_lock_held(table_path(name)); }

int kit_alone() {
    Table* t = current_table("alone");
    if (!t) return -1;
    if (t->exclusive) return 1;
    // The exclusive lock can only be had while no other handle holds its
    // shared one; taken, it is turned back into the shared lock at once.
    const int r = lock_try(t->fd, LK_WRITE, kOpenLockByte, 1);
    if (r != 0) return r == 1 ? 0 : -1;
    lock_try(t->fd, LK_READ, kOpenLockByte, 1);
    return 1;
}
