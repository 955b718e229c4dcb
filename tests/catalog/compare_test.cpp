// The comparison of dictionary and tables on a directory prepared with
// every kind of difference, read line by line; the first run of entries;
// foreign and damaged tables; a dictionary the program holds open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "compare_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Databases come out by name, whatever order their entries have, and the tables without entries
// follow. Within ORDERS the dictionary's fields come in entry order and REMARK, known to the table
// alone, comes last. CUSTNO stands second in the dictionary and third in the table but gets no
// line: ORDERNO, CUSTNO and PRICE keep their order among themselves, and moving SHIPPED alone
// explains the rest. GONE, which has no table, counts among the 2 that differ. DBFDATA.DBF lies in
// the same directory and is not reported as an extra table.
TEST_F(CompareTest, EveryKindOfDifferenceInDatabaseOrder) {
    dictionary({
        {"ORDERS", "ORDERNO", 'N', 6, 0},
        {"ORDERS", "CUSTNO", 'N', 5, 0},
        {"ORDERS", "PRICE", 'N', 8, 2},
        {"ORDERS", "NOTE", 'M', 10, 0},
        {"ORDERS", "SHIPPED", 'D', 8, 0},
        {"CUSTOMER", "NAME", 'C', 20, 0},
        {"CUSTOMER", "CITY", 'C', 15, 0},
        {"GONE", "X", 'C', 1, 0},
        {"parts", "PARTNO", 'C', 8, 0},
        {"parts", "QTY", 'N', 5, 0},
        {"parts", "COST", 'N', 9, 2},
    });
    // ORDERS: PRICE wider with other decimals, NOTE missing, SHIPPED now
    // before CUSTNO, REMARK added, ORDERNO a character field.
    table("ORDERS", {kit_field_def("ORDERNO", 'C', 6), kit_field_def("SHIPPED", 'D', 8), kit_field_def("CUSTNO", 'N', 5),
                     kit_field_def("PRICE", 'N', 10, 3), kit_field_def("REMARK", 'C', 30)});
    table("CUSTOMER", {kit_field_def("NAME", 'C', 20), kit_field_def("CITY", 'C', 15)});
    // Found without regard to case, fields compared without regard to case.
    table("Parts", {kit_field_def("partno", 'C', 8), kit_field_def("qty", 'N', 5), kit_field_def("cost", 'N', 9, 2)});
    table("EXTRA", {kit_field_def("A", 'C', 1)});
    EXPECT_EQ(lines(), (Lines{
        "CUSTOMER: agrees with CUSTOMER.DBF (2 fields)",
        "GONE: no table GONE.DBF",
        "ORDERS: field ORDERNO: type N in the dictionary, C in the table",
        "ORDERS: field PRICE: width 8 in the dictionary, 10 in the table",
        "ORDERS: field PRICE: decimals 2 in the dictionary, 3 in the table",
        "ORDERS: field NOTE M(10) only in the dictionary",
        "ORDERS: field SHIPPED: position 5 in the dictionary, 2 in the table",
        "ORDERS: field REMARK C(30) only in the table",
        "parts: agrees with Parts.DBF (3 fields)",
        "EXTRA.DBF: table not in the dictionary",
        "4 databases compared: 2 agree, 2 differ; 1 table not in the dictionary",
    }));
}

// B goes from place 2 to 3 and C from 3 to 4, yet neither is reported, because the order of the
// shared fields counts and not their absolute places.
TEST_F(CompareTest, AFieldAddedInTheMiddleMovesNoOther) {
    dictionary({{"T", "A", 'C', 1, 0}, {"T", "B", 'C', 1, 0}, {"T", "C", 'C', 1, 0}});
    table("T", {kit_field_def("A", 'C', 1), kit_field_def("NEW", 'C', 1), kit_field_def("B", 'C', 1), kit_field_def("C", 'C', 1)});
    EXPECT_EQ(lines(), (Lines{"T: field NEW C(1) only in the table",
                              "1 database compared: 0 agree, 1 differs; 0 tables not in the dictionary"}));
}

// By entry number T reads FIRST C(1), SECOND C(2), FIRST C(9), AGAIN C(9). The first two match the
// table, so the later pair is left over. Taken in record order, SECOND would come before FIRST and
// a position line would appear.
TEST_F(CompareTest, EveryEntryInEntryNumberOrder) {
    // Records out of entry-number order; T's entries 4-5 come after U's and
    // count as well; a deleted entry and a blank one are passed over.
    dictionary({{"T", "SECOND", 'C', 2, 0},
                {"T", "FIRST", 'C', 1, 0},
                {"U", "ONLY", 'C', 1, 0},
                {"T", "FIRST", 'C', 9, 0},
                {"T", "AGAIN", 'C', 9, 0},
                {"T", "DROPPED", 'C', 3, 0},
                {"", "", ' ', 0, 0}},
               {2, 1, 3, 4, 5, 0, 0}, {6});
    table("T", {kit_field_def("FIRST", 'C', 1), kit_field_def("SECOND", 'C', 2)});
    table("U", {kit_field_def("ONLY", 'C', 1)});
    EXPECT_EQ(lines(), (Lines{"T: field FIRST C(9) only in the dictionary", "T: field AGAIN C(9) only in the dictionary",
                              "U: agrees with U.DBF (1 field)",
                              "2 databases compared: 1 agrees, 1 differs; 0 tables not in the dictionary"}));
}

// The longest run of fields that keeps its order stays put and the others count as moved. For A B
// C D against A D B C that run is A B C, so D alone is moved. For the reversed table each run is
// one field long; A, the first in the dictionary, is the one kept. In the last case X is an added
// field and B has not moved.
TEST_F(CompareTest, OnlyTheFieldsOutOfOrderAreMoved) {
    struct Case {
        std::vector<const char*> dict, disk, moved;
    } cases[] = {
        {{"A", "B", "C", "D"}, {"B", "C", "D", "A"}, {"A"}},
        {{"A", "B", "C", "D"}, {"A", "D", "B", "C"}, {"D"}},
        {{"A", "B", "C", "D"}, {"D", "C", "B", "A"}, {"B", "C", "D"}},
        {{"A", "B"}, {"A", "X", "B"}, {}},
    };
    for (const Case& c : cases) {
        kit_reset();
        // The cases share one directory, so the tables of the case before are removed here. On the
        // first pass neither file exists, which is why the results are not checked.
        std::remove("DBFDATA.DBF");
        std::remove("T.DBF");
        std::vector<Entry> entries;
        for (const char* f : c.dict) entries.push_back({"T", f, 'C', 1, 0});
        dictionary(entries);
        std::vector<KitFieldDef> fields;
        for (const char* f : c.disk) fields.push_back(kit_field_def(f, 'C', 1));
        table("T", fields);
        Comparison cmp;
        std::string error;
        ASSERT_EQ(compare_tables("", cmp, error), 0);
        std::vector<std::string> moved;
        // Other kinds of item, such as the one for the added X, are skipped. The moved names are
        // expected in dictionary order.
        for (const CompareItem& it : cmp.items)
            if (it.kind == CompareKind::PositionDiffers) moved.push_back(it.field);
        EXPECT_EQ(moved, std::vector<std::string>(c.moved.begin(), c.moved.end())) << c.disk[0];
    }
}

// Names match without regard to case, so both entries fit the table's single field A. The first
// entry takes it, and the second is reported in its own spelling. The matched pair produces no
// line, which puts this one first.
TEST_F(CompareTest, AFieldTwiceInTheEntriesPairsOnce) {
    dictionary({{"T", "A", 'C', 1, 0}, {"T", "a", 'C', 1, 0}});
    table("T", {kit_field_def("A", 'C', 1)});
    EXPECT_EQ(lines()[0], "T: field a C(1) only in the dictionary");
}

TEST_F(CompareTest, ForeignDamagedAndReservedTables) {
    dictionary({{"FOX", "NAME", 'C', 10, 0}, {"BROKEN", "X", 'C', 1, 0}, {"SNEAKY/../FOX", "NAME", 'C', 10, 0}});
    table("FOX", {kit_field_def("NAME", 'C', 10)});
    // A FoxPro table is read as the kit reads it (read-only).
    {
        // Opening for both input and output keeps the file's content, so the put replaces just the
        // first byte. A plain output stream would empty the table.
        std::fstream f("FOX.DBF", std::ios::in | std::ios::out | std::ios::binary);
        f.put(static_cast<char>(0xF5));
    }
    std::ofstream("BROKEN.DBF") << "not a table at all, but long enough to look at";
    // This file is not a table and has no entries, yet it shows up neither as unreadable nor as a
    // table missing from the dictionary: the count in the summary stays 0.
    std::ofstream("DBFNAMES.DBF") << "reserved";
    Lines got = lines();
    // The size is asserted first because the lines below index into the result.
    ASSERT_EQ(got.size(), 4u);
    // Just the start is compared; the reason after the colon is left open.
    EXPECT_EQ(got[0].rfind("BROKEN: BROKEN.DBF cannot be read: ", 0), 0u) << got[0];
    EXPECT_EQ(got[1], "FOX: agrees with FOX.DBF (1 field)");
    // A name that would lead out of the directory finds nothing.
    EXPECT_EQ(got[2], "SNEAKY/../FOX: no table SNEAKY/../FOX.DBF");
    EXPECT_EQ(got[3], "3 databases compared: 1 agrees, 1 differs, 1 table cannot be read; "
                      "0 tables not in the dictionary");
    // An unreadable table becomes a line of the result and does not reach the error handler.
    EXPECT_EQ(errors, 0) << "the comparison showed kit errors";
}

// The directory to compare is an argument, so the test returns to the parent before it asks for
// "sub". The parent then serves both failures: first it has no DBFDATA.DBF, then it has one
// without the dictionary's fields. Both return -1, and the message tells them apart.
TEST_F(CompareTest, AnotherDirectoryAndMissingDictionary) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(chdir("sub"), 0);
    dictionary({{"T", "A", 'C', 1, 0}});
    table("T", {kit_field_def("A", 'C', 2)});
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(lines("sub")[0], "T: field A: width 1 in the dictionary, 2 in the table");
    Comparison c;
    std::string error;
    EXPECT_EQ(compare_tables("", c, error), -1);
    EXPECT_NE(error.find("DBFDATA.DBF"), std::string::npos) << error;
    table("DBFDATA", {kit_field_def("NAME", 'C', 10)});
    EXPECT_EQ(compare_tables("", c, error), -1);
    EXPECT_NE(error.find("not a dictionary"), std::string::npos) << error;
    EXPECT_EQ(errors, 0);
}

// The comparison must work while the program has the dictionary open and must leave no trace in
// that state. OTHER is made the current table, so a comparison that selects the dictionary for
// itself has to select OTHER again.
TEST_F(CompareTest, ADictionaryHeldOpenStaysWhereItStood) {
    dictionary({{"T", "A", 'C', 1, 0}, {"T", "B", 'C', 1, 0}});
    table("T", {kit_field_def("A", 'C', 1), kit_field_def("B", 'C', 1)});
    table("OTHER", {kit_field_def("A", 'C', 1)});
    int dict = kit_use("DBFDATA");
    ASSERT_GE(dict, 0);
    ASSERT_EQ(kit_index_create("DBFDAT2", "DBFNAME", 0, 0), 0);
    // Record 2 is neither the start nor a place a full read would end on by design, so the check
    // of kit_recno below notices a position that was not put back.
    ASSERT_EQ(kit_go(2), 0);
    int other = kit_use("OTHER");
    ASSERT_GE(other, 0);
    EXPECT_EQ(lines()[0], "T: agrees with T.DBF (2 fields)");
    // The argument -1 asks for the current table without changing it.
    EXPECT_EQ(kit_select(-1), other);
    EXPECT_GE(kit_ref("DBFDATA"), 0);
    kit_select(dict);
    EXPECT_EQ(kit_recno(), 2);
    EXPECT_GE(kit_index_select(-1), 0);
    EXPECT_EQ(errors, 0);
}

}  // namespace
