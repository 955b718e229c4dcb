// Files written to replace others (hidden, exclusive, with the replaced
// file's permission bits), whole transfers at an offset, and byte-range
// locks with and without open-file-description locks.
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "tmpdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Replace = test::TmpDir;

// A failed fstat gives 0, which matches no mode the cases expect. The mask 07777 keeps the
// permission, set-id and sticky bits and drops the file type, so a regular file's 0100640 comes
// back as 0640.
mode_t mode_of(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(Replace, KeepsTheModeOfTheFileItReplaces) {
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // An existing mode of 0 means no file is written first. With a umask of 022 the last case then
    // wants 0666 & ~022 = 0644.
    struct Case { const char* name; mode_t existing; mode_t want; } cases[] = {
        {"OLD.DBF", 0640, 0640},
        {"SHARED.DBF", 0664, 0664},
        {"RO.DBF", 0444, 0444},
        {"NEW.DBF", 0, mode_t(0666 & ~mask)},   // no file yet: a new file's mode
    };
    for (const Case& c : cases) {
        // The fixture's write ends with a chmod, so the umask cannot narrow 0664 before the
        // replacement copies it.
        if (c.existing) write(c.name, "old", c.existing);
        std::string tmp;
        const int fd = plat::create_replacement(dir + c.name, tmp);
        ASSERT_GE(fd, 0) << c.name;
        EXPECT_EQ(mode_of(fd), c.want) << c.name;
        // A search that may start only at position 0 is a prefix test.
        EXPECT_EQ(tmp.rfind(dir + ".", 0), 0u) << tmp;   // beside it, hidden
        ::close(fd);
        ::unlink(tmp.c_str());
        EXPECT_EQ(read(c.name), c.existing ? "old" : "<missing>");   // the file itself untouched
    }
}

TEST_F(Replace, NeverOpensATakenNameOrAPlantedLink) {
    write("victim", "keep");
    // The link sits on the first temporary name for T.DBF. Opening through it would put the
    // replacement's bytes into victim.
    ASSERT_EQ(::symlink((dir + "victim").c_str(), (dir + ".T.DBF.tmp").c_str()), 0);
    std::string a, b;
    const int fa = plat::create_replacement(dir + "T.DBF", a);
    const int fb = plat::create_replacement(dir + "T.DBF", b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, dir + ".T.DBF.tmp");
    EXPECT_NE(a, b);
    // This byte makes a followed link visible: victim would no longer read "keep".
    ASSERT_EQ(::write(fa, "x", 1), 1);
    ::close(fa);
    ::close(fb);
    EXPECT_EQ(read("victim"), "keep");
    std::string c;
    // The temporary file goes beside its target, so a missing directory fails the call.
    EXPECT_EQ(plat::create_replacement(dir + "nodir/T.DBF", c), -1);
}

TEST_F(Replace, WholeTransfersAtAnOffset) {
    write("f", "");
    const int fd = ::open("f", O_RDWR);
    ASSERT_GE(fd, 0);
    // Written at offset 512, these 100000 bytes make the file 100512 bytes long, with a gap before
    // them that was never written.
    const std::string data(100000, 'z');
    ASSERT_TRUE(plat::write_full(fd, data.data(), data.size(), 512));
    std::string back(data.size(), '\0');
    ASSERT_TRUE(plat::read_full(fd, back.data(), back.size(), 512));
    EXPECT_EQ(back, data);
    char gap[512];
    // Bytes skipped by the offset write read back as zeros.
    ASSERT_TRUE(plat::read_full(fd, gap, sizeof gap, 0));
    EXPECT_EQ(std::string(gap, sizeof gap), std::string(512, '\0'));
    char past[2];
    // The read starts at 512 + 100000 - 1 = 100511, the last byte. Two bytes are asked for and one
    // is there, so a short read has to count as failure.
    EXPECT_FALSE(plat::read_full(fd, past, 2, off_t(512 + data.size() - 1)));   // the file ends first
    ::close(fd);
    EXPECT_FALSE(plat::write_full(fd, "x", 1, 0));   // closed descriptor
    EXPECT_FALSE(plat::read_full(fd, past, 1, 0));
}

class RangeLocks : public test::TmpDir {
protected:
    void TearDown() override {
        // The tests change the shared lock state, so it is reset before the next test can see it.
        plat::lock_reset();
        test::TmpDir::TearDown();
    }
};

TEST_F(RangeLocks, TwoOpensOfOneFileConflictOnlyWithOfdLocks) {
    write("L", "data");
    // Open-file-description locks belong to each open, so two opens in one process can conflict.
    // Classic locks belong to the process, which never conflicts with itself.
    struct Case { bool classic; bool conflict; } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        plat::lock_state().classic = c.classic;
        const int a = ::open("L", O_RDWR), b = ::open("L", O_RDWR);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        ASSERT_EQ(plat::range_lock(a, plat::RANGE_WRITE, 1000, 1), 0);
        EXPECT_EQ(plat::range_lock_held(b, plat::RANGE_READ, 1000, 1), c.conflict ? 1 : 0) << c.classic;
        EXPECT_EQ(plat::range_lock_held(b, plat::RANGE_WRITE, 999, 1), 0);   // the byte before is free
        if (c.conflict) {
            // Cleared so that the check below sees an errno set by this call.
            errno = 0;
            EXPECT_EQ(plat::range_lock(b, plat::RANGE_READ, 1000, 1), -1);
            EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << errno;
            ASSERT_EQ(plat::range_lock(a, plat::RANGE_UNLOCK, 1000, 1), 0);
            EXPECT_EQ(plat::range_lock(b, plat::RANGE_READ, 1000, 1), 0);
            EXPECT_EQ(plat::range_lock(a, plat::RANGE_READ, 1000, 1), 0);   // readers share
            // Both descriptors now hold read locks. The probe from a meets b's lock, since a
            // descriptor's own lock does not count against it.
            EXPECT_EQ(plat::range_lock_held(a, plat::RANGE_WRITE, 1000, 1), 1);
        } else {
            EXPECT_EQ(plat::range_lock(b, plat::RANGE_WRITE, 1000, 1), 0);   // one process: no conflict
        }
        ::close(a);
        ::close(b);
    }
    // A bad descriptor gives -1 from both calls, so a failed probe stays distinct from 0 for free
    // and 1 for held.
    EXPECT_EQ(plat::range_lock(-1, plat::RANGE_WRITE, 0, 1), -1);
    EXPECT_EQ(plat::range_lock_held(-1, plat::RANGE_WRITE, 0, 1), -1);
}

}  // namespace
