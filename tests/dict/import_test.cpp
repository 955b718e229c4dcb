// Structure import of one table and of wildcard paths.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "dict/import.h"
#include "kit/kit.h"
#include "dict/koral_state.h"
#include "scratch.h"
#include "../unprivileged.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using Entry = Scratch::Entry;

// Each definition is name, type, width and decimals. The expected counts rest on this table giving
// four entries and kTwo giving two.
const std::vector<KitFieldDef> kOrders = {
    {"ORDNUM", 'N', 6, 0}, {"CUST", 'C', 20, 0}, {"ODATE", 'D', 8, 0}, {"AMOUNT", 'N', 9, 2}};
const std::vector<KitFieldDef> kTwo = {{"CODE", 'C', 4, 0}, {"QTY", 'N', 3, 0}};

// Tests of import_one and import_wild, which both expect the caller to have opened the dictionary.
// import_one takes its path as an argument and leaves the imported table open; import_wild reads
// its path from koral_state() and closes each table it imported. Results are read back with
// entries() after kit_close_all, while checks on open tables and on import_state() that depend on
// them come before it.
class Import : public Scratch {
protected:
    // Runs the wildcard import of a path with the dictionary open, as the
    // command line does; returns what it wrote to standard output.
    std::string run_wild(const std::string& path, std::string* err = nullptr) {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a string.
        EXPECT_GE(open_dict_table(), 0);
        koral_state().selected_path = path;
        CaptureStdout();
        CaptureStderr();
        import_wild();
        std::string out = GetCapturedStdout();
        std::string e = GetCapturedStderr();
        if (err) *err = e;
        // Everything is closed here, so each call opens the dictionary afresh and continues from
        // what is on disk. Tests that look at open tables afterwards call import_wild themselves.
        kit_close_all();
        return out;
    }
    static std::vector<std::string> tables_of(const std::vector<Entry>& es) {
        std::vector<std::string> t;
        for (const Entry& e : es) t.push_back(e.dbfname + "." + e.fieldname);
        return t;
    }
};

}  // namespace

// The open table and its reference are checked before kit_close_all, which would end both.
TEST_F(Import, OneTableGivesOneEntryPerFieldInOrder) {
    make_table("ORDERS", kOrders);
    ASSERT_GE(open_dict_table(), 0);
    import_one("orders");   // lower case, no extension: ORDERS.DBF is found
    EXPECT_GE(import_state().imported_ref, 0) << "the imported table is left open";
    EXPECT_GE(kit_ref("ORDERS.DBF"), 0);
    EXPECT_EQ(import_state().appended, 4);
    kit_close_all();
    const std::vector<Entry> want = {{1, "ORDERS", "ORDNUM", "N", 6, 0},
                                     {2, "ORDERS", "CUST", "C", 20, 0},
                                     {3, "ORDERS", "ODATE", "D", 8, 0},
                                     {4, "ORDERS", "AMOUNT", "N", 9, 2}};
    EXPECT_EQ(entries(), want);
    EXPECT_TRUE(kit_errors().empty());
}

// ORDERS gives 4 entries, PARTS 2 and ORDERS again 4, so the numbers run from 1 to 10. Counted
// from zero, e[4] is the first entry of PARTS and e[6] the first of the repeated ORDERS. Importing
// a table twice adds its entries twice by default.
TEST_F(Import, EntryNumbersContinueFromTheRecordCount) {
    make_table("ORDERS", kOrders);
    make_table("PARTS", kTwo);
    ASSERT_GE(open_dict_table(), 0);
    import_one("ORDERS.DBF");
    import_one("PARTS");
    import_one("ORDERS");
    kit_close_all();
    const auto e = entries();
    ASSERT_EQ(e.size(), 10u);
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].entrynum, static_cast<long>(i + 1));
    EXPECT_EQ(e[4].dbfname, "PARTS");
    EXPECT_EQ(e[6].dbfname, "ORDERS");
}

TEST_F(Import, NamesAreStoredUpperCaseAndTableNamesKeepThirteenCharacters) {
    // The name has 14 characters and the entry keeps 13, which drops the final 4. Just the first
    // field of kTwo goes into the table, hence the single entry for it.
    ASSERT_GE(kit_create("customers_2024", 1, kTwo.data(), 1), 0);
    kit_close_all();
    // A field name written in lower case by another program.
    std::string raw = raw_table({{"code", 'C', 4, 0}});
    write_file("lower.dbf", raw);
    ASSERT_GE(open_dict_table(), 0);
    import_one("Customers_2024.dbf");
    import_one("lower.dbf");
    kit_close_all();
    const std::vector<Entry> want = {{1, "CUSTOMERS_202", "CODE", "C", 4, 0}, {2, "LOWER", "CODE", "C", 4, 0}};
    EXPECT_EQ(entries(), want);
}

TEST_F(Import, TypeLettersOutsideCDFLMNAreStoredAsC) {
    write_file("TYPES.DBF", raw_table({{"A", 'C', 5, 0},
                                       {"B", 'D', 8, 0},
                                       {"C", 'F', 10, 3},
                                       {"D", 'L', 1, 0},
                                       {"E", 'N', 7, 2},
                                       {"F", 'B', 8, 0},
                                       {"G", 'I', 4, 0},
                                       {"H", 'n', 4, 1}}));
    ASSERT_GE(open_dict_table(), 0);
    import_one("TYPES.DBF");
    kit_close_all();
    const auto e = entries();
    std::string types;
    for (const Entry& x : e) types += x.fieldtype;
    EXPECT_EQ(types, "CDFLNCCN");
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[2].decimals, 3);
    EXPECT_EQ(e[5].width, 8);
}

TEST_F(Import, MemoFieldIsRecorded) {
    make_table("NOTES", {{"ID", 'N', 4, 0}, {"TEXT", 'M', 10, 0}});
    ASSERT_GE(open_dict_table(), 0);
    import_one("NOTES");
    kit_close_all();
    const std::vector<Entry> want = {{1, "NOTES", "ID", "N", 4, 0}, {2, "NOTES", "TEXT", "M", 10, 0}};
    EXPECT_EQ(entries(), want);
}

// ORDERS.DBF exists, yet neither orders.txt nor "ORDERS." falls back to it: a dot in the file
// name, even a trailing one, means that no extension is added. An empty path is passed over the
// same way, without message or key wait.
TEST_F(Import, MissingFilesAreSkippedSilently) {
    make_table("ORDERS", kOrders);
    ASSERT_GE(open_dict_table(), 0);
    CaptureStdout();
    CaptureStderr();
    for (const char* p : {"nosuch", "nosuch.dbf", "orders.txt", "ORDERS.", ""}) import_one(p);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(key_waits(), 0);
    kit_close_all();
    EXPECT_TRUE(entries().empty());
}

// The dot that counts is one in the last part of the path. Taking the one in v1.2 for an extension
// would leave orders without .DBF and so not found. The stored name holds no directory.
TEST_F(Import, ExtensionIsAddedWhenOnlyTheDirectoryHasADot) {
    std::filesystem::create_directory("v1.2");
    make_table("v1.2/ORDERS", kTwo);
    ASSERT_GE(open_dict_table(), 0);
    import_one("./v1.2/orders");
    kit_close_all();
    const std::vector<Entry> want = {{1, "ORDERS", "CODE", "C", 4, 0}, {2, "ORDERS", "QTY", "N", 3, 0}};
    EXPECT_EQ(entries(), want);
}

TEST_F(Import, FilesTheKitCannotOpenAreReportedAndLeftAlone) {
    make_table("GOOD", kTwo);
    // Kept in order to cut a table short: 40 bytes are the 32-byte header and the first 8 bytes of
    // a field descriptor.
    const std::string good = read_file("GOOD.DBF");
    struct Bad {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"JUNK.DBF", "this is not a dBASE table at all, only some text\n"},
        {"CUT.DBF", good.substr(0, 40)},   // header cut inside the field descriptors
        {"EMPTY.DBF", ""},
    };
    for (const Bad& b : bad) write_file(b.name, b.bytes);
    ASSERT_GE(open_dict_table(), 0);
    import_one("GOOD");
    const int dict = kit_ref(DICT_TABLE);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // key_waits() keeps counting through the loop, so each file is checked by the difference.
        const int waits = key_waits();
        CaptureStderr();
        import_one(b.name);
        EXPECT_EQ(GetCapturedStderr(), "\nUnable to open the specified file.  Press a key to continue.");
        EXPECT_EQ(key_waits(), waits + 1);
        // The reference left by the earlier import of GOOD must not survive a failed one, or a
        // caller would take GOOD for the table just asked for.
        EXPECT_EQ(import_state().imported_ref, -1);
        EXPECT_EQ(kit_select(-1), dict) << "the dictionary stays current";
    }
    EXPECT_FALSE(kit_errors().empty()) << "the kit reported its open failures";
    // A table that opens is still imported after three failures. The last entry is number 4, 2 +
    // 2, so the failed files added nothing and used up no numbers.
    import_one("GOOD");
    kit_close_all();
    for (const Bad& b : bad) EXPECT_EQ(read_file(b.name), b.bytes) << b.name;
    const auto e = entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[3].entrynum, 4);
}

TEST_F(Import, UnreadableFileIsReported) {
    make_table("LOCKED", kTwo);
    std::filesystem::permissions("LOCKED.DBF", std::filesystem::perms::none);
    // Root can read a file whatever its permission bits, so the refusal can only be seen without
    // those rights.
    as_unprivileged([&] {
        ASSERT_GE(open_dict_table(), 0);
        CaptureStderr();
        import_one("LOCKED");
        EXPECT_EQ(GetCapturedStderr(), "\n The target file is not accessable.  Press a key to continue.");
        EXPECT_EQ(key_waits(), 1);
        kit_close_all();
        EXPECT_TRUE(entries().empty());
    });
}

// The unreadable table still appears in the list of matches, since its name is shown whether or
// not its import succeeds. The total counts entries, not tables: 2 from ALPHA and 1 from OMEGA.
TEST_F(Import, WildcardReportsAnUnreadableTableAndGoesOn) {
    make_table("ALPHA", kTwo);
    make_table("LOCKED", kTwo);
    make_table("OMEGA", {{"X", 'C', 1, 0}});
    std::filesystem::permissions("LOCKED.DBF", std::filesystem::perms::none);
    as_unprivileged([&] {
        std::string err;
        const std::string out = run_wild("*.DBF", &err);
        EXPECT_EQ(out, "\n\tEntry # 1\t*.DBF ALPHA.DBF  LOCKED.DBF  OMEGA.DBF \n\t 3 entries.\t");
        EXPECT_EQ(err, "\n The target file is not accessable.  Press a key to continue.");
        EXPECT_EQ(key_waits(), 1);
        const std::vector<std::string> want = {"ALPHA.CODE", "ALPHA.QTY", "OMEGA.X"};
        EXPECT_EQ(tables_of(entries()), want);
    });
}

TEST_F(Import, NothingIsAppendedWithoutTheDictionary) {
    // The source has the dictionary's field names; with no dictionary open
    // the entries must not land in the source itself.
    make_table("LOOKS", {{"ENTRYNUM", 'N', 5, 0}, {"DBFNAME", 'C', 13, 0}, {"FIELDNAME", 'C', 10, 0},
                         {"FIELDTYPE", 'C', 1, 0}, {"WIDTH", 'N', 3, 0}, {"DECIMALS", 'N', 2, 0}});
    const std::string before = read_file("LOOKS.DBF");
    // open_dict_table is left out on purpose. Both ways of importing are tried, and neither may
    // change a byte of LOOKS or create a dictionary.
    import_one("LOOKS");
    koral_state().selected_path = "*.DBF";
    import_wild();
    kit_close_all();
    EXPECT_EQ(read_file("LOOKS.DBF"), before);
    EXPECT_FALSE(file_exists("DBFDATA.DBF"));
}

// The order is by byte value, so the lower-case beta.dbf comes after GAMMA.DBF. The pattern
// matches in any case, and the list shows names as they are on disk while the entries hold BETA.
// The total is 2 + 4 + 1 = 7.
TEST_F(Import, WildcardImportsEveryTableInNameOrderButTheDictionaryFiles) {
    make_table("ALPHA", kTwo);
    make_table("GAMMA", kOrders);
    make_table("BETA", {{"B1", 'L', 1, 0}});
    std::filesystem::rename("BETA.DBF", "beta.dbf");
    // The text is no table, so an attempt to open it would leave a kit error and fail the check at
    // the end of the test.
    write_file("DBFNAMES.DBF", "reserved, never read");
    write_file("NOTES.TXT", "not matched");
    const std::string out = run_wild("*.dbf");
    EXPECT_EQ(out, "\n\tEntry # 1\t*.dbf ALPHA.DBF  GAMMA.DBF  beta.dbf \n\t 7 entries.\t");
    const auto e = entries();
    const std::vector<std::string> want = {"ALPHA.CODE", "ALPHA.QTY", "GAMMA.ORDNUM", "GAMMA.CUST",
                                           "GAMMA.ODATE", "GAMMA.AMOUNT", "BETA.B1"};
    EXPECT_EQ(tables_of(e), want);
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].entrynum, static_cast<long>(i + 1));
    EXPECT_EQ(koral_state().selected_path, "") << "cleared after the run";
    EXPECT_EQ(koral_state().current_db, "beta.dbf");
    EXPECT_TRUE(kit_errors().empty());
}

// import_one leaves its table open, so the wildcard import has to close each one and select the
// dictionary again. run_wild would close everything and hide this.
TEST_F(Import, WildcardClosesEachImportedTable) {
    make_table("ALPHA", kTwo);
    make_table("GAMMA", kTwo);
    ASSERT_GE(open_dict_table(), 0);
    koral_state().selected_path = "*.DBF";
    CaptureStdout();
    import_wild();
    GetCapturedStdout();
    EXPECT_EQ(kit_ref("ALPHA.DBF"), -1);
    EXPECT_EQ(kit_ref("GAMMA.DBF"), -1);
    EXPECT_GE(kit_ref(DICT_TABLE), 0);
    EXPECT_EQ(kit_select(-1), kit_ref(DICT_TABLE));
}

// The backslash works as a directory separator, and DATA finds Data. The heading repeats the path
// as typed, the matches appear without their directory, and LOCAL in the current directory is left
// out.
TEST_F(Import, WildcardInAnotherDirectoryAnyCase) {
    std::filesystem::create_directory("Data");
    make_table("Data/ONE", kTwo);
    make_table("Data/TWO", {{"X", 'C', 1, 0}});
    make_table("LOCAL", kTwo);
    const std::string out = run_wild("DATA\\*.Dbf");
    EXPECT_EQ(out, "\n\tEntry # 1\tDATA\\*.Dbf ONE.DBF  TWO.DBF \n\t 3 entries.\t");
    const std::vector<std::string> want = {"ONE.CODE", "ONE.QTY", "TWO.X"};
    EXPECT_EQ(tables_of(entries()), want);
}

// The heading gives the count before the import, 2 from the first run, and the last line the count
// after it, 4.
TEST_F(Import, EntryLineShowsTheCurrentCount) {
    make_table("ALPHA", kTwo);
    run_wild("ALPHA*");
    const std::string out = run_wild("ALPHA*");
    // The second import says that the table's entries were added again.
    EXPECT_EQ(out, "\n\tEntry # 2\tALPHA* ALPHA.DBF \n\tALPHA had 2 entries already: its entries were added again.\t"
                   "\n\t 4 entries.\t");
}

// Replacing removes every entry of the table, whatever the case of its
// name, and nothing of the others; the new fields follow the kept entries.
TEST_F(Import, ReplaceDropsTheTablesOldEntriesAndKeepsTheOthers) {
    make_table("ALPHA", kTwo);
    make_table("BETA", {{"X", 'C', 1, 0}});
    run_wild("*.DBF");
    std::remove("ALPHA.DBF");
    // The new table has one field of another name, so old and new entries can be told apart.
    // BETA.X comes first afterwards because the new entry is appended behind the kept ones.
    make_table("ALPHA", {{"NEWF", 'C', 7, 0}});
    ASSERT_GE(open_dict_table(), 0);
    import_state().again = IMPORT_REPLACE;
    CaptureStdout();
    import_one("alpha.dbf");
    const std::string out = GetCapturedStdout();
    // The mode lives in the shared import state and not in the call, so it is put back to adding.
    import_state().again = IMPORT_ADD;
    kit_close_all();
    EXPECT_EQ(out, "");
    const std::vector<std::string> want = {"BETA.X", "ALPHA.NEWF"};
    EXPECT_EQ(tables_of(entries()), want);
    EXPECT_EQ(entries().back().width, 7);
    EXPECT_FALSE(import_state().stopped);
}

// Digits sort before letters, so 1ST.DBF is the first match, and a table name may not start with a
// digit. The search ends there: the heading is already written, but GOOD is not imported and no
// total follows.
TEST_F(Import, InvalidFirstMatchEndsTheSearchSilently) {
    make_table("1ST", kTwo);
    make_table("GOOD", kTwo);
    std::string err;
    const std::string out = run_wild("*.DBF", &err);
    EXPECT_EQ(out, "\n\tEntry # 1\t*.DBF");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(entries().empty());
}

// The hyphen makes my-table.dbf as invalid a name as 1ST.DBF, but it comes second, after GOOD.DBF,
// and is imported all the same.
TEST_F(Import, OnlyTheFirstMatchIsCheckedForItsName) {
    make_table("GOOD", kTwo);
    make_table("MY-TABLE", {{"X", 'C', 1, 0}});
    std::filesystem::rename("MY-TABLE.DBF", "my-table.dbf");
    const std::string out = run_wild("*.dbf");
    EXPECT_EQ(out, "\n\tEntry # 1\t*.dbf GOOD.DBF  my-table.dbf \n\t 3 entries.\t");
    const std::vector<std::string> want = {"GOOD.CODE", "GOOD.QTY", "MY-TABLE.X"};
    EXPECT_EQ(tables_of(entries()), want);
}

TEST_F(Import, NoMatchShowsTheMessageOrTwoBells) {
    struct Case {
        std::string path;
        std::string err;
        int waits;
    } cases[] = {
        {"*.XYZ", "\n*.XYZ was not found.  Tap a key to continue. ", 1},
        {std::string(49, 'd') + "/*.DB", "", 1},   // 54 characters: still the message
        {std::string(50, 'd') + "/*.DB", "\a\a", 0},
    };
    // The message repeats the long path, so it is put together from the path itself.
    cases[1].err = "\n" + cases[1].path + " was not found.  Tap a key to continue. ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int waits = key_waits();
        std::string err;
        EXPECT_EQ(run_wild(c.path, &err), "");
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(key_waits() - waits, c.waits);
    }
    EXPECT_EQ(cases[1].path.size(), 54u);
}

// An & anywhere stops the import before the heading, with a wildcard or without.
TEST_F(Import, PathWithAmpersandIsNotImported) {
    make_table("ALPHA", kTwo);
    EXPECT_EQ(run_wild("*.DBF &"), "");
    EXPECT_EQ(run_wild("ALPHA&"), "");
    EXPECT_TRUE(entries().empty());
}

// Without a wildcard the heading shows the path as typed, and neither a list of matches nor a
// total follows.
TEST_F(Import, PathWithoutWildcardImportsOneTableWithTheEntryLine) {
    make_table("ALPHA", kTwo);
    const std::string out = run_wild("alpha");
    EXPECT_EQ(out, "\n\tEntry # 1\talpha");
    EXPECT_EQ(entries().size(), 2u);
}

// Letters are accepted in either case, and anything else becomes C, including a byte outside
// ASCII, which is negative where char is signed. A valid name starts with a letter, and
// underscores and digits may follow. Reserved names are compared whole, without directory or case,
// so DBFDATA2.DBF is free.
TEST_F(Import, TypeAndNameHelpers) {
    EXPECT_EQ(dict_type_letter('C'), 'C');
    EXPECT_EQ(dict_type_letter('m'), 'M');
    EXPECT_EQ(dict_type_letter('B'), 'C');
    EXPECT_EQ(dict_type_letter('0'), 'C');
    EXPECT_EQ(dict_type_letter('\xE9'), 'C');
    struct Name {
        const char* name;
        bool valid;
    } names[] = {{"ORDERS.DBF", true}, {"a_b.c", true}, {"X1", true}, {"1ST.DBF", false},
                 {"_X.DBF", false}, {"MY-T.DBF", false}, {"A B.DBF", false}, {"", false}};
    for (const Name& n : names) EXPECT_EQ(valid_table_name(n.name), n.valid) << n.name;
    EXPECT_TRUE(reserved_table_name("dbfdata.dbf"));
    EXPECT_TRUE(reserved_table_name("sub/DbfNames.Dbf"));
    EXPECT_FALSE(reserved_table_name("DBFDATA2.DBF"));
}

// 32767 is the largest signed 16-bit value, so the next two entries show that the numbers are not
// held in 16 bits.
TEST_F(Import, EntryNumbersGoPast32767) {
    // A dictionary already holding 32,767 entries numbered 1 to 32767
    // (records written straight into the file, its indexes made from them).
    ASSERT_GE(open_dict_table(), 0);
    kit_close_all();
    // The indexes made with the empty table know nothing of the records written below, so they are
    // removed before the dictionary is opened again.
    for (const DictIndex& ix : dict_indexes) std::remove((std::string(ix.name) + ".NDX").c_str());
    std::string file = read_file("DBFDATA.DBF");
    ASSERT_FALSE(file.empty());
    // The end mark has to go before records are added, or it would stand in front of them; it is
    // written back after the last one.
    if (file.back() == '\x1A') file.pop_back();
    const uint32_t n = 32767;
    // The header holds the record count in bytes 4 to 7, lowest byte first: 32767 is 0x7FFF,
    // stored as FF 7F 00 00.
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    for (uint32_t r = 1; r <= n; ++r) {
        char num[8];
        std::snprintf(num, sizeof num, "%5u", r);
        // A blank first byte marks a record as not deleted. The entry number follows in the next
        // five columns, right-aligned, and the other fields stay blank.
        std::string rec(DICT_DBF_RECORD_LENGTH, ' ');
        rec.replace(1, 5, num);
        file += rec;
    }
    file += '\x1A';
    write_file("DBFDATA.DBF", file);
    make_table("ALPHA", kTwo);
    ASSERT_GE(open_dict_table(), 0);
    import_one("ALPHA");
    kit_close_all();
    const auto e = entries();
    ASSERT_EQ(e.size(), 32769u);
    // Counted from zero, e[32767] is the first entry after the prepared ones, the CODE field of
    // ALPHA.
    EXPECT_EQ(e[32767].entrynum, 32768);
    EXPECT_EQ(e[32768].entrynum, 32769);
    EXPECT_EQ(e[32768].fieldname, "QTY");
}

TEST_F(Import, TwoFilesGivingOneNameTheSecondIsRefusedNamingBoth) {
    make_table("customer_accounts.dbf", kTwo);
    make_table("customer_accomp.dbf", {{"X", 'C', 1, 0}});
    make_table("customer.dbf", {{"Y", 'C', 1, 0}});
    std::string err;
    const std::string out = run_wild("*.dbf", &err);
    // Name order: customer, customer_accomp, customer_accounts.
    EXPECT_NE(err.find("customer_accomp.dbf and customer_accounts.dbf both give the name CUSTOMER_ACCO; "
                       "customer_accounts.dbf is not imported."), std::string::npos) << err;
    const std::vector<std::string> want = {"CUSTOMER.Y", "CUSTOMER_ACCO.X"};
    EXPECT_EQ(tables_of(entries()), want);
}
