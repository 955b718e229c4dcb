// The kit adaptor through the file set, on real DBFDATA files: creation,
// the structure checks, reads in key order, find with the match modes,
// writes, the duplicate-key recovery and the error mapping.
#include "child.h"
#include "kitdb_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace {

using test::DictRec;
using test::dict_rec;
using test::text;

class Dict : public test::KitDb {};

// Reads the whole file as raw bytes. A file that can't be opened gives an empty string, so the
// callers assert a size of at least 512 before they look at byte 23 or the text from byte 24.
std::string file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Opens a table that isn't there and then checks the result twice: first the index headers byte by
// byte, then the table through the kit alone, so that a mistake shared by the adaptor's writing
// and reading would still show.
TEST_F(Dict, MissingTableIsCreatedWithItsThreeIndexes) {
    const int db = open_dict();
    ASSERT_EQ(db, 0);
    for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    EXPECT_STREQ(desc.fields[1].name, "DBFNAME");   // upper-cased in place

    // Index headers: the expression at 24, the unique flag at 23.
    const struct {
        const char* file;
        const char* expr;
        int unique;
    } ndx[] = {{"DBFDAT1.NDX", "ENTRYNUM", 1}, {"DBFDAT2.NDX", "DBFNAME", 0}, {"DBFDAT3.NDX", "FIELDNAME", 0}};
    for (const auto& n : ndx) {
        const std::string b = file_bytes(n.file);
        ASSERT_GE(b.size(), 512u) << n.file;
        EXPECT_EQ(int(b[23]), n.unique) << n.file;
        EXPECT_STREQ(b.data() + 24, n.expr) << n.file;
    }
    // The file set lets go of the table first, because the checks below open it directly with
    // kit_use and then work on the kit's current table.
    ASSERT_EQ(close_file(db), 0);

    // The table's structure is the one of the dictionary.
    ASSERT_GE(kit_use("DBFDATA"), 0);
    // One byte for the deletion flag plus the field widths: 1 + 5 + 13 + 10 + 1 + 3 + 2 = 35. A
    // changed width must be followed here and in the buffer offset used by
    // NumbersTooWideAreMarkedNotCut.
    EXPECT_EQ(kit_record_length(), 35);
    ASSERT_EQ(kit_field_count(), 6);
    const struct {
        const char* name;
        char type;
        int width, decimals;
    } want[] = {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 13, 0}, {"FIELDNAME", 'C', 10, 0},
                {"FIELDTYPE", 'C', 1, 0}, {"WIDTH", 'N', 3, 0},    {"DECIMALS", 'N', 2, 0}};
    for (int i = 0; i < 6; ++i) {
        // The kit numbers fields from 1, while the array of expected values starts at 0.
        const long f = kit_field_at(i + 1);
        EXPECT_EQ(kit_field_name(f), want[i].name);
        EXPECT_EQ(kit_field_type(f), want[i].type) << want[i].name;
        EXPECT_EQ(kit_field_width(f), want[i].width) << want[i].name;
        EXPECT_EQ(kit_field_decimals(f), want[i].decimals) << want[i].name;
    }
    kit_close_all();
}

// koral's batch phase creates and indexes DBFDATA through the kit from
// dict_dbf_fields and dict_indexes: the adaptor must make the same files
// from the record description.
TEST_F(Dict, AdaptorFilesAgreeWithTheBatchDescription) {
    const int db = open_dict();
    ASSERT_EQ(db, 0);
    ASSERT_EQ(close_file(db), 0);
    ASSERT_GE(kit_use(DICT_TABLE), 0);
    EXPECT_EQ(kit_record_length(), DICT_DBF_RECORD_LENGTH);
    ASSERT_EQ(kit_field_count(), DICT_FIELD_COUNT);
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        const long f = kit_field_at(i + 1);
        EXPECT_EQ(kit_field_name(f), dict_dbf_fields[i].name);
        EXPECT_EQ(kit_field_type(f), dict_dbf_fields[i].type) << dict_dbf_fields[i].name;
        EXPECT_EQ(kit_field_width(f), dict_dbf_fields[i].width) << dict_dbf_fields[i].name;
        EXPECT_EQ(kit_field_decimals(f), dict_dbf_fields[i].decimals) << dict_dbf_fields[i].name;
    }
    kit_close_all();
    for (const DictIndex& ix : dict_indexes) {
        const std::string b = file_bytes((std::string(ix.name) + ".NDX").c_str());
        ASSERT_GE(b.size(), 512u) << ix.name;
        EXPECT_EQ(b[23] != 0, ix.unique) << ix.name;
        EXPECT_STREQ(b.data() + 24, ix.expression) << ix.name;
    }
}

TEST_F(Dict, NameWithDirectoryAndExtension) {
    // The dot in the directory name is the point of the test: cutting the name at its first dot
    // would leave "my", and the files would land in the wrong place.
    std::filesystem::create_directory("my.data");
    const int db = open_file("my.data/DBFDATA.DBF", sizeof(DictRec), desc.keys, desc.fields, 20, 1);
    ASSERT_EQ(db, 0);
    EXPECT_STREQ(db_slot(db).name, "my.data/DBFDATA");   // only the last component loses its extension
    for (const char* f : {"my.data/DBFDATA.DBF", "my.data/DBFDAT1.NDX", "my.data/DBFDAT3.NDX"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

TEST_F(Dict, ExistingTableOpensAndKeepsItsRecords) {
    int db = open_dict();
    add_all(db, {dict_rec(1, "CUSTOMER", "NAME", 'C', 30, 0)});
    close_file(db);
    // Opening changes the description it is given, since field names are upper-cased in place. A
    // fresh one makes the second open start as a new program run would.
    test::DictDesc again;
    db = open_file("DBFDATA", sizeof(DictRec), again.keys, again.fields, 20, 1);
    ASSERT_GE(db, 0);
    DictRec r{};
    ASSERT_EQ(first_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 1);
    EXPECT_EQ(text(r.dbfname, 13), "CUSTOMER");
}

TEST_F(Dict, RecordLengthChangeIsRefused) {
    // DBFNAME is 12 wide instead of 13, which makes the record 34 bytes long where the description
    // asks for 35. The number and types of the fields still agree, so the length alone causes the
    // refusal.
    KitFieldDef defs[] = {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 12, 0}, {"FIELDNAME", 'C', 10, 0},
                          {"FIELDTYPE", 'C', 1, 0}, {"WIDTH", 'N', 3, 0},   {"DECIMALS", 'N', 2, 0}};
    ASSERT_GE(kit_create("DBFDATA", 6, defs, 1), 0);
    kit_close_all();
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_dict(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Record length change in existing file DBFDATA\n");
    EXPECT_EQ(kit_ref("DBFDATA"), -1);   // closed again
    // A refused open must give back its slot as well as the kit table. Were slot 0 still taken,
    // this open would return 1.
    EXPECT_EQ(open_file("OTHER", sizeof(DictRec), desc.keys, desc.fields, 20, 1), 0);   // slot 0 is free
}

TEST_F(Dict, FieldsAreMatchedByPositionNotByName) {
    // Types, widths and order are those of the dictionary and only the names differ, so the record
    // length is still 35 and the length check passes.
    KitFieldDef defs[] = {{"A", 'N', 5, 0}, {"B", 'C', 13, 0}, {"C", 'C', 10, 0},
                          {"D", 'C', 1, 0}, {"E", 'N', 3, 0},  {"F", 'N', 2, 0}};
    ASSERT_GE(kit_create("DBFDATA", 6, defs, 1), 0);
    // The values are put into the record buffer first, and kit_append then writes that buffer as
    // the new record. Appending before the replacements would store a record without them.
    kit_replace_long(kit_field_at(1), 7);
    kit_replace_str(kit_field_at(2), "ORDERS");
    kit_replace_str(kit_field_at(3), "QTY");
    kit_replace_str(kit_field_at(4), "N");
    kit_replace_long(kit_field_at(5), 8);
    kit_replace_long(kit_field_at(6), 2);
    ASSERT_EQ(kit_append(), 0);
    // The adaptor's indexes hold the first three fields by their names.
    ASSERT_GE(kit_index_create("DBFDAT1", "A", 1, 0), 0);
    ASSERT_GE(kit_index_create("DBFDAT2", "B", 0, 0), 0);
    ASSERT_GE(kit_index_create("DBFDAT3", "C", 0, 0), 0);
    kit_close_all();

    testing::internal::CaptureStderr();
    const int db = open_dict();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(db, 0);
    DictRec r{};
    ASSERT_EQ(first_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 7);
    EXPECT_EQ(text(r.dbfname, 13), "ORDERS");
    EXPECT_EQ(text(r.fieldname, 10), "QTY");
    EXPECT_EQ(r.fieldtype, 'N');
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.decimals, 2);
}

TEST_F(Dict, MustExistModeReportsAMissingTable) {
    testing::internal::CaptureStderr();
    // Mode 17 never creates: the missing table gives its own code and message, and no file may be
    // left behind. Mode 20, used by open_dict, makes the table in the same situation.
    EXPECT_EQ(open_file("DBFDATA", sizeof(DictRec), desc.keys, desc.fields, 17, 1), DB_NO_FILE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "File DBFDATA does not exist\n");
    EXPECT_FALSE(std::filesystem::exists("DBFDATA.DBF"));
}

TEST_F(Dict, CreateModeMakesTheTableAnew) {
    int db = open_dict();
    add_all(db, {dict_rec(1, "A", "X", 'C', 1, 0)});
    close_file(db);
    // The table exists and holds a record at this point. The open has to succeed all the same and
    // leave an empty table, which the failing first_rec shows.
    db = open_file("DBFDATA", sizeof(DictRec), desc.keys, desc.fields, OPEN_CREATE, 1);
    ASSERT_GE(db, 0);
    DictRec r{};
    fileset_state().quiet = true;
    EXPECT_EQ(first_rec(db, &r), DB_NOT_FOUND);
}

TEST_F(Dict, RecordsComeBackTrimmedAndInKeyOrder) {
    const int db = open_dict();
    // The records are added in the order 3, 1, 2, which is the order of none of the three keys. A
    // read that went by record position instead of by the index would fail for each key.
    add_all(db, {dict_rec(3, "ZETA", "B", 'N', 10, 2), dict_rec(1, "ALPHA", "C", 'C', 254, 0),
                 dict_rec(2, "MIDDLE", "A", 'D', 8, 0)});
    DictRec r{};
    std::vector<int> order;
    for (int key : {1, 2, 3}) {
        // The arguments after the database are the key number, the match mode and the lock flag.
        // Mode 0 sets no limit, so the loop below runs to the end of the index.
        ASSERT_EQ(set_access(db, key, 0, 0), 0);
        ASSERT_EQ(first_rec(db, &r), 0);
        std::vector<int> seen{r.entrynum};
        // The loop can only end with a failing next_rec, so messages are turned off just for it
        // and turned on again before the next key.
        fileset_state().quiet = true;
        while (next_rec(db, &r) == 0) seen.push_back(r.entrynum);
        fileset_state().quiet = false;
        const std::vector<int> want = key == 3 ? std::vector<int>{2, 3, 1}    // A, B, C
                                               : std::vector<int>{1, 2, 3};   // by number; ALPHA, MIDDLE, ZETA
        EXPECT_EQ(seen, want) << "key " << key;
    }
    ASSERT_EQ(set_access(db, 1, 0, 0), 0);
    ASSERT_EQ(last_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 3);
    // Characters are zero-padded in memory, numbers converted.
    EXPECT_EQ(std::string(r.dbfname, 13), std::string("ZETA\0\0\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(r.fieldtype, 'N');
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.decimals, 2);
    ASSERT_EQ(prev_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 2);
    EXPECT_EQ(text(r.fieldname, 10), "A");
}

TEST_F(Dict, NumbersAreReadAsTheKitReadsTheirText) {
    // Number fields as other programs write them: right- or left-aligned,
    // signed, with decimals, blank, starred or followed by other text. The
    // value is the kit's reading of the text (blanks and tabs skipped, a
    // sign, digits, decimals; the rest ignored), rounded to a whole number.
    KitFieldDef defs[] = {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 13, 0}, {"FIELDNAME", 'C', 10, 0},
                          {"FIELDTYPE", 'C', 1, 0}, {"WIDTH", 'N', 3, 0},  {"DECIMALS", 'N', 2, 0}};
    const struct {
        const char *entry, *width, *decimals;
        int want_entry, want_width, want_decimals;
    } cases[] = {
        {"    1", "  8", " 2", 1, 8, 2},         {"2    ", "8  ", "2 ", 2, 8, 2},
        {"   -3", " -5", "-1", -3, -5, -1},      {"   +4", "+12", "+0", 4, 12, 0},
        {"  5.7", "2.5", "1.", 6, 3, 1},         {"     ", "   ", "  ", 0, 0, 0},
        {"  7 2", "1 2", "9x", 7, 1, 9},         {"\t  10", "\t 3", "\t4", 10, 3, 4},
        {"*****", "***", "**", 0, 0, 0},         {"00011", "007", "05", 11, 7, 5},
        {"99999", "999", "99", 99999, 999, 99},  {"    -", "  -", " -", 0, 0, 0},
        {"  -0 ", " -0", "-0", 0, 0, 0},         {"-9999", "-99", "-9", -9999, -99, -9},
    };
    ASSERT_GE(kit_create("DBFDATA", 6, defs, 1), 0);
    for (const auto& c : cases) {
        ASSERT_EQ(kit_blank(), 0);
        kit_replace_str(kit_field_at(1), c.entry);
        kit_replace_str(kit_field_at(2), c.entry);   // a distinct name for each record
        kit_replace_str(kit_field_at(5), c.width);
        kit_replace_str(kit_field_at(6), c.decimals);
        ASSERT_EQ(kit_append(), 0) << c.entry;
    }
    ASSERT_GE(kit_index_create("DBFDAT1", "ENTRYNUM", 0, 0), 0);
    ASSERT_GE(kit_index_create("DBFDAT2", "DBFNAME", 0, 0), 0);
    ASSERT_GE(kit_index_create("DBFDAT3", "FIELDNAME", 0, 0), 0);
    kit_close_all();

    const int db = open_dict();
    ASSERT_EQ(db, 0);
    ASSERT_EQ(set_access(db, 2, 0, 0), 0);   // by the name: the entry's own text
    fileset_state().quiet = true;
    DictRec r{};
    std::map<std::string, std::vector<int>> got;
    for (int rc = first_rec(db, &r); rc == 0; rc = next_rec(db, &r))
        got[text(r.dbfname, 13)] = {r.entrynum, r.width, r.decimals};
    fileset_state().quiet = false;
    ASSERT_EQ(got.size(), std::size(cases));
    for (const auto& c : cases) {
        std::string name = c.entry;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        EXPECT_EQ(got[name], (std::vector<int>{c.want_entry, c.want_width, c.want_decimals})) << "[" << c.entry << "]";
    }
}

TEST_F(Dict, FindWithTheMatchModes) {
    const int db = open_dict();
    add_all(db, {dict_rec(10, "BETA", "X", 'C', 1, 0), dict_rec(20, "DELTA", "Y", 'C', 1, 0),
                 dict_rec(30, "DELTA", "Z", 'C', 1, 0)});
    // Mode 0 takes the first record whose key is equal or greater: 15 among 10, 20 and 30 gives
    // 20, while 31 has nothing after it and fails. Mode 1 wants the key itself, so 15 fails there.
    // Mode 99 on a key of one part still finds the exact value.
    struct Case {
        int key, mode;
        DictRec probe;
        int result;
        int entry;   // entry number read, when found
    } cases[] = {
        {1, 0, dict_rec(20, "", "", 0, 0, 0), 0, 20},
        {1, 0, dict_rec(15, "", "", 0, 0, 0), 0, 20},             // the next greater record
        {1, 0, dict_rec(31, "", "", 0, 0, 0), DB_NOT_FOUND, 0},   // past the end
        {1, 1, dict_rec(15, "", "", 0, 0, 0), DB_NOT_FOUND, 0},
        {1, 1, dict_rec(30, "", "", 0, 0, 0), 0, 30},
        {2, 0, dict_rec(0, "CHARLIE", "", 0, 0, 0), 0, 20},
        {2, 1, dict_rec(0, "CHARLIE", "", 0, 0, 0), DB_NOT_FOUND, 0},
        {2, 1, dict_rec(0, "DELTA", "", 0, 0, 0), 0, 20},         // the first of the key
        {2, 0, dict_rec(0, "ZULU", "", 0, 0, 0), DB_NOT_FOUND, 0},
        {3, 99, dict_rec(0, "", "Z", 0, 0, 0), 0, 30},
    };
    fileset_state().quiet = true;
    for (const Case& c : cases) {
        ASSERT_EQ(set_access(db, c.key, c.mode, 0), 0);
        // find_rec overwrites the record it is given with the one it found, so it works on a copy
        // and the probe stays intact for the failure texts.
        DictRec r = c.probe;
        EXPECT_EQ(find_rec(db, &r), c.result) << "key " << c.key << " mode " << c.mode << " " << c.probe.entrynum
                                              << c.probe.dbfname;
        // The entry number is compared only after a hit. What the record holds after a failed find
        // is not laid down by this test.
        if (c.result == 0) {
            EXPECT_EQ(r.entrynum, c.entry) << c.probe.entrynum << c.probe.dbfname;
        }
    }
}

TEST_F(Dict, NotFoundIsReportedWithItsMessage) {
    const int db = open_dict();
    add_all(db, {dict_rec(10, "BETA", "X", 'C', 1, 0)});
    set_access(db, 1, 1, 0);
    DictRec r = dict_rec(11, "", "", 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_rec(db, &r), DB_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Key value of target not found in File DBFDATA\n");
}

TEST_F(Dict, EmptyTableFirstAndLast) {
    const int db = open_dict();
    DictRec r{};
    fileset_state().quiet = true;
    // An empty table gives different codes at its two ends: DB_NOT_FOUND from first_rec but
    // DB_NO_MORE from last_rec. Code that tests for an empty table has to know which of the two it
    // called.
    EXPECT_EQ(first_rec(db, &r), DB_NOT_FOUND);
    EXPECT_EQ(last_rec(db, &r), DB_NO_MORE);
}

TEST_F(Dict, NextPastTheEndKeepsBufferAndPosition) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "A", "X", 'C', 1, 0), dict_rec(2, "B", "Y", 'C', 1, 0)});
    DictRec r{};
    ASSERT_EQ(last_rec(db, &r), 0);
    const DictRec before = r;
    testing::internal::CaptureStderr();
    EXPECT_EQ(next_rec(db, &r), DB_NO_MORE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No more records in DBFDATA\n");
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    // If the failed next_rec had moved past the end, this call would return record 2 instead of 1.
    // The same holds at the other end, where a position before the first record would make
    // next_rec return 1 instead of 2.
    ASSERT_EQ(prev_rec(db, &r), 0);   // still on the last record
    EXPECT_EQ(r.entrynum, 1);
    fileset_state().quiet = true;
    EXPECT_EQ(prev_rec(db, &r), DB_NO_PRIOR);
    EXPECT_EQ(r.entrynum, 1);
    ASSERT_EQ(next_rec(db, &r), 0);   // still on the first record
    EXPECT_EQ(r.entrynum, 2);
}

TEST_F(Dict, MatchModeOneStopsAtTheLastRecordOfTheKey) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "ORDERS", "ID", 'N', 5, 0), dict_rec(2, "ORDERS", "QTY", 'N', 8, 2),
                 dict_rec(3, "PARTS", "NAME", 'C', 20, 0)});
    // With MATCH_KEY the limit also applies to the reads after the find: next_rec goes from entry
    // 1 to 2, both ORDERS, and then meets PARTS and reports DB_NO_MATCH, a different code from the
    // one for the end of the file.
    ASSERT_EQ(set_access(db, 2, MATCH_KEY, 0), 0);
    DictRec r = dict_rec(0, "ORDERS", "", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 1);
    ASSERT_EQ(next_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 2);
    const DictRec last = r;
    testing::internal::CaptureStderr();
    EXPECT_EQ(next_rec(db, &r), DB_NO_MATCH);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No more matches to target key in File DBFDATA\n");
    EXPECT_EQ(std::memcmp(&r, &last, sizeof r), 0);
    // The position stayed on that record: in key order the next one is PARTS.
    ASSERT_EQ(set_access(db, 2, 0, 0), 0);
    // No find is needed in between, because setting the same key with another mode keeps the
    // position. Had the failed call moved on to PARTS, this one would find nothing after it.
    ASSERT_EQ(next_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 3);
}

TEST_F(Dict, DeletedRecordsAreSkipped) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "A", "X", 'C', 1, 0), dict_rec(2, "B", "Y", 'C', 1, 0),
                 dict_rec(3, "C", "Z", 'C', 1, 0)});
    DictRec r = dict_rec(2, "", "", 0, 0, 0);
    // No set_access has been made since the open, so the search goes by key 1, the entry number.
    // It also makes record 2 the current one for the deletion that follows.
    ASSERT_EQ(find_rec(db, &r), 0);
    ASSERT_EQ(del_rec(db, &r), 0);
    ASSERT_EQ(first_rec(db, &r), 0);
    ASSERT_EQ(next_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 3);
    ASSERT_EQ(prev_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 1);
    fileset_state().quiet = true;
    r = dict_rec(2, "", "", 0, 0, 0);
    // The exact mode matters here: mode 0 would accept entry 3 as the next greater record and hide
    // whether the deleted record 2 can still be found.
    set_access(db, 1, MATCH_KEY, 0);
    EXPECT_EQ(find_rec(db, &r), DB_NOT_FOUND);
}

TEST_F(Dict, UpdateRewritesTheCurrentRecord) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "A", "X", 'C', 1, 0), dict_rec(2, "B", "Y", 'C', 1, 0)});
    DictRec r = dict_rec(2, "", "", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &r), 0);
    // Seven bytes are enough because the field was read back zero-padded: "Y" and its nine zero
    // bytes become "CHANGED" and three zero bytes.
    std::memcpy(r.fieldname, "CHANGED", 7);
    r.width = 99;
    ASSERT_EQ(upd_rec(db, &r), 0);
    DictRec back = dict_rec(2, "", "", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &back), 0);
    EXPECT_EQ(text(back.fieldname, 10), "CHANGED");
    EXPECT_EQ(back.width, 99);
    // Reading by the third key proves that the index was updated along with the record. An index
    // still holding "Y" for entry 2 would put it after "X", and last_rec would return 2.
    ASSERT_EQ(set_access(db, 3, 0, 0), 0);
    ASSERT_EQ(last_rec(db, &back), 0);   // in field-name order "CHANGED" comes before "X"
    EXPECT_EQ(back.entrynum, 1);
}

TEST_F(Dict, DuplicateUniqueKeyIsRefused) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "A", "X", 'C', 1, 0)});
    DictRec r = dict_rec(1, "B", "Y", 'C', 1, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_rec(db, &r), DB_DUPLICATE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Key value of target already exists in File DBFDATA\n");
    // The count is that of the kit's current table, so the table behind this slot is selected
    // first. A count of 1 shows that the refused record was not left in the file.
    kit_select(db_slot(db).engine_ref);
    EXPECT_EQ(kit_reccount(), 1);
}

TEST_F(Dict, KeyHeldOnlyByADeletedRecordIsFreedByOnePack) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "A", "X", 'C', 1, 0), dict_rec(2, "B", "Y", 'C', 1, 0)});
    DictRec r = dict_rec(1, "", "", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &r), 0);
    ASSERT_EQ(del_rec(db, &r), 0);
    // The unique index still holds key 1 for the deleted record, so the first attempt meets a
    // duplicate. The pack removes that record and the add goes through without a message. The
    // count goes from 2 to 1 and back to 2; without the pack it would be 3.
    DictRec again = dict_rec(1, "NEW", "Z", 'C', 3, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_rec(db, &again), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    kit_select(db_slot(db).engine_ref);
    EXPECT_EQ(kit_reccount(), 2);   // the deleted record went with the pack
    r = dict_rec(1, "", "", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &r), 0);
    EXPECT_EQ(text(r.dbfname, 13), "NEW");
}

// The update variant under a key that allows duplicates: after the pack the
// record written is still the one that was read, not another of its key.
TEST_F(Dict, UpdateAfterThePackWritesTheSameRecord) {
    const int db = open_dict();
    add_all(db, {dict_rec(1, "SAME", "GONE", 'C', 1, 0), dict_rec(2, "SAME", "KEEP", 'C', 1, 0),
                 dict_rec(3, "SAME", "MOVE", 'C', 1, 0)});
    DictRec r = dict_rec(1, "", "", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &r), 0);
    ASSERT_EQ(del_rec(db, &r), 0);
    // MOVE is found by its field name, and then key 2 is made current without losing the position.
    // All three records share the key SAME there, so a lookup by the current key after the pack
    // would reach KEEP first.
    ASSERT_EQ(set_access(db, 3, 0, 0), 0);
    r = dict_rec(0, "", "MOVE", 0, 0, 0);
    ASSERT_EQ(find_rec(db, &r), 0);
    ASSERT_EQ(set_access(db, 2, 0, 0), 0);
    r.entrynum = 1;   // held only by the deleted record
    ASSERT_EQ(upd_rec(db, &r), 0);

    // Entry numbers tell the outcomes apart: the right record gives 1 MOVE and 2 KEEP, whereas
    // writing over KEEP would leave 1 MOVE and 3 MOVE.
    ASSERT_EQ(set_access(db, 1, 0, 0), 0);
    std::vector<std::pair<int, std::string>> all;
    DictRec x{};
    ASSERT_EQ(first_rec(db, &x), 0);
    fileset_state().quiet = true;
    // first_rec has already filled x, so each record is stored before the next one is read. A
    // plain while loop would lose the first.
    do all.emplace_back(x.entrynum, text(x.fieldname, 10));
    while (next_rec(db, &x) == 0);
    EXPECT_EQ(all, (std::vector<std::pair<int, std::string>>{{1, "MOVE"}, {2, "KEEP"}}));
}

TEST_F(Dict, UniqueKeyNumbersAreCutToThePictureWidth) {
    const int db = open_dict();
    // ENTRYNUM is five wide, so 1234567 keeps its leading digits and becomes 12345. The add
    // succeeds, and a later search has to use the shortened number.
    DictRec r = dict_rec(1234567, "A", "X", 'C', 1, 0);
    ASSERT_EQ(add_rec(db, &r), 0);
    EXPECT_EQ(r.entrynum, 12345);   // the caller's record holds what the file holds
    DictRec back = dict_rec(12345, "", "", 0, 0, 0);
    set_access(db, 1, MATCH_KEY, 0);
    ASSERT_EQ(find_rec(db, &back), 0);
    EXPECT_EQ(text(back.dbfname, 13), "A");
}

TEST_F(Dict, NumbersTooWideAreMarkedNotCut) {
    const int db = open_dict();
    DictRec r = dict_rec(1, "A", "X", 'C', 1234, 0);   // WIDTH is N(3)
    ASSERT_EQ(add_rec(db, &r), 0);
    kit_select(db_slot(db).engine_ref);
    // Loads the record into the buffer. WIDTH starts at byte 30: the deletion flag, then 5 + 13 +
    // 10 + 1 bytes of earlier fields. It isn't part of the unique key, so 1234 is stored as
    // asterisks instead of being shortened.
    kit_go(1);
    EXPECT_EQ(std::string(kit_record_buffer() + 30, 3), "***");
}

TEST_F(Dict, NinthOpenIsRefused) {
    // The descriptions are held by pointer so that their addresses stay the same while the vector
    // grows. Stored directly, they would move, and the open slots would be left with stale
    // pointers.
    std::vector<std::unique_ptr<test::DictDesc>> descs;   // each open keeps its own description
    for (int i = 0; i < DB_MAX; ++i) {
        descs.push_back(std::make_unique<test::DictDesc>());
        ASSERT_EQ(open_file("DBFDATA", sizeof(DictRec), descs.back()->keys, descs.back()->fields, 20, 1), i);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_dict(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Maximum number of open files exceeded\n");
}

TEST_F(Dict, NotOpenFromTheKitEndsTheProgram) {
    const int db = open_dict();
    // The failing read ends the process it runs in, so it is made in a child whose exit code and
    // error output can be examined here. Run in the test program itself, it would end the
    // remaining tests too.
    const test::ChildResult r = test::run_child([db] {
        kit_close_all();   // the table went away behind the file set
        DictRec x{};
        first_rec(db, &x);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("File DBFDATA was not opened\n"), std::string::npos) << r.err;
}

TEST_F(Dict, UnmappedKitErrorsShowTheKitBox) {
    const int db = open_dict();
    ASSERT_EQ(db, 0);
    // A second database whose first index file is damaged.
    test::DictDesc other;
    KitFieldDef defs[] = {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 13, 0}, {"FIELDNAME", 'C', 10, 0},
                          {"FIELDTYPE", 'C', 1, 0}, {"WIDTH", 'N', 3, 0},   {"DECIMALS", 'N', 2, 0}};
    // The table itself is sound and has the expected length of 35, so the open gets past the
    // structure check and fails only at the index.
    ASSERT_GE(kit_create("BROKEN", 6, defs, 1), 0);
    kit_close(kit_ref("BROKEN"));
    // The name is the base name plus key number 1, the first index the open looks for. Its 100
    // bytes are fewer than the 512 of a header. The temporary stream closes at the end of the
    // statement, so the file is complete before the open.
    std::ofstream("BROKEN1.NDX", std::ios::binary) << std::string(100, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_file("BROKEN", sizeof(DictRec), other.keys, other.fields, 20, 1), DB_FAIL);
    const std::string err = testing::internal::GetCapturedStderr();
    // The error number is left out of the comparison. What counts is that the box appears and
    // names the file and the kit call that failed.
    EXPECT_NE(err.find("dBASE kit:\n Error "), std::string::npos) << err;
    EXPECT_NE(err.find("\n File BROKEN\n Ret Code KIT IXOPEN\n"), std::string::npos) << err;
}

}  // namespace
