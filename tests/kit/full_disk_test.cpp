// A disk that fills during a change: each change runs in a child process
// whose files may not grow past a limit (RLIMIT_FSIZE, so a write past it
// fails part way as on a full disk). The change fails with a write error,
// and the table and its index stay exactly as they were.
#include "kit_fixture.h"

#include "../file_limit.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

namespace {

using namespace kittest;

class FullDisk : public KitTest {
protected:
    // T.DBF: NAME C(20), n records "NAME<i>" with every other one deleted
    // when asked, and T1.NDX on NAME; everything closed.
    void make_t(int n, bool delete_odd) {
        std::vector<KitFieldDef> f = {def("NAME", 'C', 20)};
        ASSERT_GE(kit_create("T", 1, f.data(), 1), 0);
        ASSERT_GE(kit_index_create("T1", "NAME", 0, 1), 0);
        for (int i = 1; i <= n; ++i) {
            kit_blank();
            ASSERT_EQ(kit_replace_str(kit_field_ref("NAME"), ("NAME" + std::to_string(i)).c_str()), 0);
            ASSERT_EQ(kit_append(), 0);
            if (delete_odd && i % 2 == 1) {
                ASSERT_EQ(kit_delete(i), 0);
            }
        }
        kit_close_all();
    }
    // The index still finds every record of the table.
    static void expect_index_finds(int n) {
        ASSERT_GE(kit_use("T"), 0);
        ASSERT_GE(kit_index_open("T1"), 0);
        for (int i = 1; i <= n; i += 7) {
            EXPECT_EQ(kit_seek(("NAME" + std::to_string(i) + " ").c_str()), 0) << i;
            EXPECT_EQ(kit_recno(), i);
        }
        kit_close_all();
    }
};

}  // namespace

TEST_F(FullDisk, FailedAppendLeavesTheFileAsItWas) {
    make_t(40, false);
    const std::string table = read_file("T.DBF"), index = read_file("T1.NDX");
    // Room for a part of one more record only.
    const int rc = with_file_limit(static_cast<off_t>(table.size()) + 8, [] {
        if (kit_use("T") < 0 || kit_index_open("T1") < 0) return 10;
        kit_blank();
        kit_replace_str(kit_field_ref("NAME"), "NEW");
        if (kit_append() != -1) return 11;
        return kit_error() == KIT_E_WRITE ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_file("T.DBF"), table);
    EXPECT_EQ(read_file("T1.NDX"), index);
    expect_index_finds(40);
}

TEST_F(FullDisk, TheWriteErrorNamesTheFileSizeLimit) {
    make_t(60, true);
    const std::string table = read_file("T.DBF");
    // The packed table (30 records) does not fit.
    const int rc = with_file_limit(600, [] {
        static std::string said;
        kit_set_error_handler([](int, const char* text) { said += std::string(text) + "\n"; });
        if (kit_use("T") < 0 || kit_index_open("T1") < 0) return 10;
        if (kit_pack() != -1) return 11;
        return said.find("pack T.DBF: write error (file too large)") == std::string::npos ? 12 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_file("T.DBF"), table);
}

TEST_F(FullDisk, FailedPackLeavesTableAndIndexWhole) {
    make_t(60, true);
    const std::string table = read_file("T.DBF"), index = read_file("T1.NDX");
    // The packed table (30 records) does not fit.
    const int rc = with_file_limit(600, [] {
        if (kit_use("T") < 0 || kit_index_open("T1") < 0) return 10;
        if (kit_pack() != -1) return 11;
        return kit_error() == KIT_E_WRITE ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_file("T.DBF"), table);
    EXPECT_EQ(read_file("T1.NDX"), index);
    expect_index_finds(60);
    // Nothing left behind beside the table.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"T.DBF", "T1.NDX"}));
}

TEST_F(FullDisk, APackWhoseIndexDoesNotFitIsRepairedAtTheNextOpen) {
    make_t(60, true);
    // The packed table (696 bytes) fits, its rebuilt index (2048) does not:
    // the table is packed, the index left is the old one of 60 records.
    const int rc = with_file_limit(1000, [] {
        if (kit_use("T") < 0 || kit_index_open("T1") < 0) return 10;
        return kit_pack() == -1 ? 0 : 11;
    });
    EXPECT_EQ(rc, 0);
    ASSERT_GE(kit_use("T"), 0);
    EXPECT_EQ(kit_reccount(), 30);
    ASSERT_GE(kit_index_open("T1"), 0);
    EXPECT_FALSE(kit_take_notices().empty());
    for (int i = 2; i <= 60; i += 2) {
        EXPECT_EQ(kit_seek(("NAME" + std::to_string(i) + " ").c_str()), 0) << i;
        EXPECT_EQ(kit_recno(), i / 2) << i;
    }
    EXPECT_NE(kit_seek("NAME1 "), 0);
    kit_close_all();
}

TEST_F(FullDisk, FailedIndexRebuildKeepsTheOldIndex) {
    make_t(200, false);
    const std::string index = read_file("T1.NDX");
    ASSERT_GT(index.size(), 1024u);
    const int rc = with_file_limit(1024, [] {
        if (kit_use("T") < 0) return 10;
        if (kit_index_create("T1", "NAME", 0, 0) != -1) return 11;
        return kit_error() == KIT_E_WRITE ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_file("T1.NDX"), index);
    expect_index_finds(200);
}

TEST_F(FullDisk, BuildFailingAfterItsFirstLargeWriteKeepsTheOldIndex) {
    // 9,000 keys of 100 bytes (4 a node) make an index of 1.4 MB, written a
    // megabyte at a time: the first write fits under the limit, a later
    // one does not. The old index (of the first 10 records) stays.
    std::vector<KitFieldDef> f = {def("NAME", 'C', 100)};
    ASSERT_GE(kit_create("W", 1, f.data(), 1), 0);
    auto append_names = [](int from, int to) {
        for (int i = from; i <= to; ++i) {
            kit_blank();
            ASSERT_EQ(kit_replace_str(kit_field_ref("NAME"), ("NAME" + std::to_string(i)).c_str()), 0);
            ASSERT_EQ(kit_append(), 0);
        }
    };
    ASSERT_NO_FATAL_FAILURE(append_names(1, 10));
    ASSERT_GE(kit_index_create("W1", "NAME", 0, 1), 0);
    ASSERT_EQ(kit_close_all(), 0);
    ASSERT_GE(kit_use("W"), 0);
    ASSERT_EQ(kit_lock_table(0), 0);
    ASSERT_NO_FATAL_FAILURE(append_names(11, 9000));
    ASSERT_EQ(kit_close_all(), 0);
    const std::string index = read_file("W1.NDX");
    const int rc = with_file_limit(1200 * 1000, [] {
        if (kit_use("W") < 0) return 10;
        if (kit_index_create("W1", "NAME", 0, 0) != -1) return 11;
        return kit_error() == KIT_E_WRITE ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read_file("W1.NDX"), index);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"W.DBF", "W1.NDX"}));
    // Without the limit the same build succeeds and is that large.
    ASSERT_GE(kit_use("W"), 0);
    ASSERT_GE(kit_index_create("W1", "NAME", 0, 0), 0);
    EXPECT_GT(file_size("W1.NDX"), 1200 * 1000);
    EXPECT_EQ(kit_seek("NAME8999"), 0);
    EXPECT_EQ(kit_recno(), 8999);
}
