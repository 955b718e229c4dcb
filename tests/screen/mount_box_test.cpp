// The box telling that a shared directory's locks stay on this machine:
// shown with the mount and its option for such a mount (and waiting for
// its key), not at all for a mount whose locks work; installed, it takes
// the place of the line on standard error for tables opened later.
#include "form_fixture.h"

#include "platform/mounts.h"
#include "screen/mount_box.h"

#include <cstdlib>

namespace {

struct MountBoxTest : FormsTest {
    void SetUp() override {
        FormsTest::SetUp();
        ::unsetenv("KORAL_SINGLE_MACHINE");
        plat::mount_reset();
    }
    void TearDown() override {
        mount_box_install(false);
        plat::mount_reset();
        FormsTest::TearDown();
    }
    static void seam(const char* options) {
        plat::MountState& s = plat::mount_state();
        s.seam = true;
        s.fs_magic = 0x6969;
        s.mountinfo = std::string("22 1 254:0 / / rw - ext4 /dev/vda rw\n40 22 0:50 / /srv/share rw - nfs4 srv:/export ") +
                      options + "\n";
    }
    static std::string screen() {
        std::string all;
        for (int r = 0; r < 25; ++r) all += text(r, 0, 80) + "\n";
        return all;
    }
};

TEST_F(MountBoxTest, ShowsTheMountAndTheOption) {
    seam("rw,local_lock=posix");
    key(Enter);
    mount_box("/srv/share/data");
    EXPECT_TRUE(script_done()) << "the box waits for its key";
    const std::string shown = screen();
    EXPECT_NE(shown.find("Locks stay on this machine:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/srv/share (nfs4 srv:/export)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("is mounted with local_lock=posix"), std::string::npos) << shown;
    EXPECT_NE(shown.find("will not see this one's locks"), std::string::npos) << shown;
}

TEST_F(MountBoxTest, NothingForWorkingLocks) {
    seam("rw,vers=4.2,local_lock=none");
    key(Enter);
    mount_box("/srv/share");
    EXPECT_FALSE(script_done()) << "no box, no key read";
    EXPECT_EQ(screen().find("Locks stay"), std::string::npos);
}

TEST_F(MountBoxTest, InstalledItTellsOfLaterTablesOnce) {
    seam("rw,nolock");
    mount_box_install(true);
    key(Enter);
    ::testing::internal::CaptureStderr();
    plat::mount_note_table("/srv/share/A.DBF");
    plat::mount_note_table("/srv/share/B.DBF");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(script_done());
    EXPECT_NE(screen().find("is mounted with nolock"), std::string::npos);
}

}  // namespace
