// Key expressions: what compiles (type and key length) and what does not,
// and the key each form gives on a hand-made record.
#include "ndx_fixture.h"

#include <cstring>

namespace {

using ndx::FieldInfo;

// A record of the dictionary's shape plus a date and a float:
//   del ENTRYNUM N5 DBFNAME C13 FIELDNAME C10 WIDTH N3 DECIMALS N2 AMOUNT N8,2 BORN D8 FLAG L1 NOTES M10 RATE F6,3
const std::vector<FieldInfo> kFields = {
    {"ENTRYNUM", 'N', 1, 5, 0},  {"DBFNAME", 'C', 6, 13, 0}, {"FIELDNAME", 'C', 19, 10, 0},
    {"WIDTH", 'N', 29, 3, 0},    {"DECIMALS", 'N', 32, 2, 0}, {"AMOUNT", 'N', 34, 8, 2},
    {"BORN", 'D', 42, 8, 0},     {"FLAG", 'L', 50, 1, 0},     {"NOTES", 'M', 51, 10, 0},
    {"RATE", 'F', 61, 6, 3},
};
// One deletion byte at offset 0, then the fields back to back: RATE starts at 61 and is 6 wide, so
// the record ends at 67.
constexpr int kRecLen = 67;

// Builds a record by laying each text at the offset kFields gives its field. The caller must pad
// every text to the full field width. NOTES stays blank and FLAG is fixed at T, since no key can
// be built on either.
std::string record(const char* entrynum, const char* dbfname, const char* fieldname, const char* width,
                   const char* decimals, const char* amount, const char* born, const char* rate = "      ") {
    std::string r(kRecLen, ' ');
    // The ASSERT sits in a lambda returning void because gtest's ASSERT macros cannot be used in a
    // function that returns a value. A text of the wrong width leaves its field blank and fails
    // the test, but the rest of the record is still filled in.
    auto put = [&](int off, int w, const char* v) {
        std::string s(v);
        ASSERT_EQ(static_cast<int>(s.size()), w) << v;
        r.replace(off, w, s);
    };
    put(1, 5, entrynum);
    put(6, 13, dbfname);
    put(19, 10, fieldname);
    put(29, 3, width);
    put(32, 2, decimals);
    put(34, 8, amount);
    put(42, 8, born);
    r[50] = 'T';
    put(61, 6, rate);
    return r;
}

// key_type is 0 for character keys and 1 for numbers and dates, whose keys are 8-byte doubles. For
// a refused text both key fields are ignored.
struct CompileCase {
    const char* text;
    bool ok;
    int key_type;
    int key_len;
};

class CompileTable : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileTable, TypeAndLength) {
    const CompileCase& c = GetParam();
    ndx::Expr e;
    std::string err;
    bool ok = ndx::compile(c.text, kFields, e, err);
    ASSERT_EQ(ok, c.ok) << c.text << ": " << err;
    if (!ok) {
        EXPECT_FALSE(err.empty()) << "a refusal must say why";
        return;
    }
    EXPECT_EQ(e.key_type, c.key_type) << c.text;
    EXPECT_EQ(e.key_len, c.key_len) << c.text;
    // The text is kept as it was given, with its blanks and letter case, even where the parser
    // ignores them.
    EXPECT_EQ(e.text, c.text);
}

// Lengths add up over the parts: SUBSTR(DBFNAME,3,4) gives 4, STR(ENTRYNUM,5,0) 5 and DTOS 8,
// together 17. SUBSTR is cut at the end of its argument: from place 10 of 13 only 4 bytes remain,
// though 20 are asked for. STR without a width is 10 wide. STR(AMOUNT,3,2) is refused because a
// digit, the point and two decimals need four places.
INSTANTIATE_TEST_SUITE_P(
    Expressions, CompileTable,
    ::testing::Values(
        // The forms the dictionary and the adaptor build.
        CompileCase{"ENTRYNUM", true, 1, 8}, CompileCase{"DBFNAME", true, 0, 13},
        CompileCase{"FIELDNAME", true, 0, 10}, CompileCase{"fieldname", true, 0, 10},
        CompileCase{"BORN", true, 1, 8}, CompileCase{"RATE", true, 1, 8},
        CompileCase{"DBFNAME+FIELDNAME", true, 0, 23},
        CompileCase{"SUBSTR(DBFNAME,1,8)+FIELDNAME", true, 0, 18},
        CompileCase{"SUBSTR(DBFNAME,3,4)+STR(ENTRYNUM,5,0)+DTOS(BORN)", true, 0, 17},
        CompileCase{"STR(AMOUNT,8,2)", true, 0, 8}, CompileCase{"STR(AMOUNT)", true, 0, 10},
        CompileCase{"STR(AMOUNT,6)", true, 0, 6}, CompileCase{"DTOS(BORN)", true, 0, 8},
        CompileCase{"UPPER(DBFNAME)", true, 0, 13}, CompileCase{"upper(substr(dbfname, 2))", true, 0, 12},
        CompileCase{" DBFNAME + FIELDNAME ", true, 0, 23}, CompileCase{"SUBSTR(DBFNAME,10,20)", true, 0, 4},
        CompileCase{"DBFNAME+'-'+FIELDNAME", true, 0, 24}, CompileCase{"(DBFNAME)", true, 0, 13},
        // Refusals.
        CompileCase{"", false, 0, 0}, CompileCase{"NOSUCH", false, 0, 0}, CompileCase{"FLAG", false, 0, 0},
        CompileCase{"NOTES", false, 0, 0}, CompileCase{"ENTRYNUM+WIDTH", false, 0, 0},
        CompileCase{"DBFNAME+ENTRYNUM", false, 0, 0}, CompileCase{"DBFNAME+BORN", false, 0, 0},
        CompileCase{"UPPER(ENTRYNUM)", false, 0, 0}, CompileCase{"STR(DBFNAME,5)", false, 0, 0},
        CompileCase{"DTOS(DBFNAME)", false, 0, 0}, CompileCase{"SUBSTR(DBFNAME,0,3)", false, 0, 0},
        CompileCase{"SUBSTR(DBFNAME,14,1)", false, 0, 0}, CompileCase{"SUBSTR(DBFNAME,2,0)", false, 0, 0},
        CompileCase{"SUBSTR(DBFNAME)", false, 0, 0}, CompileCase{"STR(AMOUNT,3,2)", false, 0, 0},
        CompileCase{"STR(AMOUNT,0)", false, 0, 0}, CompileCase{"STR(AMOUNT,101)", false, 0, 0},
        CompileCase{"DBFNAME+", false, 0, 0}, CompileCase{"DBFNAME FIELDNAME", false, 0, 0},
        CompileCase{"UPPER(DBFNAME", false, 0, 0}, CompileCase{"LOWER(DBFNAME)", false, 0, 0},
        CompileCase{"DBFNAME+'abc", false, 0, 0}, CompileCase{"DBFNAME-FIELDNAME", false, 0, 0},
        // Character keys end at 100 bytes: 13 * 7 + 10 = 101.
        CompileCase{"DBFNAME+DBFNAME+DBFNAME+DBFNAME+DBFNAME+DBFNAME+DBFNAME+FIELDNAME", false, 0, 0},
        CompileCase{"DBFNAME+DBFNAME+DBFNAME+DBFNAME+DBFNAME+DBFNAME+DBFNAME+SUBSTR(FIELDNAME,1,9)", true, 0, 100}));

TEST(Compile, RefusesTextLongerThanTheHeaderAllows) {
    ndx::Expr e;
    std::string err;
    // 7 + 100 = 107 characters. Blanks around a name are accepted in the table above, so it is the
    // length that gets this text refused: trailing blanks count towards it.
    std::string text = "DBFNAME" + std::string(100, ' ');
    EXPECT_FALSE(ndx::compile(text, kFields, e, err));
    EXPECT_FALSE(err.empty());
}

// The limit applies to the key, not to the field it is taken from. UPPER keeps all 200 bytes and
// is refused, while SUBSTR from 101 for 100 takes exactly the second half and just fits.
TEST(Compile, LongCharacterFieldsOnlyThroughSubstr) {
    std::vector<FieldInfo> f{{"MEMOTEXT", 'C', 1, 200, 0}};
    ndx::Expr e;
    std::string err;
    EXPECT_FALSE(ndx::compile("MEMOTEXT", f, e, err));
    EXPECT_FALSE(ndx::compile("UPPER(MEMOTEXT)", f, e, err));
    ASSERT_TRUE(ndx::compile("SUBSTR(MEMOTEXT,101,100)", f, e, err)) << err;
    EXPECT_EQ(e.key_len, 100);
}

// A date is eight digits, YYYYMMDD, so a D field 6 wide cannot hold one.
TEST(Compile, DateFieldOfAWrongWidthIsRefused) {
    ndx::Expr e;
    std::string err;
    EXPECT_FALSE(ndx::compile("D", {{"D", 'D', 1, 6, 0}}, e, err));
}

// Also checks on every call that the key is as long as compile announced, so each use tests that
// promise too. eval gets a bare pointer without a length, so the record must reach at least to the
// end of the last field used.
std::string eval_of(const char* text, const std::string& rec) {
    ndx::Expr e;
    std::string err;
    EXPECT_TRUE(ndx::compile(text, kFields, e, err)) << err;
    std::string k = ndx::eval(e, rec.data());
    EXPECT_EQ(static_cast<int>(k.size()), e.key_len) << text;
    return k;
}

double eval_num(const char* text, const std::string& rec) { return ndxtest::key_value(eval_of(text, rec)); }

TEST(Eval, EachFormOnAHandMadeRecord) {
    // The name is in lower case so that UPPER shows, and -12.50 lies exactly on a half so that
    // rounding to no decimals shows its direction.
    std::string r = record("   42", "customer     ", "NAME      ", " 12", " 2", "  -12.50", "19920304", " 1.250");
    EXPECT_EQ(eval_of("DBFNAME", r), "customer     ");
    EXPECT_EQ(eval_of("UPPER(DBFNAME)", r), "CUSTOMER     ");
    EXPECT_EQ(eval_of("DBFNAME+FIELDNAME", r), "customer     NAME      ");
    EXPECT_EQ(eval_of("SUBSTR(DBFNAME,3,4)", r), "stom");
    EXPECT_EQ(eval_of("SUBSTR(DBFNAME,6)", r), "mer     ");
    EXPECT_EQ(eval_of("SUBSTR(DBFNAME,1,8)+FIELDNAME", r), "customerNAME      ");
    EXPECT_EQ(eval_of("STR(ENTRYNUM,5,0)", r), "   42");
    // With neither width nor decimals given, the result is 10 wide and has no decimals.
    EXPECT_EQ(eval_of("STR(ENTRYNUM)", r), "        42");
    EXPECT_EQ(eval_of("STR(AMOUNT,8,2)", r), "  -12.50");
    EXPECT_EQ(eval_of("STR(AMOUNT,6,1)", r), " -12.5");
    EXPECT_EQ(eval_of("STR(AMOUNT,5)", r), "  -13");   // half away from zero
    // -13 needs three places. A number too wide for its field becomes asterisks over the full
    // width, so the key keeps its length.
    EXPECT_EQ(eval_of("STR(AMOUNT,2)", r), "**");      // does not fit
    EXPECT_EQ(eval_of("DTOS(BORN)", r), "19920304");
    EXPECT_EQ(eval_of("DBFNAME+'-'", r), "customer     -");
    EXPECT_EQ(eval_num("ENTRYNUM", r), 42.0);
    EXPECT_EQ(eval_num("AMOUNT", r), -12.5);
    EXPECT_EQ(eval_num("RATE", r), 1.25);
    EXPECT_EQ(eval_num("BORN", r), 2448686.0);
    // The byte form of a date key: 1992-03-04 = 2448686.
    EXPECT_EQ(eval_of("BORN", r), std::string("\x00\x00\x00\x00\x97\xAE\x42\x41", 8));
}

// Unusable field contents still have to give a key of the right length: numbers fall back to 0 and
// dates to day 0, without an error.
TEST(Eval, EmptyAndOddFieldValues) {
    std::string r = record("     ", "             ", "          ", "   ", "  ", "        ", "        ");
    EXPECT_EQ(eval_num("ENTRYNUM", r), 0.0);
    EXPECT_EQ(eval_num("BORN", r), 0.0);
    EXPECT_EQ(eval_of("DTOS(BORN)", r), "        ");
    EXPECT_EQ(eval_of("STR(AMOUNT,8,2)", r), "    0.00");
    EXPECT_EQ(eval_of("STR(ENTRYNUM,3)", r), "  0");
    // An empty number gives +0, never -0.
    EXPECT_EQ(eval_of("ENTRYNUM", r), std::string(8, '\0'));

    std::string z = record("   -0", "             ", "          ", "   ", "  ", "   -0.00", "00000000");
    // The NULs are put in afterwards because record() takes C strings, which would end at the
    // first one.
    z.replace(6, 13, std::string("ab") + std::string(11, '\0'));
    EXPECT_EQ(eval_of("ENTRYNUM", z), std::string(8, '\0'));
    EXPECT_EQ(eval_of("STR(AMOUNT,8,2)", z), "    0.00");
    EXPECT_EQ(eval_num("BORN", z), 0.0);
    EXPECT_EQ(eval_of("DBFNAME", z), "ab           ");   // NUL padding reads as blanks

    // One bad character spoils the whole number: "  1x3" gives 0, not 1. Asterisks, the mark of a
    // number that did not fit, also count as 0.
    std::string bad = record("  1x3", "             ", "          ", "   ", "  ", "********", "19921304");
    EXPECT_EQ(eval_num("ENTRYNUM", bad), 0.0);
    EXPECT_EQ(eval_num("BORN", bad), 0.0);   // month 13
    EXPECT_EQ(eval_of("STR(AMOUNT,4)", bad), "   0");
}

// The text must fill all 8 bytes of the field, since the test puts just one deletion byte in front
// of it to make the record.
struct StrCase {
    const char* field;   // N(8,3) text
    int width;
    int decimals;
    const char* out;
};

class StrTable : public ::testing::TestWithParam<StrCase> {};

TEST_P(StrTable, RoundsHalfAwayFromZero) {
    const StrCase& c = GetParam();
    std::vector<FieldInfo> f{{"V", 'N', 1, 8, 3}};
    ndx::Expr e;
    std::string err;
    std::string text = "STR(V," + std::to_string(c.width) + "," + std::to_string(c.decimals) + ")";
    ASSERT_TRUE(ndx::compile(text, f, e, err)) << err;
    std::string rec = " " + std::string(c.field);
    EXPECT_EQ(ndx::eval(e, rec.data()), c.out) << c.field << " " << text;
}

// 2.675 has no exact double and is stored slightly below its value, so rounding the raw binary
// value would give 2.67; the expected 2.68 follows the decimal digits. A result that rounds to
// zero loses its minus sign, as -0.004 does. The width is checked after rounding: 99.950 becomes
// 100.0, five places for a width of 4, while 99.949 becomes 99.9 and fits.
INSTANTIATE_TEST_SUITE_P(Values, StrTable,
                         ::testing::Values(StrCase{"   2.675", 6, 2, "  2.68"}, StrCase{"  -2.675", 6, 2, " -2.68"},
                                           StrCase{"   0.500", 3, 0, "  1"}, StrCase{"  -0.500", 3, 0, " -1"},
                                           StrCase{"  -0.004", 5, 2, " 0.00"}, StrCase{"   9.999", 5, 2, "10.00"},
                                           StrCase{"  99.950", 4, 1, "****"}, StrCase{"  99.949", 4, 1, "99.9"},
                                           StrCase{"   1.2  ", 7, 4, " 1.2000"}, StrCase{"  +7.000", 2, 0, " 7"},
                                           StrCase{"    .5  ", 4, 1, " 0.5"}, StrCase{"123456.7", 6, 0, "123457"},
                                           StrCase{"123456.7", 5, 0, "*****"}, StrCase{" 000012 ", 3, 0, " 12"}));

// Day 0 stands for every text that is not a real date, blank or impossible. The leap rule covers
// centuries: 2000 has a February 29, 59 days after January 1, and 1900 has none. A blank among the
// digits makes the date invalid instead of being read as a zero.
TEST(Keys, JulianDays) {
    EXPECT_EQ(ndx::julian_day("19700101"), 2440588);
    EXPECT_EQ(ndx::julian_day("19920304"), 2448686);
    EXPECT_EQ(ndx::julian_day("20000101"), 2451545);
    EXPECT_EQ(ndx::julian_day("20000229"), 2451604);
    EXPECT_EQ(ndx::julian_day("19000229"), 0);   // not a leap year
    EXPECT_EQ(ndx::julian_day("20240230"), 0);
    EXPECT_EQ(ndx::julian_day("        "), 0);
    EXPECT_EQ(ndx::julian_day("00000000"), 0);
    EXPECT_EQ(ndx::julian_day("1992 304"), 0);
}

TEST(Keys, NumberKeyBytesAndOrder) {
    // The length 8 is given because the literal starts with NUL bytes, at which a plain C string
    // would end. 1.25 is 3FF4000000000000 in hex, stored lowest byte first.
    EXPECT_EQ(ndx::key_of_number(1.25), std::string("\x00\x00\x00\x00\x00\x00\xF4\x3F", 8));
    // The two zeros differ in their sign bit, so equal bytes here mean that the sign is dropped
    // when the key is made.
    EXPECT_EQ(ndx::key_of_number(-0.0), ndx::key_of_number(0.0));
    // As numbers, not as bytes: the bytes of -1 sort above those of 2.
    EXPECT_LT(ndx::compare(1, ndx::key_of_number(-1), ndx::key_of_number(2)), 0);
    // Among negative doubles the larger magnitude has the larger bit pattern, so an order taken
    // from the bits would put -3 above -2.
    EXPECT_LT(ndx::compare(1, ndx::key_of_number(-3), ndx::key_of_number(-2)), 0);
    EXPECT_GT(ndx::compare(1, ndx::key_of_number(1e10), ndx::key_of_number(9e9)), 0);
    EXPECT_EQ(ndx::compare(1, ndx::key_of_number(-0.0), ndx::key_of_number(0.0)), 0);
}

// The two arguments are not treated alike: the first is the key searched for and its length sets
// how many bytes are compared, the second is the stored key.
TEST(Keys, CharacterCompareIsUnsignedAndPrefix) {
    EXPECT_LT(ndx::compare(0, "Z", "\xE4"), 0);   // 0xE4 above 'Z' as unsigned
    EXPECT_LT(ndx::compare(0, "ABC ", "abc "), 0); // case matters
    EXPECT_EQ(ndx::compare(0, "AB", "ABCD"), 0);   // prefix of the stored key
    EXPECT_GT(ndx::compare(0, "AC", "ABCD"), 0);
    EXPECT_EQ(ndx::compare(0, "AB  ", "AB"), 0);   // a short b counts as blank padded
    // The missing third byte of the second key counts as a blank, 0x20, and 0x01 sorts below it.
    EXPECT_LT(ndx::compare(0, "AB\x01", "AB"), 0);
}

TEST(Keys, SeekKeysOfTexts) {
    ndx::Expr c = ndxtest::char_expr(10);
    // A short text is not padded to the key length, so it stays a prefix and can match longer
    // stored keys. A text that is too long is cut to the 10 bytes a stored key has.
    EXPECT_EQ(ndx::key_of_text(c, "ABC"), "ABC");
    EXPECT_EQ(ndx::key_of_text(c, "ABCDEFGHIJKLMN"), "ABCDEFGHIJ");
    std::vector<FieldInfo> f{{"N", 'N', 1, 8, 2}, {"D", 'D', 9, 8, 0}};
    ndx::Expr n, d;
    std::string err;
    ASSERT_TRUE(ndx::compile("N", f, n, err));
    ASSERT_TRUE(ndx::compile("D", f, d, err));
    // For number and date keys the text is read like a field value and turned into the 8-byte
    // form, so it can be compared with stored keys. Blank or empty text gives the key of 0, as a
    // blank field does.
    EXPECT_EQ(ndx::key_of_text(n, "  -12.50"), ndx::key_of_number(-12.5));
    EXPECT_EQ(ndx::key_of_text(n, "  "), ndx::key_of_number(0));
    EXPECT_EQ(ndx::key_of_text(d, "19700101"), ndx::key_of_number(2440588));
    EXPECT_EQ(ndx::key_of_text(d, ""), ndx::key_of_number(0));
}

}  // namespace
