// Same-file checks and small operations on open files.
#include "platform/openfile.h"

#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool same_file(int fd, const std::string& name) {
    struct stat a, b;
    if (fd < 0 || ::fstat(fd, &a) != 0) return false;
    if (::stat(resolve(name).c_str(), &b) != 0) return false;
    // Inode numbers are unique only within one file system, so the device has to match as well.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A null stream gives -1, which same_file, truncate_fd and close_fd each check for before any
// system call.
int stream_fd(std::FILE* f) { return f ? ::fileno(f) : -1; }

int truncate_fd(int fd, int64_t length) {
    if (fd < 0 || length < 0) return -1;
    return ::ftruncate(fd, off_t(length)) == 0 ? 0 : -1;
}

}  // namespace plat

namespace plat {
int process_id() { return int(::getpid()); }
void close_fd(int fd) {
    if (fd >= 0) ::close(fd);
}
}  // namespace plat
