// The report's ranges: which records pass, where an ordered report stops,
// and the search record an ordered report starts from.
#include "report/report_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Checks the report's range functions on records built in memory, without a table or file. rec()
// makes a record from an entry number and two names; the tests hand it with a ReportSettings to
// range_pass for filtering, range_stop for the end of an ordered report and range_seek_record for
// its start. Within a test the settings are changed step by step, so later expectations rest on
// earlier assignments.
DictRecord rec(int32_t entry, const char* db, const char* field) {
    DictRecord r{};
    r.entrynum = entry;
    // A name as long as the array leaves no terminating zero; a shorter one is followed by the
    // zeros from r{}.
    std::memcpy(r.dbfname, db, std::min(std::strlen(db), sizeof r.dbfname));
    std::memcpy(r.fieldname, field, std::min(std::strlen(field), sizeof r.fieldname));
    return r;
}

TEST(Range, NameRanges) {
    const struct {
        const char* name;
        const char* from;
        const char* to;
        bool pass;
    } cases[] = {
        {"ORDERS", "ORDERS", "", true},        // To empty: equal to From only
        {"ORDERS2", "ORDERS", "", false},
        {"ORDER", "ORDERS", "", false},
        {"ORDERS", "", "ORDERS", true},        // From empty: equal to To only
        {"ORDERSX", "", "ORDERS", false},
        {"", "", "", true},                    // both empty: only empty names
        {"A", "", "", false},
        {"B", "A", "C", true},
        {"A", "A", "C", true},
        {"C", "A", "C", true},
        {"CA", "A", "C", false},               // a longer name ranks above its prefix
        {"ABC", "ABC", "ABC", true},
        {"ABCD", "ABC", "ABC", false},
        {"AB", "ABC", "ABD", false},           // a name that is a prefix of From ranks below it
        {"\xE9T", "A", "Z", false},            // bytes compare by their codes, 0xE9 above "Z"
        {"\xE9T", "A", "\xFF", true},
    };
    // The bytes must be compared as unsigned: as a signed char 0xE9 is -23 and would rank below
    // "A" (65).
    for (const auto& c : cases)
        EXPECT_EQ(name_in_range(c.name, c.from, c.to), c.pass) << c.name << " " << c.from << ".." << c.to;
}

TEST(Range, EveryRangeMustPassWhateverTheOrder) {
    ReportSettings s;
    EXPECT_TRUE(range_pass(s, rec(5, "X", "Y"))) << "ranges that are off pass everything";

    // The flag is inverted: 0 switches a range on.
    s.range_off[RANGE_ENTRY] = 0;
    s.entry_from = 10;
    s.entry_to = 20;
    EXPECT_FALSE(range_pass(s, rec(9, "X", "Y")));
    EXPECT_TRUE(range_pass(s, rec(10, "X", "Y")));
    EXPECT_TRUE(range_pass(s, rec(20, "X", "Y")));
    EXPECT_FALSE(range_pass(s, rec(21, "X", "Y")));

    s.range_off[RANGE_DBNAME] = 0;
    // db_to stays empty, so only CUST itself passes, not names that begin with it.
    s.db_from = "CUST";
    EXPECT_TRUE(range_pass(s, rec(15, "CUST", "Y")));
    EXPECT_FALSE(range_pass(s, rec(15, "CUSTOMER", "Y")));

    s.range_off[RANGE_FIELD] = 0;
    s.field_from = "A";
    s.field_to = "M";
    EXPECT_TRUE(range_pass(s, rec(15, "CUST", "CITY")));
    EXPECT_FALSE(range_pass(s, rec(15, "CUST", "NAME")));
    // Both names pass, but 25 lies outside 10 to 20, and one failing range is enough to reject the
    // record.
    EXPECT_FALSE(range_pass(s, rec(25, "CUST", "CITY")));

    // A range switched off again passes everything, whatever its values.
    s.range_off[RANGE_ENTRY] = 1;
    EXPECT_TRUE(range_pass(s, rec(25, "CUST", "CITY")));
}

TEST(Range, AFullThirteenCharacterNameIsComparedWhole) {
    ReportSettings s;
    s.range_off[RANGE_DBNAME] = 0;
    // Thirteen characters fill dbfname without a terminating zero, so the comparison has to stop
    // at the array's size.
    s.db_from = "ABCDEFGHIJKLM";
    EXPECT_TRUE(range_pass(s, rec(1, "ABCDEFGHIJKLM", "F")));
    EXPECT_FALSE(range_pass(s, rec(1, "ABCDEFGHIJKL", "F")));
}

TEST(Range, TheOrderedRangeStopsAboveItsUpperEnd) {
    ReportSettings s;
    EXPECT_FALSE(range_stop(s, rec(99999, "ZZZ", "ZZZ"))) << "no ordered range: never";

    // The range's off flag is not cleared here: ordered_range alone decides which value is tested
    // for the stop.
    s.ordered_range = RANGE_ENTRY;
    s.entry_to = 50;
    EXPECT_FALSE(range_stop(s, rec(50, "", "")));
    EXPECT_TRUE(range_stop(s, rec(51, "", "")));

    s.ordered_range = RANGE_DBNAME;
    s.db_from = "B";
    EXPECT_FALSE(range_stop(s, rec(1, "B", ""))) << "without To the stop is above From";
    EXPECT_TRUE(range_stop(s, rec(1, "BA", "")));
    s.db_to = "D";
    EXPECT_FALSE(range_stop(s, rec(1, "D", "")));
    EXPECT_TRUE(range_stop(s, rec(1, "DA", "")));

    s.ordered_range = RANGE_FIELD;
    s.field_from = "NAME";
    EXPECT_TRUE(range_stop(s, rec(1, "", "NAMES")));
    EXPECT_FALSE(range_stop(s, rec(1, "", "NAME")));
}

TEST(Range, TheSearchRecordTakesEveryFromValue) {
    ReportSettings s;
    s.entry_from = 42;
    s.db_from = "A_VERY_LONG_DATABASE_NAME";
    s.field_from = "FIELDNAME_TOO_LONG";
    // Starts with old values in the record, so that a key left unset would be noticed.
    DictRecord r = rec(7, "OLD", "OLD");
    r.width = 9;
    range_seek_record(s, r);
    EXPECT_EQ(r.entrynum, 42);
    EXPECT_EQ(std::string(r.dbfname, 13), "A_VERY_LONG_D");
    EXPECT_EQ(std::string(r.fieldname, 10), "FIELDNAME_");
    EXPECT_EQ(r.width, 9) << "the rest of the record stays";
    s.db_from = "AB";
    range_seek_record(s, r);
    // The shorter name must clear what the longer one left behind: without the zero the third byte
    // would still be the V of "A_VERY_LONG_D". The explicit length keeps that zero in the expected
    // string.
    EXPECT_EQ(std::string(r.dbfname, 3), std::string("AB\0", 3));
}

}  // namespace
