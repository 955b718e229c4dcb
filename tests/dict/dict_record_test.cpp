// The dictionary record: in-memory layout, pictures and the .DBF layout
// agree with each other.
#include <gtest/gtest.h>

#include <cstring>

#include "dict/dict_record.h"

// Carries a running end through the descriptions: each field must start where the previous one
// stopped, so a gap or an overlap fails by field name. The offsets asserted below imply lengths 4,
// 13, 10, 1, 2 and 2, which add up to 32.
TEST(DictRecord, FieldEntriesDescribeTheInMemoryRecord) {
    int end = 0;
    for (const DictFieldDesc& f : dict_fields) {
        EXPECT_EQ(f.offset, end) << f.name << " follows the previous field";
        end = f.offset + f.length;
    }
    EXPECT_EQ(end, 32);
    EXPECT_EQ(dict_fields[0].offset, 0);
    EXPECT_EQ(dict_fields[1].offset, 4);
    EXPECT_EQ(dict_fields[2].offset, 17);
    EXPECT_EQ(dict_fields[3].offset, 27);
    EXPECT_EQ(dict_fields[4].offset, 28);
    EXPECT_EQ(dict_fields[5].offset, 30);
    EXPECT_EQ(sizeof(DictRecord::dbfname), 13u);
    EXPECT_EQ(sizeof(DictRecord::fieldname), 10u);
}

TEST(DictRecord, DbfLayoutMatchesTheDescription) {
    int record = 1;   // the deletion flag
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        const DictFieldDesc& f = dict_fields[i];
        const KitFieldDef& d = dict_dbf_fields[i];
        // Names are the same apart from case.
        ASSERT_EQ(std::strlen(f.name), std::strlen(d.name));
        // Shifts a lower-case letter to upper case by plain arithmetic, so a digit or underscore
        // in f.name would fail here. The length assertion before it keeps k inside both names.
        for (size_t k = 0; k < std::strlen(f.name); ++k) EXPECT_EQ(f.name[k] - 'a' + 'A', d.name[k]);
        if (f.type == DICT_T_CHARS) {
            EXPECT_EQ(d.type, 'C') << d.name;
            EXPECT_EQ(d.width, f.length) << d.name;
            EXPECT_EQ(static_cast<int>(std::strlen(f.picture)), f.length) << d.name;
        } else {
            // A number is binary in memory but digits in the table, so its width comes from the
            // picture and not from f.length: field 0 takes 4 bytes in memory and 5 columns in the
            // file.
            EXPECT_EQ(d.type, 'N') << d.name;
            EXPECT_EQ(d.width, picture_dbf_width(f.picture)) << d.name;
        }
        EXPECT_EQ(d.decimals, 0);
        record += d.width;
    }
    // With the flag, 1 + 5 + 13 + 10 + 1 + 3 + 2 gives 35 bytes.
    EXPECT_EQ(record, DICT_DBF_RECORD_LENGTH);
    EXPECT_EQ(dict_dbf_fields[0].width, 5);
    EXPECT_EQ(dict_dbf_fields[4].width, 3);
    EXPECT_EQ(dict_dbf_fields[5].width, 2);
}

TEST(DictRecord, PictureWidthCountsDigitPlaces) {
    struct Case {
        const char* picture;
        int width;
    } cases[] = {{"zz,zz9", 5}, {"zz9", 3}, {"z9", 2}, {"$ZZ9.99", 7}, {"XXXX", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(picture_dbf_width(c.picture), c.width) << c.picture;
}

TEST(DictRecord, KeysNameTheirFieldsAndIndexFiles) {
    struct Want {
        int field;
        int duplicates;
        const char* index;
        const char* expr;
    } want[] = {{0, 0, "DBFDAT1", "ENTRYNUM"}, {1, 1, "DBFDAT2", "DBFNAME"}, {2, 1, "DBFDAT3", "FIELDNAME"}};
    // want is indexed by key number and has three rows, so a further key needs a row here first.
    for (int i = 0; i < DICT_KEY_COUNT; ++i) {
        const DictKeyDesc& k = dict_keys[i];
        EXPECT_EQ(k.field, want[i].field);
        EXPECT_EQ(k.offset, dict_fields[k.field].offset);
        EXPECT_EQ(k.length, dict_fields[k.field].length);
        EXPECT_EQ(k.duplicates, want[i].duplicates);
        EXPECT_STREQ(k.index_name, want[i].index);
        EXPECT_STREQ(k.expression, want[i].expr);
        // The index file name: first six characters of the database name,
        // the key number.
        EXPECT_EQ(std::string(k.index_name), std::string(DICT_NAME).substr(0, 6) + std::to_string(i + 1));
    }
}
