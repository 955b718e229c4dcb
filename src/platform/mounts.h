// Which file system holds a directory, and whether the byte-range locks
// taken there reach other machines: the statfs type and the mount options
// of /proc/self/mountinfo (the longest mount point holding the directory).
// An NFS mount with nolock or local_lock=posix|all, a CIFS mount with nobrl
// and FUSE file systems that keep no locks of their own (sshfs) leave locks
// on this machine; two machines on such a share would each believe they
// hold the same record. The user is told once per mount.
//
// Testing aid: KORAL_TEST_MOUNTINFO names a file read in place of
// /proc/self/mountinfo and KORAL_TEST_FSTYPE gives the type statfs is taken
// to answer for every directory (a name such as nfs, cifs, fuse, 9p, ext4,
// or a number such as 0x6969). Both are read once per process.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace plat {

enum MountKind { MOUNT_LOCAL, MOUNT_NFS, MOUNT_SMB, MOUNT_FUSE, MOUNT_9P, MOUNT_NETWORK };

struct MountVerdict {
    MountKind kind = MOUNT_LOCAL;
    std::string point;    // mount point holding the directory ("" when none matched)
    std::string type;     // file system type as mountinfo names it (nfs4, cifs, fuse.sshfs)
    std::string source;   // what is mounted (server:/export, //server/share)
    // What keeps locks on this machine: the mount option ("nolock",
    // "local_lock=posix", "local_lock=all", "nobrl", "version=9p2000.u") or
    // the file system ("sshfs"); "" when locks reach the other machines.
    std::string option;
    bool network() const { return kind != MOUNT_LOCAL; }
    bool locks_here() const { return !option.empty(); }
};

// The verdict for the directory real_dir (an absolute path without links)
// from a mountinfo text and the statfs type number (0 when unknown: the
// type mountinfo gives decides then).
MountVerdict mount_classify(const std::string& mountinfo, uint32_t fs_magic, const std::string& real_dir);

// The verdict for a directory, worked out once per directory.
MountVerdict mount_verdict(const std::string& dir);

// The lines telling the user that locks stay on this machine ("" for a
// mount whose locks reach other machines, and when KORAL_SINGLE_MACHINE=1
// says that only this machine uses the share). warning_line joins them
// into one line for standard error.
std::vector<std::string> mount_warning(const MountVerdict& v);
std::string mount_warning_line(const MountVerdict& v);

// Called for every table opened: the first table of a mount whose locks
// stay here hands the warning to the sink; tables on a network mount have
// their writes synced before their locks are released (sync_release.h).
void mount_note_table(const std::string& path);
// Marks the mount as told, so that mount_note_table says nothing more of it
// (a program that has shown the warning its own way).
void mount_told(const MountVerdict& v);

// Where mount_note_table's warnings go: nullptr writes the line to
// standard error.
using MountSink = void (*)(const MountVerdict& v);
void mount_set_sink(MountSink sink);

struct MountState {
    std::map<std::string, MountVerdict> verdicts;   // by directory as resolved
    std::set<std::string> told;                     // mount points warned of
    MountSink sink = nullptr;
    bool env_read = false;   // the testing aid of the environment looked for
    // The testing aid's mountinfo text and type, or set by tests; used
    // when `seam` is set.
    bool seam = false;
    std::string mountinfo;
    uint32_t fs_magic = 0;
};
MountState& mount_state();
void mount_reset();

}  // namespace plat
