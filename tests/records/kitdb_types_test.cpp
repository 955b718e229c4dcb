// The kit adaptor with every field type: the .DBF structure derived from a
// description, index names and key expressions, and the transfer of
// characters, dates, logicals, memos and numbers both ways.
#include "kitdb_fixture.h"
#include "records/kitdb_internal.h"

#include <cstddef>
#include <cstring>
#include <filesystem>

namespace {

// The text fields have no room for a terminator: a code of six characters fills its array. They
// are therefore compared with an explicit length, as in std::string(back.code, 6).
struct Mixed {
    char code[6];
    char date[6];
    char flag;
    char memo[40];
    double price;
    float ratio;
    int32_t stamp;   // a date field of length 4: a 10-wide number
    int16_t qty;
};

// The field entries point into names of the same object, and an open writes to those names. A
// copied description would still point into the original, so it is used where it was built. The
// names must stay writable arrays, not literals.
struct MixedDesc {
    char names[8][8] = {"code", "date", "flag", "memo", "price", "ratio", "stamp", "qty"};
    FieldEntry fields[9];
    KeyEntry keys[3];
    MixedDesc() {
        fields[0] = {names[0], FT_CHAR, 6, int16_t(offsetof(Mixed, code)), "XXXXXX"};
        fields[1] = {names[1], FT_DATE, 6, int16_t(offsetof(Mixed, date)), "99/99/99"};
        fields[2] = {names[2], FT_LOGICAL, 1, int16_t(offsetof(Mixed, flag)), "L"};
        fields[3] = {names[3], FT_MEMO, 40, int16_t(offsetof(Mixed, memo)), ""};
        fields[4] = {names[4], FT_DOUBLE, 8, int16_t(offsetof(Mixed, price)), "9,999.99"};
        fields[5] = {names[5], FT_FLOAT, 4, int16_t(offsetof(Mixed, ratio)), "9.999"};
        fields[6] = {names[6], FT_DATE, 4, int16_t(offsetof(Mixed, stamp)), "99/99/99"};
        fields[7] = {names[7], FT_SHORT, 2, int16_t(offsetof(Mixed, qty)), "zz9"};
        fields[8] = FIELD_END;
        // The three lists run in parallel: where a part starts in the record, its length in bytes
        // and the index of its field. In the next key, the start of code plus 2 with length 3 and
        // field 0 means characters 3 to 5 of the code.
        keys[0] = {1, 0, {int16_t(offsetof(Mixed, code))}, {6}, {0}};
        // Part of the code, the date, the flag, the price and the stamp.
        keys[1] = {5,
                   1,
                   {int16_t(offsetof(Mixed, code) + 2), int16_t(offsetof(Mixed, date)), int16_t(offsetof(Mixed, flag)),
                    int16_t(offsetof(Mixed, price)), int16_t(offsetof(Mixed, stamp))},
                   {3, 6, 1, 8, 4},
                   {0, 1, 2, 4, 6}};
        // The open gets no counts, so both arrays need their end entry. A new field or key goes
        // before it, and the array has to grow with it.
        keys[2] = KEY_END;
    }
};

Mixed mixed(const char* code, const char* date, char flag, const char* memo, double price, float ratio,
            int32_t stamp, int16_t qty) {
    Mixed m{};
    test::fill(m.code, sizeof m.code, code);
    test::fill(m.date, sizeof m.date, date);
    m.flag = flag;
    test::fill(m.memo, sizeof m.memo, memo);
    m.price = price;
    m.ratio = ratio;
    m.stamp = stamp;
    m.qty = qty;
    return m;
}

class Types : public test::KitDb {
protected:
    int open_mixed() { return open_file("MIXTURES", sizeof(Mixed), md.keys, md.fields, 0, 1); }
    // The stored .DBF record of the database's current kit record.
    std::string stored(int db, long rec) {
        kit_select(db_slot(db).engine_ref);
        kit_go(rec);
        // The length is passed so that zero bytes are kept in the string, which the search for
        // them in the empty-field test depends on. Position 0 is the deletion flag, so the first
        // field starts at 1.
        return std::string(kit_record_buffer(), size_t(kit_record_length()));
    }
    MixedDesc md;
};

// Commas take no room but the currency sign and the point do: "$Z,ZZ9.99" has nine characters and
// is 8 wide. Decimals are the places after the point, so "9.9zZ" gives width 5 and 3 decimals.
// Dates, memos and FT_LONGNUM have fixed widths whatever their picture.
TEST(KitDbStructure, PictureWidthsAndDbfFields) {
    EXPECT_EQ(pic_width("zz,zz9"), 5);
    EXPECT_EQ(pic_width("$Z,ZZ9.99"), 8);
    EXPECT_EQ(pic_width(""), 0);
    EXPECT_EQ(pic_width(nullptr), 0);
    char n[] = "x";
    const struct {
        FieldEntry f;
        char type;
        int width, decimals;
    } cases[] = {
        {{n, FT_CHAR, 13, 0, "XXX"}, 'C', 13, 0},     {{n, FT_SHORT, 2, 0, "zz9"}, 'N', 3, 0},
        {{n, FT_LONG, 4, 0, "zz,zz9"}, 'N', 5, 0},    {{n, FT_DOUBLE, 8, 0, "9,999.99"}, 'N', 7, 2},
        {{n, FT_FLOAT, 4, 0, "9.9zZ"}, 'N', 5, 3},   {{n, FT_DATE, 6, 0, "99/99/99"}, 'D', 8, 0},
        {{n, FT_LOGICAL, 1, 0, "L"}, 'L', 1, 0},      {{n, FT_MEMO, 40, 0, ""}, 'M', 10, 0},
        {{n, FT_LONGNUM, 4, 0, "99/99/99"}, 'N', 10, 0},
    };
    for (const auto& c : cases) {
        const DbfField d = dbf_field(c.f);
        EXPECT_EQ(d.type, c.type) << c.f.type;
        EXPECT_EQ(d.width, c.width) << c.f.type;
        EXPECT_EQ(d.decimals, c.decimals) << c.f.type;
    }
}

TEST(KitDbStructure, IndexNamesTakeSixCharactersOfTheBaseName) {
    EXPECT_EQ(index_name("DBFDATA", 1), "DBFDAT1.NDX");
    EXPECT_EQ(index_name("AB", 2), "AB2.NDX");
    // Only the part after the directory is cut to six characters, and the key number is added
    // whole. Tables in one directory whose names share their first six characters would therefore
    // get the same index files.
    EXPECT_EQ(index_name("data/LONGNAME", 12), "data/LONGNA12.NDX");
}

TEST_F(Types, KeyExpressionsByFieldType) {
    const int db = open_mixed();
    ASSERT_EQ(db, 0);
    const DbSlot& s = db_slot(db);
    EXPECT_EQ(key_expression(s, md.keys[0]), "CODE");
    // The flag is the third part of the key but has no place in the expression. The other parts
    // become text of fixed width, with 7,2 taken from the picture "9,999.99", so that joined keys
    // compare part by part.
    EXPECT_EQ(key_expression(s, md.keys[1]), "SUBSTR(CODE,3,3)+DTOS(DATE)+STR(PRICE,7,2)+STR(STAMP,10,0)");
    EXPECT_EQ(dbf_record_length(s), 1 + 6 + 8 + 1 + 10 + 7 + 5 + 10 + 3);
    // The open changes the caller's description: a date field of length 4 is turned into
    // FT_LONGNUM, which is why stamp takes 10 places in the record.
    EXPECT_EQ(md.fields[6].type, FT_LONGNUM);
    EXPECT_TRUE(std::filesystem::exists("MIXTUR1.NDX"));
    EXPECT_TRUE(std::filesystem::exists("MIXTUR2.NDX"));
}

TEST_F(Types, EveryTypeIsStoredAsDbaseStoresItAndReadBack) {
    const int db = open_mixed();
    Mixed m = mixed("AB1234", "920304", 'T', "first memo text", 12.5, 0.25f, 20240115, 42);
    ASSERT_EQ(add_rec(db, &m), 0);
    const std::string rec = stored(db, 1);
    // Fields follow each other without gaps: flag byte 0, code 1 to 6, date 7 to 14, logical 15,
    // memo 16 to 25, price from 26, ratio from 33, stamp from 38 and quantity from 48. The date
    // gains its century on the way, 920304 becoming 19920304.
    EXPECT_EQ(rec.substr(0, 15), " AB123419920304");
    EXPECT_EQ(rec.substr(15, 1), "T");
    EXPECT_EQ(rec.substr(26, 7), "  12.50");
    EXPECT_EQ(rec.substr(33, 5), "0.250");
    EXPECT_EQ(rec.substr(38, 10), "  20240115");
    EXPECT_EQ(rec.substr(48, 3), " 42");
    EXPECT_NE(rec.substr(16, 10), std::string(10, ' '));   // a memo block number

    Mixed back{};
    ASSERT_EQ(first_rec(db, &back), 0);
    EXPECT_EQ(std::string(back.code, 6), "AB1234");
    EXPECT_EQ(std::string(back.date, 6), "920304");
    EXPECT_EQ(back.flag, 'T');
    EXPECT_STREQ(back.memo, "first memo text");
    EXPECT_DOUBLE_EQ(back.price, 12.5);
    EXPECT_FLOAT_EQ(back.ratio, 0.25f);
    EXPECT_EQ(back.stamp, 20240115);
    EXPECT_EQ(back.qty, 42);
}

TEST_F(Types, WholeNumbersOfOtherProgramsAreReadIntoEveryNumberType) {
    // Number texts another program wrote: whole numbers filling the field,
    // one too large for its 32-bit field (the largest value is kept), and
    // one followed by decimals.
    const int db = open_mixed();
    Mixed m = mixed("AB1234", "920304", 'T', "", 1.0, 1.0f, 1, 1);
    ASSERT_EQ(add_rec(db, &m), 0);
    const struct {
        const char *price, *ratio, *stamp, *qty;
        double want_price;
        float want_ratio;
        int32_t want_stamp;
        int16_t want_qty;
    } cases[] = {
        {"     12", "    7", "9999999999", "-99", 12.0, 7.0f, 2147483647, -99},
        {"-123456", "-1234", "-999999999", "  0", -123456.0, -1234.0f, -999999999, 0},
        {"  12.25", "1.500", "   20.5   ", "2.5", 12.25, 1.5f, 21, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        kit_select(db_slot(db).engine_ref);
        ASSERT_EQ(kit_go(1), 0);
        kit_replace_str(kit_field_at(5), c.price);
        kit_replace_str(kit_field_at(6), c.ratio);
        kit_replace_str(kit_field_at(7), c.stamp);
        kit_replace_str(kit_field_at(8), c.qty);
        ASSERT_EQ(kit_write(1), 0);
        Mixed back{};
        ASSERT_EQ(first_rec(db, &back), 0);
        EXPECT_DOUBLE_EQ(back.price, c.want_price);
        EXPECT_FLOAT_EQ(back.ratio, c.want_ratio);
        EXPECT_EQ(back.stamp, c.want_stamp);
        EXPECT_EQ(back.qty, c.want_qty);
    }
}

TEST_F(Types, TextsOfOtherProgramsLoseOnlyTheirTrailingBlanks) {
    // Texts as another program may write them: blanks inside and in front
    // are kept, those after the last character become NULs, and nothing of
    // the record read before stays behind.
    const int db = open_mixed();
    Mixed m = mixed("AB1234", "920304", 'T', "", 1.0, 1.0f, 1, 1);
    ASSERT_EQ(add_rec(db, &m), 0);
    const struct {
        const char* code;
        std::string want;
    } cases[] = {
        {"ABCDEF", "ABCDEF"},
        {"A B   ", std::string("A B\0\0\0", 6)},
        {"     X", "     X"},
        {" A    ", std::string(" A\0\0\0\0", 6)},
        {"      ", std::string(6, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        kit_select(db_slot(db).engine_ref);
        ASSERT_EQ(kit_go(1), 0);
        kit_replace_str(kit_field_at(1), c.code);
        ASSERT_EQ(kit_write(1), 0);
        Mixed back = mixed("junkjunk", "junkjunk", 'x', "junk", 1, 1, 1, 1);
        ASSERT_EQ(first_rec(db, &back), 0);
        EXPECT_EQ(std::string(back.code, 6), c.want);
        EXPECT_EQ(std::string(back.date, 6), "920304");
    }
}

TEST_F(Types, EmptyFieldsAreBlanksInTheFileAndEmptyInMemory) {
    const int db = open_mixed();
    Mixed m = mixed("C", "", '\0', "", 0, 0, 0, 0);
    ASSERT_EQ(add_rec(db, &m), 0);
    const std::string rec = stored(db, 1);
    EXPECT_EQ(rec.substr(1, 6), "C     ");
    EXPECT_EQ(rec.substr(7, 8), std::string(8, ' '));    // the date
    EXPECT_EQ(rec.substr(15, 1), " ");                   // the logical
    EXPECT_EQ(rec.substr(16, 10), std::string(10, ' '));  // no memo
    EXPECT_EQ(rec.find('\0'), std::string::npos);        // no zero bytes reach the file

    // The record is filled with other values first, so that the empty fields can only come from
    // the read. The logical doesn't return as it was given: a zero byte went in and a blank comes
    // out.
    Mixed back = mixed("junk", "junk", 'x', "junk", 1, 1, 1, 1);
    ASSERT_EQ(first_rec(db, &back), 0);
    EXPECT_EQ(std::string(back.date, 6), std::string(6, '\0'));
    EXPECT_EQ(std::string(back.code, 6), std::string("C\0\0\0\0\0", 6));
    EXPECT_EQ(back.memo[0], '\0');
    EXPECT_EQ(back.flag, ' ');
}

TEST_F(Types, RewritingARecordKeepsTheCenturyOfItsDates) {
    const int db = open_mixed();
    Mixed m = mixed("K1", "240115", 'F', "", 1, 0, 0, 1);
    ASSERT_EQ(add_rec(db, &m), 0);
    // Another tool stored a date of this century.
    kit_select(db_slot(db).engine_ref);
    kit_go(1);
    ASSERT_EQ(kit_replace(kit_field_at(2), "20240115"), 0);
    // kit_replace changes only the record buffer; this call puts it into record 1 of the file.
    ASSERT_EQ(kit_write(1), 0);

    Mixed back = mixed("K1", "", 0, "", 0, 0, 0, 0);
    set_access(db, 1, 1, 0);
    ASSERT_EQ(find_rec(db, &back), 0);
    EXPECT_EQ(std::string(back.date, 6), "240115");
    back.qty = 2;
    // Memory holds six digits, so the century has to come from the stored record. The date 240115
    // still agrees with the stored 20240115, and the century 20 is kept although the quantity
    // changed.
    ASSERT_EQ(upd_rec(db, &back), 0);
    EXPECT_EQ(stored(db, 1).substr(7, 8), "20240115");
    std::memcpy(back.date, "240116", 6);   // a changed date is one of the 1900s
    ASSERT_EQ(upd_rec(db, &back), 0);
    EXPECT_EQ(stored(db, 1).substr(7, 8), "19240116");
}

TEST_F(Types, MemoTextsAreReplacedOnUpdate) {
    const int db = open_mixed();
    Mixed m = mixed("M1", "", 'T', "old text", 0, 0, 0, 0);
    ASSERT_EQ(add_rec(db, &m), 0);
    test::fill(m.memo, sizeof m.memo, "a new and longer memo text");
    // No find is needed here, because add_rec leaves the new record current.
    ASSERT_EQ(upd_rec(db, &m), 0);
    Mixed back{};
    ASSERT_EQ(first_rec(db, &back), 0);
    EXPECT_STREQ(back.memo, "a new and longer memo text");
    std::memset(back.memo, 0, sizeof back.memo);
    ASSERT_EQ(upd_rec(db, &back), 0);
    ASSERT_EQ(first_rec(db, &back), 0);
    EXPECT_EQ(back.memo[0], '\0');
}

TEST_F(Types, MultiPartKeysAreFoundByTheirSeekText) {
    const int db = open_mixed();
    for (Mixed m : {mixed("AAX001", "920101", 'T', "", 5, 0, 7, 1), mixed("BBX001", "920101", 'T', "", 5, 0, 9, 2),
                    mixed("CCY001", "920101", 'T', "", 5, 0, 9, 3)})
        ASSERT_EQ(add_rec(db, &m), 0);
    ASSERT_EQ(set_access(db, 2, MATCH_KEY, 0), 0);
    // The question marks stand where the key doesn't look, since its code part starts at the third
    // character. The seek text has 3 + 8 + 7 + 10 characters and must match the index expression
    // in each width, or nothing is found.
    Mixed probe = mixed("??X001", "920101", 'T', "", 5, 0, 9, 0);
    const std::string seek = seek_text(db_slot(db), &probe);
    EXPECT_EQ(seek, "X00" "19920101" "   5.00" "         9");
    ASSERT_EQ(find_rec(db, &probe), 0);
    EXPECT_EQ(probe.qty, 2);
    // Match mode 99: all parts but the last (the stamp).
    ASSERT_EQ(set_access(db, 2, MATCH_PREFIX, 0), 0);
    Mixed first = mixed("??X001", "920101", 'T', "", 5, 0, 0, 0);
    fileset_state().quiet = true;
    EXPECT_EQ(find_rec(db, &first), DB_NOT_FOUND);   // a match mode wants the whole key
    // The shortened comparison applies to the reads after the find. Stamp 7 finds quantity 1, the
    // record with stamp 9 still shares the other parts and is returned, and the one with Y00 ends
    // the run with the buffer unchanged.
    first.stamp = 7;
    ASSERT_EQ(find_rec(db, &first), 0);
    EXPECT_EQ(first.qty, 1);
    ASSERT_EQ(next_rec(db, &first), 0);
    EXPECT_EQ(first.qty, 2);
    EXPECT_EQ(next_rec(db, &first), DB_NO_MATCH);
    EXPECT_EQ(first.qty, 2);
}

TEST_F(Types, DateSeekOfAnEmptyDateUsesTheFirstDay) {
    const int db = open_mixed();
    // Key 2 has to be current, because seek_text builds its text for the current key. The date
    // follows the three characters of the code, hence position 3. An empty date is stored as eight
    // blanks but sought as 19000101.
    set_access(db, 2, 0, 0);
    Mixed probe = mixed("ABC", "", 'T', "", 0, 0, 0, 0);
    EXPECT_EQ(seek_text(db_slot(db), &probe).substr(3, 8), "19000101");
}

}  // namespace
