// The file system of a directory and whether its locks reach other
// machines: mountinfo parsed, the mount holding the directory found, its
// type and options judged; the warning once per mount.
#include "platform/mounts.h"

#include "platform/files.h"
#include "platform/sync_release.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace plat {

MountState& mount_state() {
    static MountState s;
    return s;
}

void mount_reset() { mount_state() = MountState{}; }

namespace {

// statfs type numbers (linux/magic.h and the file systems' own headers).
constexpr uint32_t kNfs = 0x6969;
constexpr uint32_t kSmb = 0x517B;
constexpr uint32_t kCifs = 0xFF534D42;
constexpr uint32_t kSmb2 = 0xFE534D42;
constexpr uint32_t kFuse = 0x65735546;
constexpr uint32_t k9p = 0x01021997;
constexpr uint32_t kCeph = 0x00C36400;
constexpr uint32_t kAfs = 0x5346414F;
constexpr uint32_t kKafs = 0x6B414653;

// A mountinfo field with its octal escapes (\040 for a blank) undone.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) && std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct MountLine {
    std::string point, type, source, options;   // options: the mount's and the super block's
};

// One line: id parent major:minor root point options [optional...] - type source super-options.
bool parse_line(const std::string& line, MountLine& out) {
    std::istringstream in(line);
    std::vector<std::string> f;
    std::string w;
    while (in >> w) f.push_back(w);
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) return false;   // no type and source after the "-"
    out.point = unescape(f[4]);
    out.options = f[5];
    out.type = f[dash + 1];
    out.source = unescape(f[dash + 2]);
    if (dash + 3 < f.size()) out.options += "," + f[dash + 3];
    return !out.type.empty();
}

bool holds(const std::string& point, const std::string& dir) {
    if (point == "/") return !dir.empty() && dir[0] == '/';
    return dir.compare(0, point.size(), point) == 0 && (dir.size() == point.size() || dir[point.size()] == '/');
}

std::vector<std::string> split_options(const std::string& options) {
    std::vector<std::string> out;
    std::string one;
    std::istringstream in(options);
    while (std::getline(in, one, ',')) out.push_back(one);
    return out;
}

bool has(const std::vector<std::string>& options, const std::string& o) {
    for (const std::string& x : options)
        if (x == o) return true;
    return false;
}

MountKind kind_of_magic(uint32_t magic) {
    switch (magic) {
    case kNfs: return MOUNT_NFS;
    case kSmb: case kCifs: case kSmb2: return MOUNT_SMB;
    case kFuse: return MOUNT_FUSE;
    case k9p: return MOUNT_9P;
    case kCeph: case kAfs: case kKafs: return MOUNT_NETWORK;
    default: return MOUNT_LOCAL;
    }
}

MountKind kind_of_type(const std::string& type) {
    if (type == "nfs" || type == "nfs4") return MOUNT_NFS;
    if (type == "cifs" || type == "smb3" || type == "smbfs" || type == "smb") return MOUNT_SMB;
    if (type == "fuse" || type.compare(0, 5, "fuse.") == 0) return MOUNT_FUSE;
    if (type == "9p") return MOUNT_9P;
    if (type == "ceph" || type == "afs") return MOUNT_NETWORK;
    return MOUNT_LOCAL;
}

// A FUSE source naming another machine: "host:path", "user@host:path", a URL.
bool remote_source(const std::string& s) {
    if (s.find("://") != std::string::npos || s.compare(0, 2, "//") == 0) return true;
    const size_t colon = s.find(':');
    return colon != std::string::npos && colon > 0 && s[0] != '/' && s.find('/') > colon;
}

// FUSE file systems by their subtype: those that pass locks to their
// servers, and those that only ever hold local files.
bool fuse_forwards_locks(const std::string& sub) {
    static const char* const names[] = {"glusterfs", "ceph-fuse", "ceph", "mfs", "lizardfs", "juicefs"};
    for (const char* n : names)
        if (sub == n) return true;
    return false;
}
bool fuse_local(const std::string& sub) {
    static const char* const names[] = {"bindfs", "lxcfs", "squashfuse", "fuse-overlayfs", "encfs",
                                        "gocryptfs", "portal", "archivemount", "ntfs-3g", "ntfs"};
    for (const char* n : names)
        if (sub == n) return true;
    return false;
}
bool fuse_without_locks(const std::string& sub) {
    static const char* const names[] = {"sshfs", "rclone", "s3fs", "gcsfuse", "curlftpfs", "davfs",
                                        "smbnetfs", "gvfsd-fuse", "goofys"};
    for (const char* n : names)
        if (sub == n) return true;
    return false;
}

}  // namespace

MountVerdict mount_classify(const std::string& mountinfo, uint32_t fs_magic, const std::string& real_dir) {
    MountVerdict v;
    MountLine best, line;
    bool found = false;
    std::istringstream in(mountinfo);
    std::string text;
    while (std::getline(in, text)) {
        if (!parse_line(text, line) || !holds(line.point, real_dir)) continue;
        // The longest mount point holds the directory; of two at one point
        // the later one is on top.
        if (!found || line.point.size() >= best.point.size()) {
            best = line;
            found = true;
        }
    }
    if (found) {
        v.point = best.point;
        v.type = best.type;
        v.source = best.source;
    }
    v.kind = fs_magic != 0 ? kind_of_magic(fs_magic) : kind_of_type(best.type);
    const std::vector<std::string> o = split_options(best.options);
    switch (v.kind) {
    case MOUNT_NFS:
        if (has(o, "nolock")) v.option = "nolock";
        else if (has(o, "local_lock=posix")) v.option = "local_lock=posix";
        else if (has(o, "local_lock=all")) v.option = "local_lock=all";
        break;
    case MOUNT_SMB:
        if (has(o, "nobrl")) v.option = "nobrl";
        break;
    case MOUNT_FUSE: {
        const std::string sub = best.type.compare(0, 5, "fuse.") == 0 ? best.type.substr(5) : "";
        if (best.type == "fuseblk" || fuse_local(sub) || (!fuse_without_locks(sub) && !remote_source(best.source)))
            v.kind = MOUNT_LOCAL;   // local files (a disk, a directory of this machine)
        else if (!fuse_forwards_locks(sub))
            v.option = sub.empty() ? "fuse" : sub;
        break;
    }
    case MOUNT_9P:
        // 9p2000.L (the default) sends locks to the server; the older
        // dialects keep them here.
        for (const std::string& x : o)
            if (x.compare(0, 8, "version=") == 0 && x != "version=9p2000.L") v.option = x;
        break;
    case MOUNT_NETWORK:
        if (best.type == "afs" || fs_magic == kAfs || fs_magic == kKafs) v.option = "afs";
        break;
    case MOUNT_LOCAL:
        break;
    }
    return v;
}

namespace {

uint32_t magic_named(const std::string& s) {
    if (s.compare(0, 2, "0x") == 0 || s.compare(0, 2, "0X") == 0)
        return static_cast<uint32_t>(std::strtoul(s.c_str() + 2, nullptr, 16));
    if (s == "nfs" || s == "nfs4") return kNfs;
    if (s == "cifs" || s == "smb3") return kCifs;
    if (s == "smb2") return kSmb2;
    if (s.compare(0, 4, "fuse") == 0) return kFuse;
    if (s == "9p") return k9p;
    if (s == "ceph") return kCeph;
    if (s == "afs") return kAfs;
    return 0xEF53;   // ext4 and any other local name
}

// The testing aid of the environment, read once.
void load_seam(MountState& s) {
    if (s.env_read || s.seam) return;
    s.env_read = true;
    const std::string file = env("KORAL_TEST_MOUNTINFO");
    const std::string type = env("KORAL_TEST_FSTYPE");
    if (file.empty() && type.empty()) return;
    s.seam = true;
    if (!file.empty()) {
        std::ifstream in(file);
        std::ostringstream all;
        all << in.rdbuf();
        s.mountinfo = all.str();
    }
    s.fs_magic = type.empty() ? 0 : magic_named(type);
}

std::string read_mountinfo() {
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string real_dir(const std::string& dir) {
    char buf[PATH_MAX];
    return ::realpath(dir.empty() ? "." : dir.c_str(), buf) ? std::string(buf) : dir;
}

// Control characters of a mount point or source are not written to the
// terminal as they are.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    return out;
}

// A mount as the set of those warned of holds it.
std::string told_key(const MountVerdict& v) { return v.point + "\n" + v.type; }

}  // namespace

MountVerdict mount_verdict(const std::string& dir) {
    MountState& s = mount_state();
    load_seam(s);
    const std::string real = real_dir(dir);
    auto at = s.verdicts.find(real);
    if (at != s.verdicts.end()) return at->second;
    // The testing aid's type (0: the one mountinfo names), else statfs's.
    uint32_t magic = s.fs_magic;
    if (!s.seam) {
        struct statfs fs;
        magic = ::statfs(real.c_str(), &fs) == 0 ? static_cast<uint32_t>(fs.f_type) : 0;
    }
    const std::string info = s.seam && !s.mountinfo.empty() ? s.mountinfo : read_mountinfo();
    MountVerdict v = mount_classify(info, magic, real);
    s.verdicts[real] = v;
    return v;
}

std::vector<std::string> mount_warning(const MountVerdict& v) {
    if (!v.locks_here() || env("KORAL_SINGLE_MACHINE") == "1") return {};
    const std::string where = printable(v.point.empty() ? "this directory" : v.point);
    std::string what = printable(v.type);
    if (!v.source.empty()) what += " " + printable(v.source);
    std::string how;
    if (v.kind == MOUNT_FUSE || v.option == "afs")
        how = "keeps no locks of its own (" + printable(v.option) + ")";
    else
        how = "is mounted with " + printable(v.option);
    return {"Locks stay on this machine:", where + " (" + what + ")", how + ", so other machines",
            "will not see this one's locks. Let one machine at a time",
            "use the files there; KORAL_SINGLE_MACHINE=1 hides this note."};
}

std::string mount_warning_line(const MountVerdict& v) {
    std::string line;
    for (const std::string& l : mount_warning(v)) line += (line.empty() ? "" : " ") + l;
    return line;
}

void mount_told(const MountVerdict& v) { mount_state().told.insert(told_key(v)); }

void mount_set_sink(MountSink sink) { mount_state().sink = sink; }

void mount_note_table(const std::string& path) {
    std::string dir = split_path(path).dir;
    if (dir.empty()) dir = ".";
    const MountVerdict v = mount_verdict(dir);
    if (v.network()) {
        struct stat st;
        if (::stat(dir.c_str(), &st) == 0) sync_watch_device(st.st_dev);
    }
    MountState& s = mount_state();
    if (mount_warning(v).empty() || !s.told.insert(told_key(v)).second) return;
    if (s.sink) {
        s.sink(v);
    } else {
        std::fprintf(stderr, "%s\n", mount_warning_line(v).c_str());
        std::fflush(stderr);
    }
}

}  // namespace plat
