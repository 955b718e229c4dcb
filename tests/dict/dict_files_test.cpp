// The dictionary files: creating the table, checking and rebuilding the
// three indexes, deleting the files, emptying the dictionary.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "kit/kit.h"
#include "scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Exercises the dictionary table and its three index files by spoiling, removing or keeping files
// on disk and then looking at what the calls made of them. make_dictionary leaves three known
// entries with everything closed; a test then changes the files, calls open_dict_table,
// check_indexes, rebuild_indexes or zap_dict, and expect_working_indexes opens the result afresh
// and seeks in it. Short texts such as "stale" stand in for index files, so a rewritten file is
// easy to tell from one left alone. Tables are closed before their files are replaced, so that no
// open handle hides the change.
const char* const kProgress =
    "\n\tRebuilding DBFDATA indices.  Please wait ...\t\n\tDBFDAT1 \tDBFDAT2 \tDBFDAT3 \t\n";
// In the same order as dict_indexes, because one loop below uses a single subscript for both.
const char* const kIndexes[] = {"DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"};

class DictFiles : public Scratch {
protected:
    // A dictionary of three entries, closed.
    void make_dictionary() {
        ASSERT_GE(open_dict_table(), 0);
        // The record order differs from both name orders: CUSTOMER sorts before ORDERS but is
        // record 2, and AMOUNT sorts first but is record 3. A seek that lands on the right record
        // has therefore used the keys.
        add("ORDERS", "ORDNUM", 1);
        add("CUSTOMER", "NAME", 2);
        add("ORDERS", "AMOUNT", 3);
        kit_close_all();
    }
    static void add(const char* table, const char* field, long num) {
        ASSERT_GE(append_entry({num, table, field, "C", 10, 0}), 0);
    }
    // The three indexes open on DBFDATA and find what they index.
    void expect_working_indexes() {
        // Each seek goes by the index opened just before it: DBFDAT2 by table name, DBFDAT3 by
        // field name and DBFDAT1 by entry number, which needs the numeric seek.
        ASSERT_GE(kit_use(DICT_TABLE), 0);
        ASSERT_GE(kit_index_open("DBFDAT2"), 0);
        EXPECT_EQ(kit_seek("CUSTOMER"), 0);
        EXPECT_EQ(kit_recno(), 2);
        ASSERT_GE(kit_index_open("DBFDAT3"), 0);
        EXPECT_EQ(kit_seek("AMOUNT"), 0);
        EXPECT_EQ(kit_recno(), 3);
        ASSERT_GE(kit_index_open("DBFDAT1"), 0);
        EXPECT_EQ(kit_seek_num(2), 0);
        EXPECT_EQ(kit_recno(), 2);
        kit_close_all();
    }
};

}  // namespace

TEST_F(DictFiles, OpenCreatesTheTableWithTheSixFieldsAndItsThreeIndexes) {
    const int ref = open_dict_table();
    ASSERT_GE(ref, 0);
    EXPECT_EQ(kit_select(-1), ref) << "the new table is current";
    EXPECT_EQ(kit_record_length(), DICT_DBF_RECORD_LENGTH);
    ASSERT_EQ(kit_field_count(), DICT_FIELD_COUNT);
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        // The kit counts fields from 1, the array from 0.
        const long f = kit_field_at(i + 1);
        EXPECT_EQ(kit_field_name(f), dict_dbf_fields[i].name);
        EXPECT_EQ(kit_field_type(f), dict_dbf_fields[i].type);
        EXPECT_EQ(kit_field_width(f), dict_dbf_fields[i].width);
        EXPECT_EQ(kit_field_decimals(f), dict_dbf_fields[i].decimals);
    }
    EXPECT_EQ(kit_reccount(), 0);
    for (int i = 0; i < DICT_KEY_COUNT; ++i) {
        const std::string b = read_file(kIndexes[i]);
        // The file must hold at least its 512-byte header before the bytes below are read. Byte 23
        // is the unique flag, and the key expression starts at byte 24 and ends with a 0.
        ASSERT_GE(b.size(), 512u) << kIndexes[i];
        EXPECT_EQ(b[23] != 0, dict_indexes[i].unique) << kIndexes[i];
        EXPECT_STREQ(b.data() + 24, dict_indexes[i].expression) << kIndexes[i];
        // open_dict_table leaves the indexes open with the table, so that later appends update
        // them.
        EXPECT_GE(kit_index_ref(dict_indexes[i].name), 0) << "open: " << kIndexes[i];
    }
    kit_close_all();
}

TEST_F(DictFiles, OpenCreatesAMissingIndexFromTheRecords) {
    make_dictionary();
    std::remove("DBFDAT2.NDX");
    // Opening alone has to bring the index back, filled from the three records already there; an
    // empty one would fail the seeks.
    ASSERT_GE(open_dict_table(), 0);
    kit_close_all();
    expect_working_indexes();
}

TEST_F(DictFiles, CheckWithoutTableDoesNothing) {
    // Without a table even a pending rebuild prints nothing and creates no file.
    for (int pending : {0, 1, REBUILD_SILENT}) {
        CaptureStderr();
        check_indexes(pending);
        EXPECT_EQ(GetCapturedStderr(), "") << pending;
    }
    EXPECT_FALSE(file_exists("DBFDATA.DBF"));
    for (const char* n : kIndexes) EXPECT_FALSE(file_exists(n));
    EXPECT_TRUE(kit_errors().empty());
}

TEST_F(DictFiles, MissingIndexRebuildsAllThreeWithProgressLines) {
    make_dictionary();
    // Two indexes present but stale (junk), one missing: all three are made again.
    std::remove("DBFDAT2.NDX");
    write_file("DBFDAT1.NDX", "stale");
    write_file("DBFDAT3.NDX", "stale");
    CaptureStderr();
    // Nothing is pending here; the one missing file is reason enough to make all three again.
    check_indexes(0);
    EXPECT_EQ(GetCapturedStderr(), kProgress);
    for (const char* n : kIndexes) EXPECT_NE(read_file(n), "stale") << n;
    EXPECT_EQ(kit_ref(DICT_TABLE), -1) << "the check closes the kit's tables";
    expect_working_indexes();
}

TEST_F(DictFiles, PendingCountRebuildsExistingIndexes) {
    make_dictionary();
    for (const char* n : kIndexes) write_file(n, "stale");
    CaptureStderr();
    // All three files exist, so only the pending count can cause this rebuild.
    check_indexes(1);
    EXPECT_EQ(GetCapturedStderr(), kProgress);
    expect_working_indexes();
}

TEST_F(DictFiles, PendingCountTenRebuildsSilently) {
    make_dictionary();
    for (const char* n : kIndexes) write_file(n, "stale");
    CaptureStderr();
    // The rebuild is the same as for a count of 1, only without the progress lines.
    check_indexes(REBUILD_SILENT);
    EXPECT_EQ(GetCapturedStderr(), "");
    expect_working_indexes();
}

TEST_F(DictFiles, AllIndexesPresentAndNothingPendingLeavesThem) {
    make_dictionary();
    // This text is no valid index, yet it survives: the check looks at whether the files exist,
    // not at what they hold.
    for (const char* n : kIndexes) write_file(n, "kept");
    CaptureStderr();
    check_indexes(0);
    EXPECT_EQ(GetCapturedStderr(), "");
    for (const char* n : kIndexes) EXPECT_EQ(read_file(n), "kept") << n;
}

TEST_F(DictFiles, RebuildNeedsTheDictionaryOpen) {
    // The current table has fields named like the index keys, so a rebuild that took whatever
    // table is current would succeed here by mistake.
    make_table("ORDERS", {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 13, 0}});
    ASSERT_GE(kit_use("ORDERS"), 0);
    CaptureStderr();
    EXPECT_LT(rebuild_indexes(0), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    for (const char* n : kIndexes) EXPECT_FALSE(file_exists(n)) << n;
}

TEST_F(DictFiles, RebuildSelectsTheDictionaryOverAnotherCurrentTable) {
    make_dictionary();
    make_table("ORDERS", {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 13, 0}, {"FIELDNAME", 'C', 10, 0}});
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    ASSERT_GE(kit_use("ORDERS"), 0);   // current, and it has the same field names
    CaptureStderr();
    // ORDERS is empty. Indexes built from it would hold no keys, and the seeks at the end would
    // fail.
    EXPECT_EQ(rebuild_indexes(REBUILD_SILENT), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    kit_close_all();
    expect_working_indexes();
}

TEST_F(DictFiles, ZapEmptiesTheDictionaryAndLeavesOtherFiles) {
    make_dictionary();
    write_file("DBFNAMES.DBF", "reserved");
    write_file("ORDERS.DBF", "other");
    ASSERT_GE(kit_use(DICT_TABLE), 0);   // left open, as an earlier argument leaves it
    const int ref = zap_dict();
    ASSERT_GE(ref, 0);
    EXPECT_TRUE(kit_errors().empty());
    // The handle returned belongs to the new table, and the one opened before the zap is no longer
    // in use.
    EXPECT_EQ(kit_ref(DICT_TABLE), ref);
    EXPECT_EQ(kit_reccount(), 0);
    // Appends now reach the new file and its new, empty indexes.
    add("NEW", "FIELD", 1);
    kit_close_all();
    const auto e = entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].dbfname, "NEW");
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    ASSERT_GE(kit_index_open("DBFDAT2"), 0);
    EXPECT_EQ(kit_seek("NEW"), 0);
    // The old key is gone. NEW is the only key and sorts before ORDERS, so the seek runs past the
    // end and answers 3 instead of 0.
    EXPECT_EQ(kit_seek("ORDERS"), 3);
    kit_close_all();
    EXPECT_EQ(read_file("DBFNAMES.DBF"), "reserved");
    EXPECT_EQ(read_file("ORDERS.DBF"), "other");
}

TEST_F(DictFiles, ZapReplacesADamagedTable) {
    write_file("DBFDATA.DBF", "not a table at all, but in the way");
    write_file("DBFDAT1.NDX", "stale");
    // The old file cannot be opened as a table, so emptying must work by replacing it and not by
    // deleting its records.
    ASSERT_GE(zap_dict(), 0);
    EXPECT_EQ(kit_reccount(), 0);
    kit_close_all();
    EXPECT_NE(read_file("DBFDAT1.NDX"), "stale");
}

TEST_F(DictFiles, OpenForImportCreatesAMissingTableOnlyWhenMissing) {
    const int ref = open_dict_table();
    ASSERT_GE(ref, 0);
    EXPECT_TRUE(file_exists("DBFDATA.DBF"));
    add("ORDERS", "ORDNUM", 1);
    kit_close_all();
    ASSERT_GE(open_dict_table(), 0);
    // A second open that made the table again would give 0 records here.
    EXPECT_EQ(kit_reccount(), 1);
    kit_close_all();
}
