// Whole transfers at a file offset with pread and pwrite.
#include "platform/fileio.h"

#include "platform/sync_release.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
// Moves whole byte ranges by repeating pread or pwrite until nothing is left. A failed transfer
// leaves its device in this one variable, which the next failure overwrites and a success does not
// reset.
dev_t failed_device = 0;
}

void note_io_failure(int fd) {
    // fstat may change errno, which the caller still needs to explain the failed transfer.
    const int e = errno;
    struct stat st;
    failed_device = ::fstat(fd, &st) == 0 ? st.st_dev : 0;
    errno = e;
}

dev_t last_failed_device() { return failed_device; }

bool read_full(int fd, void* dst, std::size_t n, off_t off) {
    char* p = static_cast<char*>(dst);
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, off);
        if (r < 0 && errno == EINTR) continue;
        // 0 is the end of the file, where pread sets no errno.
        if (r <= 0) {
            note_io_failure(fd);
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
        off += r;
    }
    return true;
}

bool write_full(int fd, const void* src, std::size_t n, off_t off) {
    const char* p = static_cast<const char*>(src);
    sync_note_write(fd);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, off);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A pwrite of 0 bytes sets no errno, so one is supplied for the caller's message.
            if (w == 0) errno = ENOSPC;
            note_io_failure(fd);
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        off += w;
    }
    return true;
}

}  // namespace plat
