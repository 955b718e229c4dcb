// Output files that take a whole report: a new file beside the old one,
// put over it when the output closes, or the old file itself truncated
// where a new one would not be the same file to its users.
#include "platform/port_file.h"

#include "platform/newfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace plat {

namespace {

// Whether the file open as fd (st), found at path, may be replaced by a new
// file of the same name without anyone who uses it by another way seeing a
// difference: a regular file of one link, ours, that path names directly
// (not through a symbolic link), whose access is all in its permission bits.
bool may_replace(int fd, const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid()) return false;
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino)
        return false;
    return fgetxattr(fd, "system.posix_acl_access", nullptr, 0) < 0;
}

// Starts the new file for path in the port, with the permission bits and
// group of the file it replaces (old), or a new file's. False when the
// directory takes no new file or the group cannot be given.
bool start_new(OutPort& port, const std::string& path, const struct stat* old) {
    NewFile f;
    if (new_file_open(f, path) != 0) return false;
    if (old) {
        struct stat made;
        if (fstat(f.fd, &made) != 0) return false;
        if (made.st_gid != old->st_gid) {
            // A group we are not in cannot be given: the file is then
            // written in place, keeping its group. A change of group
            // clears the set-id bits, which are put back.
            if (fchown(f.fd, uid_t(-1), old->st_gid) != 0) return false;
            if (fchmod(f.fd, old->st_mode & 07777) != 0) return false;
        }
    }
    port.fd = f.fd;
    port.temp = f.temp;
    port.replaces = path;
    f.fd = -1;
    f.temp.clear();
    return true;
}

}  // namespace

int port_file_open(OutPort& port, const std::string& path, int flags) {
    // The file that is there, as it is: no name is created or followed that
    // the flags do not allow.
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno != ENOENT) return -1;
        // Nothing of that name, not even a dangling link: a new file, named
        // only when complete.
        struct stat named;
        if (lstat(path.c_str(), &named) != 0 && errno == ENOENT && start_new(port, path, nullptr)) return port.fd;
        return ::open(path.c_str(), flags | O_CREAT | O_TRUNC, 0666);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (may_replace(fd, path, st) && start_new(port, path, &st)) {
        ::close(fd);
        return port.fd;
    }
    if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int port_file_commit(OutPort& port) {
    NewFile f;
    f.fd = port.fd;
    f.temp = port.temp;
    const std::string path = port.replaces;
    port.temp.clear();
    port.replaces.clear();
    const int r = new_file_put(f, path);
    // Put in place, the descriptor now stands for the file there and is
    // closed by the caller; on a failure the new file is gone.
    port.fd = f.fd;
    f.fd = -1;
    return r;
}

}  // namespace plat
