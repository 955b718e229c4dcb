// Field transfer: the edit text of every type code from the record buffer
// and back, and the field-by-field record comparison.
#include "records/dbdesc.h"
#include "records/fieldxfer.h"
#include "records/tbl.h"
#include "util/datetime.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Alignment leaves gaps between the members, so the field table uses offsetof instead of adding up
// lengths: s is at 8, but l at 12.
struct XRec {
    char name[8];
    int16_t s;
    int32_t l;
    float f;
    double d;
    char date6[6];
    char logical;
    uint32_t date4;
    char memo[10];
};

char names[9][10] = {"name", "s", "l", "f", "d", "date6", "logical", "date4", "memo"};

// The table context points into its own object, t.fields at fields and t.rec at rec. A copy would
// keep pointing at the original, so users take a reference from xfer().
struct Xfer {
    FieldEntry fields[10] = {
        {names[0], FT_CHAR, 8, offsetof(XRec, name), "XXXXXXXX"},
        {names[1], FT_SHORT, 2, offsetof(XRec, s), "zzzz9"},
        {names[2], FT_LONG, 4, offsetof(XRec, l), "zz,zzz,zz9"},
        {names[3], FT_FLOAT, 4, offsetof(XRec, f), "99.99"},
        {names[4], FT_DOUBLE, 8, offsetof(XRec, d), ""},
        {names[5], FT_DATE, 6, offsetof(XRec, date6), "MM-DD-YY"},
        {names[6], FT_LOGICAL, 1, offsetof(XRec, logical), "L"},
        {names[7], FT_LONGNUM, 4, offsetof(XRec, date4), "YYYYMMDD"},
        {names[8], FT_MEMO, 10, offsetof(XRec, memo), "XXXXXXXXXX"},
        FIELD_END,
    };
    XRec rec{};
    TableCtx t{};
    Xfer() {
        tbl_init(t);
        t.fields = fields;
        t.rec_len = sizeof(XRec);
        t.rec = &rec;
    }
};

// Built on the first call and shared by the tests here and the accessors at the end, so its
// contents carry over between tests unless cleared.
Xfer& xfer() {
    static Xfer x;
    return x;
}

class FieldXfer : public ::testing::Test {
protected:
    // The field table is not restored here, so a test that needs another picture or type changes a
    // copy of the entry.
    void SetUp() override {
        datetime_reset();
        x.rec = XRec{};
    }
    void TearDown() override { datetime_reset(); }

    // The edit text of field i with its picture, in a buffer of width + 1.
    std::string to_text(int i, int width = 12) {
        // The x bytes expose a missing zero byte at the end of the text. The pointer must still be
        // buffer afterwards, so this helper does not suit fields 0 and 8, whose text pointer is
        // moved into the record.
        std::memset(buffer, 'x', sizeof buffer);
        char* text = buffer;
        fld_to_text(text, x.fields[i].picture, width, x.t, x.fields[i]);
        EXPECT_EQ(text, buffer);
        return text;
    }
    void from_text(int i, const char* text) { text_to_fld(text, x.fields[i].picture, x.t, x.fields[i]); }

    Xfer& x = xfer();
    char buffer[100];
};

// For these types fld_to_text redirects the caller's pointer to the record, so an edit changes the
// record directly. text_to_fld then has nothing to bring back and ignores its text.
TEST_F(FieldXfer, CharactersAndMemoAreEditedInPlace) {
    std::strcpy(x.rec.name, "ABC");
    char* text = buffer;
    fld_to_text(text, "X", 8, x.t, x.fields[0]);
    EXPECT_EQ(text, x.rec.name);
    text = buffer;
    fld_to_text(text, "X", 10, x.t, x.fields[8]);
    EXPECT_EQ(text, x.rec.memo);
    const XRec before = x.rec;
    text_to_fld("OTHER", "X", x.t, x.fields[0]);
    EXPECT_EQ(std::memcmp(&before, &x.rec, sizeof before), 0);
}

TEST_F(FieldXfer, Numbers) {
    x.rec.s = -123;
    x.rec.l = 1234567;
    x.rec.f = 2.5f;
    x.rec.d = 3.14159265;
    EXPECT_EQ(to_text(1), "-123");
    EXPECT_EQ(to_text(2), "1234567");   // the picture's commas belong to the display
    EXPECT_EQ(to_text(3), "2.5");
    EXPECT_EQ(to_text(4), "3.14159");   // no decimals in the picture: 5
    x.rec.d = 1234.567;
    // From 1234.567 a width of 3 leaves the mark '?' and the last two characters, 67.
    EXPECT_EQ(to_text(4, 3), "?67");    // the number formatter cuts to the width
    x.rec.d = 0;
    EXPECT_EQ(to_text(4), "0");

    from_text(1, "456");
    from_text(2, "-7");
    from_text(3, "12.25");
    from_text(4, "-0.5");
    EXPECT_EQ(x.rec.s, 456);
    EXPECT_EQ(x.rec.l, -7);
    EXPECT_EQ(x.rec.f, 12.25f);
    EXPECT_EQ(x.rec.d, -0.5);
}

TEST_F(FieldXfer, AWidthOfZeroMeans80) {
    x.rec.l = 42;
    char big[81];
    std::memset(big, 'x', sizeof big);
    char* text = big;
    fld_to_text(text, "", 0, x.t, x.fields[2]);
    EXPECT_STREQ(big, "42");
    x.rec.d = 2.0 / 3;
    text = big;
    // A copy, because the shared entry must keep its empty picture for Numbers.
    FieldEntry f = x.fields[4];
    f.picture = "9.999";
    fld_to_text(text, f.picture, 0, x.t, f);
    EXPECT_STREQ(big, "0.667");
}

TEST_F(FieldXfer, ASixCharacterDateKeepsItsValueThroughAnEdit) {
    std::memcpy(x.rec.date6, "920219", 6);
    EXPECT_EQ(to_text(5, 8), "021992");   // the picture's form, digits only
    from_text(5, "021992");
    EXPECT_EQ(std::string(x.rec.date6, 6), "920219");
    // The year moves from the end of the text to the front of the field: 03 15 00 becomes 00 03
    // 15.
    from_text(5, "031500");
    EXPECT_EQ(std::string(x.rec.date6, 6), "000315");
    EXPECT_EQ(to_text(5, 8), "031500");
    // An empty date stays empty.
    std::memset(x.rec.date6, 0, 6);
    EXPECT_EQ(to_text(5, 8), "");
    std::memcpy(x.rec.date6, "xxxxxx", 6);
    from_text(5, "");
    EXPECT_EQ(std::string(x.rec.date6, 6), std::string(6, '\0'));
}

TEST_F(FieldXfer, ADateValueField) {
    x.rec.date4 = dt_parse("920219", "YYMMDD");
    EXPECT_EQ(to_text(7), "19920219");
    from_text(7, "20000229");
    EXPECT_EQ(x.rec.date4, dt_parse("000229", "YYMMDD"));
    // A date field of length 4 not yet turned into type 8 is the same.
    FieldEntry f = x.fields[7];
    f.type = FT_DATE;
    char* text = buffer;
    fld_to_text(text, "DD.MM.YY", 8, x.t, f);
    // date4 still holds 29 February 2000 from the transfer above.
    EXPECT_STREQ(buffer, "290200");
}

// Neither direction may write for these types: a changed "keep", 'T' or 5 would show it.
TEST_F(FieldXfer, LogicalAndUnknownTypesAreLeftAlone) {
    x.rec.logical = 'T';
    std::strcpy(buffer, "keep");
    char* text = buffer;
    fld_to_text(text, "L", 1, x.t, x.fields[6]);
    EXPECT_STREQ(buffer, "keep");
    text_to_fld("F", "L", x.t, x.fields[6]);
    EXPECT_EQ(x.rec.logical, 'T');
    FieldEntry odd = x.fields[1];
    odd.type = 42;
    x.rec.s = 5;
    fld_to_text(text, "", 5, x.t, odd);
    text_to_fld("9", "", x.t, odd);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(x.rec.s, 5);
}

TEST_F(FieldXfer, RecordComparison) {
    struct Node {
        RowNode header{};
        XRec rec{};
    } node;
    // rec_changed gets the header's address and has to find the row's record behind it, so no
    // padding may come between the two.
    static_assert(offsetof(Node, rec) == sizeof(RowNode));
    auto differs = [&] { return rec_changed(x.t, &node.header); };
    std::strcpy(x.rec.name, "AB");
    std::strcpy(node.rec.name, "AB");
    EXPECT_EQ(differs(), 0);
    // Text compares up to the first zero byte.
    x.rec.name[4] = 'X';
    // The bytes that differ lie behind the zero byte that ends the text: index 4 after "AB", index
    // 3 after "92".
    node.rec.name[4] = 'Y';
    std::memcpy(x.rec.date6, "92\0x", 4);
    std::memcpy(node.rec.date6, "92\0y", 4);
    EXPECT_EQ(differs(), 0);
    struct Case {
        const char* what;
        void (*change)(XRec&);
    } cases[] = {
        {"name", [](XRec& r) { r.name[1] = 'C'; }},
        {"short", [](XRec& r) { r.s = 1; }},
        {"long", [](XRec& r) { r.l = -1; }},
        {"float", [](XRec& r) { r.f = 0.5f; }},
        {"double", [](XRec& r) { r.d = 1e-300; }},
        {"date", [](XRec& r) { r.date6[1] = '3'; }},
        {"logical", [](XRec& r) { r.logical = 'F'; }},
        {"date value", [](XRec& r) { r.date4 = 86400; }},
        {"memo", [](XRec& r) { r.memo[0] = 'M'; }},
    };
    // One field at a time is made to differ and then put back, so a result of 1 comes from that
    // field alone. The 1e-300 against 0 shows that doubles are compared without a tolerance.
    for (const Case& c : cases) {
        const XRec kept = node.rec;
        c.change(node.rec);
        EXPECT_EQ(differs(), 1) << c.what;
        node.rec = kept;
    }
    EXPECT_EQ(differs(), 0);
}

}  // namespace

// For the test of the field-input forms, which cannot see the record
// descriptions' header.
const FieldEntry& xfer_field(int i) { return xfer().fields[i]; }
// These reach the fixture's objects without its SetUp, so the caller must set the record bytes it
// relies on.
TableCtx& xfer_ctx() { return xfer().t; }
void* xfer_record() { return &xfer().rec; }
