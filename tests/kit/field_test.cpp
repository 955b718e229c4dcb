// Fields: references that survive a change of the current table, round trips
// of every field type through the file, and the checks of kit_replace.
#include "kit_fixture.h"

using namespace kittest;

class FieldTest : public KitTest {};

// Closing and reopening the table between writing and reading makes the later checks see what the
// file holds, not the record buffer.
TEST_F(FieldTest, EveryTypeRoundTripsThroughTheFile) {
    ASSERT_GE(make("all", {def("c", 'C', 10), def("n", 'N', 9, 3), def("i", 'N', 5), def("f", 'F', 10, 4),
                           def("d", 'D', 8), def("l", 'L', 1), def("m", 'M', 10)}), 0);
    // Names are looked up without regard to case: the fields are defined in lower case, found here
    // in upper case and below in lower case.
    long c = kit_field_ref("C"), n = kit_field_ref("N"), i = kit_field_ref("I"), f = kit_field_ref("F"),
         d = kit_field_ref("D"), l = kit_field_ref("L"), m = kit_field_ref("M");
    kit_blank();
    ASSERT_EQ(kit_replace(c, "Hello"), 0);
    // N(9,3) rounds to three decimals and aligns right: -12.3456 becomes "-12.346", seven
    // characters, behind two blanks.
    ASSERT_EQ(kit_replace(n, "-12.3456"), 0);
    ASSERT_EQ(kit_replace_long(i, 31999), 0);
    ASSERT_EQ(kit_replace(f, "3.14159"), 0);
    ASSERT_EQ(kit_replace(d, "19920304"), 0);
    ASSERT_EQ(kit_replace(l, "y"), 0);
    std::string text = "First line\r\nsecond line";
    // This must come before the append, so that the appended record carries the memo's block
    // number; the memo field itself holds only that number, right-aligned in ten characters.
    ASSERT_EQ(kit_memo_write(m, 0, text.c_str(), long(text.size())), 0);
    ASSERT_EQ(kit_append(), 0);
    kit_blank();   // a second record, all empty
    ASSERT_EQ(kit_append(), 0);
    kit_close_all();

    ASSERT_GE(kit_use("all"), 0);
    // A reference dies with its table's closing, so each one is taken again after kit_use.
    c = kit_field_ref("c");
    n = kit_field_ref("n");
    i = kit_field_ref("i");
    f = kit_field_ref("f");
    d = kit_field_ref("d");
    l = kit_field_ref("l");
    m = kit_field_ref("m");
    ASSERT_EQ(kit_go(1), 0);
    EXPECT_EQ(kit_field_str(c), "Hello     ");
    EXPECT_EQ(kit_field_str(n), "  -12.346");
    EXPECT_DOUBLE_EQ(kit_field_double(n), -12.346);
    EXPECT_EQ(kit_field_long(i), 31999);
    EXPECT_EQ(kit_field_str(f), "    3.1416");
    EXPECT_EQ(kit_field_str(d), "19920304");
    EXPECT_EQ(kit_field_str(l), "T");
    EXPECT_EQ(kit_field_str(m), "         1");
    EXPECT_DOUBLE_EQ(kit_field_double(m), 1.0);   // the memo's block number
    char buf[100];
    // The count is 23 (10 + 2 + 11), so the CR LF inside the text comes back unchanged.
    EXPECT_EQ(kit_memo_read(m, 1, buf, sizeof buf), long(text.size()));
    EXPECT_EQ(std::string(buf), text);
    ASSERT_EQ(kit_go(2), 0);
    // A number never filled in reads as nine blanks, not as zero.
    EXPECT_EQ(kit_field_str(n), "         ");
    EXPECT_EQ(kit_field_str(d), "        ");
    EXPECT_EQ(kit_field_str(l), " ");
    // An empty memo still terminates the buffer, wiping out the start of the text read before.
    EXPECT_EQ(kit_memo_read(m, 2, buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(FieldTest, ReplaceChecksValuesAndLeavesTheFieldOnFailure) {
    ASSERT_GE(make("chk", {def("n", 'N', 4, 1), def("d", 'D', 8), def("l", 'L', 1), def("c", 'C', 3)}), 0);
    long n = kit_field_ref("N"), d = kit_field_ref("D"), l = kit_field_ref("L"), c = kit_field_ref("C");
    kit_blank();
    // The half rounds away from zero: 1.25 gives 1.3, not 1.2.
    ASSERT_EQ(kit_replace(n, "1.25"), 0);
    EXPECT_EQ(kit_field_str(n), " 1.3");
    EXPECT_EQ(kit_replace(n, "123"), -1);          // "123.0" does not fit in 4
    EXPECT_EQ(kit_error(), KIT_E_FIELD);
    EXPECT_EQ(kit_field_str(n), " 1.3");
    // The integer path adds the field's decimal too: "100.0" is five characters for a width of
    // four.
    EXPECT_EQ(kit_replace_long(n, 100), -1);
    EXPECT_EQ(kit_field_str(n), " 1.3");
    EXPECT_EQ(kit_replace(n, ""), 0);
    EXPECT_EQ(kit_field_str(n), "    ");
    // In turn: February 30, seven digits, no digits, month 13.
    for (const char* bad : {"19920230", "2024131", "abcdefgh", "20241301"}) {
        SCOPED_TRACE(bad);
        // A valid leap day is stored anew each round, so a refused value that changed the field
        // would show.
        kit_replace(d, "20240229");
        EXPECT_EQ(kit_replace(d, bad), -1);
        EXPECT_EQ(kit_field_str(d), "20240229");
    }
    EXPECT_EQ(kit_replace(d, "  "), 0);
    EXPECT_EQ(kit_field_str(d), "        ");
    const std::pair<const char*, const char*> logicals[] = {
        {"T", "T"}, {"t", "T"}, {"Y", "T"}, {"n", "F"}, {"F", "F"}, {"?", " "}, {"", " "}};
    for (auto& [in, out] : logicals) {
        EXPECT_EQ(kit_replace(l, in), 0);
        EXPECT_EQ(kit_field_str(l), out);
    }
    EXPECT_EQ(kit_replace(l, "x"), -1);
    // Text too long for its field is cut to the width and still succeeds, where a number that does
    // not fit is refused.
    EXPECT_EQ(kit_replace_str(c, "abcdef"), 0);
    EXPECT_EQ(kit_field_str(c), "abc");
    EXPECT_EQ(kit_replace_str(c, "z"), 0);
    EXPECT_EQ(kit_field_str(c), "z  ");
}

TEST_F(FieldTest, ReplaceLongKeepsEveryDigit) {
    ASSERT_GE(make("big", {def("n", 'N', 19), def("m", 'N', 19, 2)}), 0);
    kit_blank();
    // Nineteen digits are more than a double can hold exactly, so a detour through floating point
    // would change the last ones.
    ASSERT_EQ(kit_replace_long(kit_field_ref("N"), 1234567890123456789L), 0);
    EXPECT_EQ(kit_field_str(kit_field_ref("N")), "1234567890123456789");
    // Sign, 15 digits and ".00" fill the width of 19 exactly.
    ASSERT_EQ(kit_replace_long(kit_field_ref("M"), -123456789012345L), 0);
    EXPECT_EQ(kit_field_str(kit_field_ref("M")), "-123456789012345.00");
}

TEST_F(FieldTest, ReferencesNameTheirTable) {
    ASSERT_GE(make("one", {def("a", 'C', 3)}), 0);
    long a = kit_field_ref("A");
    ASSERT_GE(make("two", {def("b", 'N', 3), def("a", 'C', 5)}), 0);
    long b = kit_field_ref("b");
    // The same name now finds table two's field, since make left that table current.
    EXPECT_NE(kit_field_ref("A"), a);
    kit_blank();
    ASSERT_EQ(kit_replace_str(a, "one"), 0);   // writes into table one's buffer
    ASSERT_EQ(kit_replace_long(b, 5), 0);
    EXPECT_EQ(kit_field_str(kit_field_ref("A")), "     ");
    // kit_select returns the table that was current before.
    ASSERT_EQ(kit_select(kit_ref("one")), kit_ref("two"));
    EXPECT_EQ(kit_field_str(a), "one");
    EXPECT_EQ(kit_field_width(b), 3);
    // Field numbers start at 1 and table one has a single field, so both 2 and 0 are out of range.
    EXPECT_EQ(kit_field_at(2), -1);
    EXPECT_EQ(kit_field_at(0), -1);
    EXPECT_EQ(kit_field_ref("nosuch"), -1);
    EXPECT_EQ(kit_error(), KIT_E_FIELD);
    EXPECT_EQ(kit_field_name(-1), "");
    EXPECT_EQ(kit_field_width(99999), -1);
    kit_close(kit_ref("two"));
    EXPECT_EQ(kit_field_width(b), -1);   // its table is closed
}
