// The verdict on a directory's mount (do its locks reach other machines?)
// from mountinfo lines and statfs types; the warning text and when it is
// given; the sync of written files before a lock goes.
#include "platform/mounts.h"
#include "platform/fileio.h"
#include "platform/locks.h"
#include "platform/sync_release.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tmpdir.h"

namespace {

constexpr uint32_t kNfs = 0x6969, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kFuse = 0x65735546,
                   k9p = 0x01021997, kExt4 = 0xEF53, kTmpfs = 0x01021994, kCeph = 0x00C36400;

const char* const kRoot = "22 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";

struct Case {
    const char* what;
    const char* line;   // the mount of /srv/share (after the root's line)
    uint32_t magic;     // statfs's answer; 0 = unknown
    plat::MountKind kind;
    const char* option;   // what keeps locks here; "" = they reach other machines
};

const Case kCases[] = {
    {"NFSv4, locks through the server", "40 22 0:50 / /srv/share rw,relatime - nfs4 srv:/export rw,vers=4.2,rsize=1048576,hard,proto=tcp,local_lock=none,addr=10.0.0.1", kNfs, plat::MOUNT_NFS, ""},
    {"NFSv3 with its lock daemon", "40 22 0:50 / /srv/share rw - nfs srv:/export rw,vers=3,proto=tcp,mountproto=udp,local_lock=none", kNfs, plat::MOUNT_NFS, ""},
    {"NFSv3 nolock", "40 22 0:50 / /srv/share rw - nfs srv:/export rw,vers=3,nolock,proto=tcp,local_lock=all", kNfs, plat::MOUNT_NFS, "nolock"},
    {"NFS local_lock=posix", "40 22 0:50 / /srv/share rw - nfs4 srv:/export rw,vers=4.1,local_lock=posix", kNfs, plat::MOUNT_NFS, "local_lock=posix"},
    {"NFS local_lock=all", "40 22 0:50 / /srv/share rw - nfs4 srv:/export rw,vers=4.1,local_lock=all", kNfs, plat::MOUNT_NFS, "local_lock=all"},
    {"NFS local_lock=flock: fcntl locks still go out", "40 22 0:50 / /srv/share rw - nfs4 srv:/export rw,local_lock=flock", kNfs, plat::MOUNT_NFS, ""},
    {"NFS, type from mountinfo alone", "40 22 0:50 / /srv/share rw - nfs srv:/export rw,nolock", 0, plat::MOUNT_NFS, "nolock"},
    {"SMB3 with byte-range locks", "40 22 0:51 / /srv/share rw - cifs //srv/share rw,vers=3.1.1,cache=strict,username=u,uid=0", kSmb2, plat::MOUNT_SMB, ""},
    {"CIFS nobrl", "40 22 0:51 / /srv/share rw - cifs //srv/share rw,vers=3.0,nobrl,uid=0", kCifs, plat::MOUNT_SMB, "nobrl"},
    {"smb3 type name nobrl", "40 22 0:51 / /srv/share rw - smb3 //srv/share rw,nobrl", 0, plat::MOUNT_SMB, "nobrl"},
    {"sshfs", "40 22 0:44 / /srv/share rw,nosuid,nodev,relatime - fuse.sshfs user@host:/data rw,user_id=0,group_id=0", kFuse, plat::MOUNT_FUSE, "sshfs"},
    {"rclone", "40 22 0:44 / /srv/share rw - fuse.rclone remote:bucket rw,user_id=0", kFuse, plat::MOUNT_FUSE, "rclone"},
    {"GlusterFS passes locks on", "40 22 0:44 / /srv/share rw - fuse.glusterfs srv:/vol rw,user_id=0", kFuse, plat::MOUNT_FUSE, ""},
    {"bindfs of a local directory", "40 22 0:45 / /srv/share rw - fuse /home/data rw,user_id=0,default_permissions", kFuse, plat::MOUNT_LOCAL, ""},
    {"fuse.bindfs", "40 22 0:45 / /srv/share rw - fuse.bindfs /home/data rw,user_id=0", kFuse, plat::MOUNT_LOCAL, ""},
    {"ntfs-3g disk", "40 22 8:17 / /srv/share rw - fuseblk /dev/sdb1 rw,user_id=0", kFuse, plat::MOUNT_LOCAL, ""},
    {"unknown FUSE of a remote source", "40 22 0:44 / /srv/share rw - fuse.netfs host:/x rw", kFuse, plat::MOUNT_FUSE, "netfs"},
    {"9p2000.L", "40 22 0:60 / /srv/share rw - 9p hostshare rw,trans=virtio,version=9p2000.L", k9p, plat::MOUNT_9P, ""},
    {"9p2000.u", "40 22 0:60 / /srv/share rw - 9p hostshare rw,trans=virtio,version=9p2000.u", k9p, plat::MOUNT_9P, "version=9p2000.u"},
    {"ceph", "40 22 0:61 / /srv/share rw - ceph 10.0.0.1:/ rw,name=admin", kCeph, plat::MOUNT_NETWORK, ""},
    {"ext4", "40 22 8:2 / /srv/share rw - ext4 /dev/sda2 rw", kExt4, plat::MOUNT_LOCAL, ""},
    {"tmpfs", "40 22 0:30 / /srv/share rw - tmpfs tmpfs rw,size=100k", kTmpfs, plat::MOUNT_LOCAL, ""},
    // statfs says what the directory's file system is: a local answer wins
    // over a stale or mistaken mountinfo line.
    {"statfs local, mountinfo nfs", "40 22 0:50 / /srv/share rw - nfs srv:/export rw,nolock", kExt4, plat::MOUNT_LOCAL, ""},
};

TEST(MountClassify, TableOfMounts) {
    for (const Case& c : kCases) {
        const std::string info = std::string(kRoot) + c.line + "\n";
        for (const char* dir : {"/srv/share", "/srv/share/sub/deeper"}) {
            const plat::MountVerdict v = plat::mount_classify(info, c.magic, dir);
            EXPECT_EQ(v.kind, c.kind) << c.what << " at " << dir;
            EXPECT_EQ(v.option, c.option) << c.what << " at " << dir;
            EXPECT_EQ(v.point, "/srv/share") << c.what;
        }
    }
}

TEST(MountClassify, LongestMountPointHoldsTheDirectory) {
    const std::string info = std::string(kRoot) +
                             "40 22 0:50 / /srv rw - nfs4 srv:/export rw,local_lock=none\n"
                             "41 40 0:51 / /srv/share rw - nfs srv:/old rw,nolock\n"
                             "42 22 0:52 / /srv/shared rw - nfs4 srv:/x rw,local_lock=all\n";
    // /srv/shared is not under /srv/share: the name must end at a "/".
    EXPECT_EQ(plat::mount_classify(info, kNfs, "/srv/share/a").option, "nolock");
    EXPECT_EQ(plat::mount_classify(info, kNfs, "/srv/shared").option, "local_lock=all");
    EXPECT_EQ(plat::mount_classify(info, kNfs, "/srv/other").option, "");
    EXPECT_EQ(plat::mount_classify(info, kNfs, "/srv/other").point, "/srv");
    EXPECT_EQ(plat::mount_classify(info, kExt4, "/home").point, "/");
    // Two mounts at one point: the later one is on top.
    const std::string over = std::string(kRoot) + "40 22 0:50 / /mnt rw - nfs4 a:/ rw,local_lock=none\n" +
                             "41 22 0:51 / /mnt rw - nfs b:/ rw,nolock\n";
    EXPECT_EQ(plat::mount_classify(over, kNfs, "/mnt").source, "b:/");
    EXPECT_EQ(plat::mount_classify(over, kNfs, "/mnt").option, "nolock");
}

TEST(MountClassify, EscapesOptionalFieldsAndBadLines) {
    const std::string info = std::string(kRoot) + "garbage\n\n" + "40 22 0:50 / /srv/my\\040share rw shared:7 master:2 - nfs srv:/a\\040b rw,nolock\n" +
                             "41 22 0:50 / /cut rw - nfs\n";
    const plat::MountVerdict v = plat::mount_classify(info, kNfs, "/srv/my share/x");
    EXPECT_EQ(v.point, "/srv/my share");
    EXPECT_EQ(v.source, "srv:/a b");
    EXPECT_EQ(v.option, "nolock");
    // A line cut short is skipped: /cut falls to the root's line.
    EXPECT_EQ(plat::mount_classify(info, kExt4, "/cut").point, "/");
}

TEST(MountWarning, NamesTheMountAndTheOption) {
    ::unsetenv("KORAL_SINGLE_MACHINE");
    const std::string info = std::string(kRoot) + "40 22 0:50 / /srv/share rw - nfs srv:/export rw,nolock\n";
    const std::string line = plat::mount_warning_line(plat::mount_classify(info, kNfs, "/srv/share"));
    EXPECT_NE(line.find("/srv/share (nfs srv:/export)"), std::string::npos) << line;
    EXPECT_NE(line.find("mounted with nolock"), std::string::npos) << line;
    EXPECT_NE(line.find("other machines will not see this one's locks"), std::string::npos) << line;
    const std::string fuse = std::string(kRoot) + "40 22 0:44 / /srv/share rw - fuse.sshfs h:/d rw\n";
    EXPECT_NE(plat::mount_warning_line(plat::mount_classify(fuse, kFuse, "/srv/share")).find("no locks of its own (sshfs)"),
              std::string::npos);
    // Nothing for mounts whose locks work, nor when the user says that only
    // this machine uses the share.
    const std::string ok = std::string(kRoot) + "40 22 0:50 / /srv/share rw - nfs4 srv:/export rw\n";
    EXPECT_TRUE(plat::mount_warning(plat::mount_classify(ok, kNfs, "/srv/share")).empty());
    ::setenv("KORAL_SINGLE_MACHINE", "1", 1);
    EXPECT_TRUE(plat::mount_warning(plat::mount_classify(info, kNfs, "/srv/share")).empty());
    ::unsetenv("KORAL_SINGLE_MACHINE");
}

// The module's seam: this test directory taken to be an NFS nolock mount.
class MountNote : public test::TmpDir {
protected:
    static std::vector<std::string> told;
    static void sink(const plat::MountVerdict& v) { told.push_back(plat::mount_warning_line(v)); }
    void SetUp() override {
        test::TmpDir::SetUp();
        ::unsetenv("KORAL_SINGLE_MACHINE");
        plat::mount_reset();
        plat::sync_reset();
        told.clear();
        char real[PATH_MAX];
        ASSERT_NE(::realpath(dir.c_str(), real), nullptr);
        here = real;
    }
    void TearDown() override {
        plat::mount_reset();
        plat::sync_reset();
        test::TmpDir::TearDown();
    }
    void seam(const std::string& options) {
        plat::MountState& s = plat::mount_state();
        s.seam = true;
        s.fs_magic = kNfs;
        s.mountinfo = std::string(kRoot) + "40 22 0:50 / " + here + " rw - nfs srv:/export " + options + "\n";
        s.sink = sink;
    }
    std::string here;
};
std::vector<std::string> MountNote::told;

TEST_F(MountNote, ToldOncePerMount) {
    seam("rw,nolock");
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    plat::mount_note_table("A.DBF");
    plat::mount_note_table(dir + "B.DBF");
    plat::mount_note_table("sub/C.DBF");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(here + " (nfs srv:/export)"), std::string::npos) << told[0];
}

TEST_F(MountNote, SilentForWorkingLocksAndForOneMachine) {
    seam("rw,vers=4.2");
    plat::mount_note_table("A.DBF");
    EXPECT_TRUE(told.empty());
    plat::mount_reset();
    seam("rw,nolock");
    ::setenv("KORAL_SINGLE_MACHINE", "1", 1);
    plat::mount_note_table("A.DBF");
    ::unsetenv("KORAL_SINGLE_MACHINE");
    EXPECT_TRUE(told.empty());
}

// A file on a network mount, written under a lock, is synced before the
// lock goes; reads and locks alone sync nothing; local files are not synced.
TEST_F(MountNote, WritesSyncedBeforeTheirLockGoes) {
    seam("rw,vers=4.2");
    int fd = ::open("T.DBF", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(plat::on_network_mount(fd));
    plat::mount_note_table("T.DBF");   // the mount is a network one
    EXPECT_TRUE(plat::on_network_mount(fd));
    ASSERT_EQ(plat::range_lock(fd, plat::RANGE_WRITE, 1000000000, 1), 0);
    ASSERT_TRUE(plat::write_full(fd, "abc", 3, 0));
    EXPECT_EQ(plat::sync_state().syncs, 0);
    ASSERT_EQ(plat::range_lock(fd, plat::RANGE_UNLOCK, 1000000000, 1), 0);
    EXPECT_EQ(plat::sync_state().syncs, 1);
    // Nothing written since: the next lock and release sync nothing.
    ASSERT_EQ(plat::range_lock(fd, plat::RANGE_WRITE, 1000000000, 1), 0);
    ASSERT_EQ(plat::range_lock(fd, plat::RANGE_UNLOCK, 1000000000, 1), 0);
    EXPECT_EQ(plat::sync_state().syncs, 1);
    // A write before the close is synced by the close.
    ASSERT_TRUE(plat::write_full(fd, "d", 1, 3));
    plat::sync_close(fd);
    EXPECT_EQ(plat::sync_state().syncs, 2);

    // Off the network mount nothing is synced.
    plat::sync_reset();
    fd = ::open("L.DBF", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(plat::write_full(fd, "abc", 3, 0));
    ASSERT_EQ(plat::range_lock(fd, plat::RANGE_UNLOCK, 1000000000, 1), 0);
    EXPECT_EQ(plat::sync_state().syncs, 0);
    EXPECT_TRUE(plat::sync_state().written.empty());
    plat::sync_close(fd);
}

}  // namespace
