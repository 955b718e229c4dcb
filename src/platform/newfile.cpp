// Files written beside their final name: unnamed temporaries (O_TMPFILE)
// linked into place when complete, hidden named ones where the file system
// has no unnamed files, and the removal of hidden ones left by processes
// that died.
#include "platform/newfile.h"

#include "platform/files.h"
#include "platform/workfiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::atomic<unsigned> g_serial{0};

std::string dir_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string file_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string prefix_of(const std::string& path) {
    std::string d = dir_of(path);
    return (d == "." && path.find('/') == std::string::npos ? std::string() : d + "/") + "." + file_of(path) + ".";
}

// A hidden name beside path for this process.
std::string hidden_name(const std::string& path) {
    return prefix_of(path) + std::to_string(getpid()) + "." + std::to_string(++g_serial) + ".tmp";
}

void sync_dir(const std::string& path) {
    int d = ::open(dir_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        fsync(d);
        ::close(d);
    }
}

// Links the unnamed file f to name (which must not exist).
int link_unnamed(int fd, const std::string& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) return -1;
    // Without /proc, linking by descriptor needs a privilege.
    return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
}

}  // namespace

NewFile::~NewFile() { new_file_discard(*this); }

void new_file_discard(NewFile& f) {
    if (!f.temp.empty()) {
        work_file_drop(f.temp);
        ::unlink(f.temp.c_str());
    }
    f.temp.clear();
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
}

int new_file_open(NewFile& f, const std::string& path) {
    new_file_discard(f);
    // The replaced file's permission bits, or a new file's.
    const mode_t mode = replacement_mode(path);
    f.fd = ::open(dir_of(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f.fd >= 0) {
        fchmod(f.fd, mode);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    remove_stale_temps(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = hidden_name(path);
        f.fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (f.fd >= 0) {
            f.temp = name;
            work_file_add(name);
            fchmod(f.fd, mode);
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

namespace {

// Discards f, keeping the errno of what failed: -1.
int failed(NewFile& f) {
    const int e = errno;
    new_file_discard(f);
    errno = e;
    return -1;
}

// Gives the unnamed file f a hidden name of its own beside path.
int link_hidden(NewFile& f, const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = hidden_name(path);
        if (link_unnamed(f.fd, name) == 0) {
            f.temp = name;
            work_file_add(name);
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Gives f the name path (over a file of that name with replace); the disk
// is not waited for.
int give_name(NewFile& f, const std::string& path, bool replace) {
    if (f.fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (f.temp.empty()) {
        if (!replace) return link_unnamed(f.fd, path) == 0 ? 0 : failed(f);
        // A name of its own first, then in one step over the old file.
        if (link_hidden(f, path) != 0) return failed(f);
    }
    if (replace) {
        if (::rename(f.temp.c_str(), path.c_str()) != 0) return failed(f);
    } else {
        if (::link(f.temp.c_str(), path.c_str()) != 0) return failed(f);
        ::unlink(f.temp.c_str());
    }
    work_file_drop(f.temp);
    f.temp.clear();
    return 0;
}

}  // namespace

int new_file_publish(NewFile& f, const std::string& path, bool replace) {
    if (f.fd >= 0 && fsync(f.fd) != 0) return failed(f);
    if (give_name(f, path, replace) != 0) return -1;
    sync_dir(path);
    return 0;
}

int new_file_put(NewFile& f, const std::string& path) {
    if (f.fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (f.temp.empty()) {
        // Nothing of that name: the unnamed file takes it in one step.
        if (link_unnamed(f.fd, path) == 0) return 0;
        if (errno != EEXIST || link_hidden(f, path) != 0) return failed(f);
    }
    // The new file and the old change names in one step, and the old one
    // is then removed. A rename over the old file would have the file
    // system write the new one out at once (ext4 does, so that such a
    // rename survives a power failure), which costs more than writing it.
    if (renameat2(AT_FDCWD, f.temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        if (::unlink(f.temp.c_str()) != 0) {
            // What took the name meanwhile cannot be removed (a directory):
            // it gets its name back.
            const int e = errno;
            renameat2(AT_FDCWD, f.temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
            errno = e;
            return failed(f);
        }
    } else if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return failed(f);
    } else if (::rename(f.temp.c_str(), path.c_str()) != 0) {
        // No exchange (the name is free, or the file system has none).
        return failed(f);
    }
    work_file_drop(f.temp);
    f.temp.clear();
    return 0;
}

namespace {

// The hidden temporary files of dir whose name begins with lead (".NAME."),
// or of every name for lead "".
void remove_stale_temps_of(const std::string& dir, const std::string& lead) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (struct dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= lead.size() + 4 || name.compare(0, lead.size(), lead) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0 || name[0] != '.')
            continue;
        // ".NAME.PID.N.tmp": the process that wrote it. Without a name
        // given, NAME is what comes before the last three parts.
        std::string rest = name.substr(lead.size());
        if (lead.empty()) {
            const size_t n = name.rfind('.', name.size() - 5);
            const size_t p = n == std::string::npos || n == 0 ? std::string::npos : name.rfind('.', n - 1);
            if (p == std::string::npos || p == 0) continue;
            rest = name.substr(p + 1);
        }
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || !end || *end != '.') continue;
        struct stat st;
        if (::fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!process_left(pid, long(st.st_mtime))) continue;
        ::unlinkat(dirfd(d), name.c_str(), 0);
    }
    closedir(d);
}

}  // namespace

void remove_stale_temps(const std::string& path) { remove_stale_temps_of(dir_of(path), "." + file_of(path) + "."); }

void remove_stale_temps_in(const std::string& dir) { remove_stale_temps_of(dir, ""); }

}  // namespace plat
