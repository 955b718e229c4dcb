// Temporary files in shared directories: created exclusively, never through
// a symbolic link, and under another name when the wanted one is taken.
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Another name for a taken one: the first four characters of its base,
// four random hexadecimal digits and the same extension (still an 8.3 name).
std::string other_name(const PathParts& p, std::mt19937& rng) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", unsigned(rng() & 0xFFFFu));
    return p.base.substr(0, 4) + hex + p.ext;
}

}  // namespace

int create_temp(const std::string& dir, const std::string& name, std::string& path) {
    std::string prefix = dos_path(dir);
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    if (!prefix.empty()) prefix = resolve(prefix);
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    const PathParts parts = split_path(name);
    std::mt19937 rng{std::random_device{}()};
    std::string file = parts.base + parts.ext;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::string candidate = prefix + file;
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST && errno != ELOOP) return -1;
        file = other_name(parts, rng);
    }
    errno = EEXIST;
    return -1;
}

unsigned replacement_mode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int create_replacement(const std::string& path, std::string& tmp) {
    const PathParts p = split_path(path);
    const int fd = create_temp(p.dir, "." + p.base + p.ext + ".tmp", tmp);
    if (fd < 0) return -1;
    if (::fchmod(fd, replacement_mode(path)) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace plat
