// The field cross-reference of a dictionary with agreeing and disagreeing
// uses, and of the tables of a directory, read line by line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "compare_fixture.h"
#include "catalog/xref.h"

namespace {

using Lines = std::vector<std::string>;

// Each use of a name gives one line and the summary comes last, so a cross-reference without names
// still gives one line.
Lines xref_lines(const CrossReference& c) {
    Lines out;
    for (const XrefName& n : c.names)
        for (const XrefUse& u : n.uses) out.push_back(xref_line(n, u));
    out.push_back(xref_summary(c));
    return out;
}

// Inherits the temporary directory and the dictionary and table writers, and adds the step from
// the dictionary on disk to its cross-reference.
class XrefTest : public CompareTest {
protected:
    CrossReference of_dictionary() {
        std::vector<DictDatabase> dbs;
        std::string error;
        // This is EXPECT and not ASSERT because a fatal assertion returns without a value, which a
        // function with a result does not allow. After a failure the cross-reference is built from
        // whatever was read.
        EXPECT_EQ(read_dict_databases("", dbs, error), 0) << error;
        return cross_reference(dbs);
    }
};

// Names are joined without regard to case, so "name" of ORDERS and "NAME" of CUSTOMER are one
// entry, written in capitals. The uses of a name follow in database order, not in entry order.
// When uses disagree, each of them is marked, since nothing says which one is right. For PRICE the
// decimals alone are enough: N(8,2) against N(8,1). CUSTNO, NAME, ORDERNO and PRICE make the 4
// shared names, and CUSTNO and PRICE the 2 that disagree.
TEST_F(XrefTest, EveryNameInNameOrderWithTheUsesThatDisagreeMarked) {
    dictionary({
        {"ORDERS", "ORDERNO", 'N', 6, 0},
        {"ORDERS", "CUSTNO", 'C', 6, 0},
        {"ORDERS", "name", 'C', 30, 0},
        {"CUSTOMER", "CUSTNO", 'N', 5, 0},
        {"CUSTOMER", "NAME", 'C', 30, 0},
        {"CUSTOMER", "CITY", 'C', 15, 0},
        {"PARTS", "PRICE", 'N', 8, 1},
        {"ITEMS", "ORDERNO", 'N', 6, 0},
        {"ITEMS", "QTY", 'N', 5, 0},
        {"ITEMS", "PRICE", 'N', 8, 2},
    });
    EXPECT_EQ(xref_lines(of_dictionary()), (Lines{
                                               "CITY       CUSTOMER      C(15)",
                                               "CUSTNO     CUSTOMER      N(5)     differs",
                                               "CUSTNO     ORDERS        C(6)     differs",
                                               "NAME       CUSTOMER      C(30)",
                                               "NAME       ORDERS        C(30)",
                                               "ORDERNO    ITEMS         N(6)",
                                               "ORDERNO    ORDERS        N(6)",
                                               "PRICE      ITEMS         N(8,2)   differs",
                                               "PRICE      PARTS         N(8,1)   differs",
                                               "QTY        ITEMS         N(5)",
                                               "6 field names, 4 used in more than one database, 2 disagree",
                                           }));
}

// Disagreement is judged between uses and sharing between databases. A has two uses, C(1) and
// C(2), both in T, so it disagrees while its table count stays 1 and the summary shows 0 shared
// names.
TEST_F(XrefTest, ANameTwiceInOneDatabaseIsOneTableAndCanDisagreeThere) {
    dictionary({{"T", "A", 'C', 1, 0}, {"T", "A", 'C', 2, 0}, {"U", "B", 'D', 8, 0}});
    const CrossReference c = of_dictionary();
    EXPECT_EQ(xref_lines(c), (Lines{"A          T             C(1)     differs", "A          T             C(2)     differs",
                                    "B          U             D(8)",
                                    "2 field names, 0 used in more than one database, 1 disagrees"}));
    // The size is asserted before the names are indexed.
    ASSERT_EQ(c.names.size(), 2u);
    EXPECT_EQ(c.names[0].tables, 1);
    // The position is the place of the field among the entries of its database, counted from 1.
    EXPECT_EQ(c.names[0].uses[1].position, 2);
}

// A dictionary without records is read successfully and is not an error. The summary uses the
// plural for 0.
TEST_F(XrefTest, AnEmptyDictionaryCountsNothing) {
    dictionary({});
    EXPECT_EQ(xref_lines(of_dictionary()), (Lines{"0 field names, 0 used in more than one database, 0 disagree"}));
}

// Before the filter there are two names, both shared, and A disagrees with C(1) against C(2). Once
// A is dropped the summary has to say 1 name, 1 shared and 0 disagreeing, so the totals must be
// worked out from the names that remain.
TEST_F(XrefTest, TheRangeKeepsSomeNamesAndCountsThemAgain) {
    dictionary({{"T", "A", 'C', 1, 0}, {"T", "B", 'C', 1, 0}, {"U", "A", 'C', 2, 0}, {"U", "B", 'C', 1, 0}});
    const CrossReference c = xref_filter(of_dictionary(), [](const XrefName& n) { return n.name >= "B"; });
    EXPECT_EQ(xref_lines(c), (Lines{"B          T             C(1)", "B          U             C(1)",
                                    "1 field name, 1 used in more than one database, 0 disagree"}));
}

// Here the fields come from the table files, so the entry NOTSHOWN must not appear, and neither
// must the fields of DBFDATA.DBF itself, which lies in the same directory. The table made as
// "cust" is listed as CUST.
TEST_F(XrefTest, TheTablesOfADirectoryAndNotTheDictionaryItself) {
    dictionary({{"T", "NOTSHOWN", 'C', 1, 0}});
    table("cust", {kit_field_def("CUSTNO", 'N', 5), kit_field_def("NAME", 'C', 20)});
    table("ORDERS", {kit_field_def("CUSTNO", 'N', 5), kit_field_def("TOTAL", 'N', 9, 2)});
    // A file that cannot be read is put on a list of its own, and the call still succeeds with the
    // other tables.
    std::ofstream("BROKEN.DBF") << "not a table";
    std::vector<DictDatabase> dbs;
    std::vector<std::string> unreadable;
    std::string error;
    ASSERT_EQ(read_table_databases("", dbs, unreadable, error), 0) << error;
    EXPECT_EQ(xref_lines(cross_reference(dbs)), (Lines{
                                                    "CUSTNO     CUST          N(5)",
                                                    "CUSTNO     ORDERS        N(5)",
                                                    "NAME       CUST          C(20)",
                                                    "TOTAL      ORDERS        N(9,2)",
                                                    "3 field names, 1 used in more than one database, 0 disagree",
                                                }));
    ASSERT_EQ(unreadable.size(), 1u);
    // The kit's reason follows the file name and is not compared.
    EXPECT_EQ(unreadable[0].rfind("BROKEN.DBF: ", 0), 0u) << unreadable[0];
    // A missing directory, unlike a bad table, fails the whole call.
    EXPECT_EQ(read_table_databases("no/such/dir", dbs, unreadable, error), -1);
    EXPECT_EQ(error, "no directory no/such/dir");
}

}  // namespace
