// Creating tables: the exact bytes of the header and records, the dBASE III
// limits applied to a field list, the lists refused, and safety.
#include "kit_fixture.h"

#include <ctime>

using namespace kittest;

// Creates tables through the kit calls and compares the files on disk, byte by byte where the
// layout matters, with the dBASE III format. The tests go from the layout of header, records and
// memo file to the rules for field lists: some values are adjusted to fit, other lists are refused
// before a file appears. The last ones cover the safety argument of kit_create, where 1 protects
// an existing table and 0 replaces it. The current table is shared state, so the field and count
// calls refer to the table created last.
class CreateTest : public KitTest {};

TEST_F(CreateTest, HeaderBytesAreExact) {
    ASSERT_GE(make("people", {def("name", 'C', 20), def("age", 'N', 3), def("born", 'D', 8),
                              def("member", 'L', 1), def("rate", 'F', 8, 2)}), 0);
    std::string b = read_file("people.DBF");
    // A 32-byte header, 32 bytes for each of the five fields and one end byte 0x0D make 193. The
    // empty table adds only the end-of-file byte 0x1A, giving 194, and this is already on disk
    // while the table is open.
    const size_t hl = 33 + 32 * 5;
    ASSERT_EQ(b.size(), hl + 1);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
    std::time_t now = std::time(nullptr);
    struct tm tm{};
    localtime_r(&now, &tm);
    // The year byte counts from 1900, as tm_year does; tm_mon starts at 0 and the stored month at
    // 1.
    EXPECT_EQ(static_cast<unsigned char>(b[1]), tm.tm_year);
    EXPECT_EQ(static_cast<unsigned char>(b[2]), tm.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(b[3]), tm.tm_mday);
    EXPECT_EQ(u32_at(b, 4), 0u);
    EXPECT_EQ(u16_at(b, 8), hl);
    // The leading 1 is the deletion flag that precedes the fields of a record, so the length is
    // 41.
    EXPECT_EQ(u16_at(b, 10), 1u + 20 + 3 + 8 + 1 + 8);
    for (size_t i = 12; i < 32; ++i) {
        if (i == 29) continue;
        EXPECT_EQ(b[i], 0) << "header byte " << i;
    }
    EXPECT_EQ(b[29], 0x01);   // code page 437
    const char* names[] = {"NAME", "AGE", "BORN", "MEMBER", "RATE"};
    const char types[] = {'C', 'N', 'D', 'L', 'F'};
    const int widths[] = {20, 3, 8, 1, 8};
    const int decs[] = {0, 0, 0, 0, 2};
    for (size_t f = 0; f < 5; ++f) {
        std::string d = b.substr(32 + 32 * f, 32);
        std::string expect_name(names[f]);
        // Pads the name with zero bytes to its full 11, so the comparison also catches stray bytes
        // after the name.
        expect_name.resize(11, '\0');
        EXPECT_EQ(d.substr(0, 11), expect_name);
        EXPECT_EQ(d[11], types[f]);
        for (size_t i = 12; i < 16; ++i) EXPECT_EQ(d[i], 0);
        EXPECT_EQ(static_cast<unsigned char>(d[16]), widths[f]);
        EXPECT_EQ(static_cast<unsigned char>(d[17]), decs[f]);
        for (size_t i = 18; i < 32; ++i) EXPECT_EQ(d[i], 0);
    }
    EXPECT_EQ(b[hl - 1], 0x0D);
    EXPECT_EQ(b[hl], 0x1A);
    EXPECT_EQ(kit_record_length(), 41);
    EXPECT_EQ(kit_reccount(), 0);
}

TEST_F(CreateTest, RecordsAreLaidOutExactly) {
    ASSERT_GE(make("t", {def("c", 'C', 5), def("n", 'N', 6, 2)}), 0);
    kit_blank();
    kit_replace(kit_field_ref("C"), "ab");
    kit_replace(kit_field_ref("N"), "-3");
    ASSERT_EQ(kit_append(), 0);
    kit_blank();
    kit_replace(kit_field_ref("c"), "xyzzyq");   // cut to the width
    kit_replace_long(kit_field_ref("n"), 12);
    ASSERT_EQ(kit_append(), 0);
    kit_close_all();
    std::string b = read_file("t.DBF");
    // Two fields give a header of 97 bytes, and a record is 1 + 5 + 6 = 12, so the file comes to
    // 97 + 24 + 1 = 122.
    const size_t hl = 33 + 64, rl = 12;
    ASSERT_EQ(b.size(), hl + 2 * rl + 1);
    EXPECT_EQ(u32_at(b, 4), 2u);
    // A blank flag, "ab" padded on the right to 5, then -3 with two decimals set to the right in
    // 6. Text stands left and numbers stand right, as the second record shows too.
    EXPECT_EQ(b.substr(hl, rl), " ab    -3.00");
    EXPECT_EQ(b.substr(hl + rl, rl), " xyzzy 12.00");
    EXPECT_EQ(b.back(), 0x1A);
}

TEST_F(CreateTest, MemoTableGetsVersion83AndAnEmptyMemoFile) {
    ASSERT_GE(make("notes", {def("id", 'N', 4), def("text", 'M', 0)}), 0);
    std::string b = read_file("notes.DBF");
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);
    std::string m = read_file("notes.DBT");
    ASSERT_EQ(m.size(), 512u);
    // The memo file starts as one 512-byte header block whose first four bytes name the next free
    // block, here 1.
    EXPECT_EQ(u32_at(m, 0), 1u);
    // A memo field holds a block number in 10 characters, whatever width was asked for.
    EXPECT_EQ(kit_field_width(kit_field_ref("TEXT")), 10);
}

// One field definition as passed to kit_create, followed by the want_ values that the kit should
// report for it.
struct LimitCase {
    const char* name;
    char type;
    int width, decimals;
    const char* want_name;
    char want_type;
    int want_width, want_decimals;
};

// For N and F the width is cut to 19 first, then the decimals to at most 15 and at most width - 2,
// which leaves room for a digit and the point: 3,2 becomes 3,1, and 19,18 becomes 19,15 because 15
// is below 17. The other types lose their decimals.
TEST_F(CreateTest, FieldListIsBroughtWithinTheLimits) {
    const LimitCase cases[] = {
        {"lower", 'c', 10, 0, "LOWER", 'C', 10, 0},
        {"a_b-c", 'C', 3, 0, "A_B", 'C', 3, 0},             // cut at the first other character
        {"abcdefghijk", 'C', 3, 0, "ABCDEFGHIJ", 'C', 3, 0}, // at most 10
        {"blob", 'B', 12, 3, "BLOB", 'C', 12, 0},            // unknown type letters become C
        {"flag", 'L', 9, 0, "FLAG", 'L', 1, 0},
        {"day", 'D', 3, 0, "DAY", 'D', 8, 0},
        {"memo", 'm', 4, 0, "MEMO", 'M', 10, 0},
        {"big", 'N', 30, 2, "BIG", 'N', 19, 2},
        {"tight", 'N', 3, 2, "TIGHT", 'N', 3, 1},            // decimals reduced to fit
        {"tiny", 'F', 2, 1, "TINY", 'F', 2, 0},
        {"many", 'N', 19, 18, "MANY", 'N', 19, 15},
        {"wide", 'C', 300, 0, "WIDE", 'C', 254, 0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset kit with the error handler set again. The table name stays
        // the same, so safety is off to let each case replace the table of the one before.
        kit_reset();
        kit_set_error_handler(record_error);
        KitFieldDef d = def(c.name, c.type, c.width, c.decimals);
        ASSERT_GE(kit_create("lim", 1, &d, 0), 0);
        long f = kit_field_at(1);
        EXPECT_EQ(kit_field_name(f), c.want_name);
        EXPECT_EQ(kit_field_type(f), c.want_type);
        EXPECT_EQ(kit_field_width(f), c.want_width);
        EXPECT_EQ(kit_field_decimals(f), c.want_decimals);
        EXPECT_EQ(kit_record_length(), 1 + c.want_width);
    }
}

TEST_F(CreateTest, InvalidListsAreRefused) {
    std::vector<std::vector<KitFieldDef>> bad = {
        {},
        {def("-x", 'C', 3)},                        // empty after cutting
        {def("a", 'C', 3), def("A", 'N', 2)},       // duplicate after upper-casing
        {def("abcdefghijX", 'C', 1), def("abcdefghijY", 'C', 1)},   // duplicate after cutting
        {def("zero", 'C', 0)},
        {def("neg", 'N', -1)},
        {def("9lives", 'C', 3)},                    // not starting with a letter
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        // Emptied on each turn, so that the count of 1 below means this list was reported exactly
        // once.
        errors_seen().clear();
        EXPECT_EQ(kit_create("bad", static_cast<int>(bad[i].size()), bad[i].data(), 1), -1);
        EXPECT_EQ(kit_error(), KIT_E_STRUCTURE);
        EXPECT_EQ(errors_seen().size(), 1u);
        EXPECT_EQ(file_size("bad.DBF"), -1);
    }
    std::vector<KitFieldDef> many;
    // These fields are valid and one character wide, so the record is only 130 bytes and the
    // number of fields, one over the limit of 128, is the sole reason to refuse.
    for (int i = 0; i < 129; ++i) many.push_back(def(("F" + std::to_string(i)).c_str(), 'C', 1));
    EXPECT_EQ(kit_create("bad", 129, many.data(), 1), -1);
    std::vector<KitFieldDef> longrec = {def("A", 'C', 254)};
    // Here the field count is fine, but 17 fields of 254 and the flag make a record of 4319 bytes.
    for (int i = 0; i < 16; ++i) longrec.push_back(def(("B" + std::to_string(i)).c_str(), 'C', 254));
    EXPECT_EQ(kit_create("bad", 17, longrec.data(), 1), -1);   // record over 4000 bytes
    EXPECT_EQ(file_size("bad.DBF"), -1);
}

TEST_F(CreateTest, SafetyOnRefusesAnOpenOrExistingTable) {
    KitFieldDef d = def("a", 'C', 2);
    ASSERT_GE(kit_create("s", 1, &d, 1), 0);
    // The first create leaves the table open, and that is reported ahead of the file's existence;
    // KIT_E_EXISTS comes only once the table is closed.
    EXPECT_EQ(kit_create("s", 1, &d, 1), -1);
    EXPECT_EQ(kit_error(), KIT_E_IS_OPEN);
    kit_close_all();
    EXPECT_EQ(kit_create("S.dbf", 1, &d, 1), -1);   // found in any case
    EXPECT_EQ(kit_error(), KIT_E_EXISTS);
}

TEST_F(CreateTest, SafetyOffReplacesTableAndMemoFile) {
    KitFieldDef one[] = {def("a", 'C', 2), def("m", 'M', 10)};
    ASSERT_GE(kit_create("r", 2, one, 1), 0);
    kit_blank();
    ASSERT_EQ(kit_memo_write(kit_field_ref("M"), 0, "hello", 5), 0);
    ASSERT_EQ(kit_append(), 0);
    // Shows that the memo file has grown past its header block, so the 512 found later proves it
    // was made anew.
    EXPECT_GT(file_size("r.DBT"), 512);
    // Replaced while open: our handle goes, the new table is current.
    KitFieldDef two[] = {def("b", 'N', 4), def("m", 'M', 10)};
    int ref = kit_create("r", 2, two, 0);
    ASSERT_GE(ref, 0);
    EXPECT_EQ(kit_reccount(), 0);
    EXPECT_EQ(kit_field_name(kit_field_at(1)), "B");
    EXPECT_EQ(file_size("r.DBT"), 512);
    // Header, two field descriptors, end byte and end-of-file byte: 98 bytes, with no old record
    // left behind.
    EXPECT_EQ(file_size("r.DBF"), 33 + 64 + 1);
}

TEST_F(CreateTest, CreateKeepsTheSpellingOfAnExistingFile) {
    KitFieldDef d = def("a", 'C', 2);
    ASSERT_GE(kit_create("lower.dbf", 1, &d, 1), 0);
    kit_close_all();
    // The name has no extension and differs in case, yet it must find lower.dbf and replace that
    // file; a second LOWER.DBF beside it would leave two tables for one name.
    ASSERT_GE(kit_create("LOWER", 1, &d, 0), 0);
    EXPECT_GT(file_size("lower.dbf"), 0);
    EXPECT_EQ(file_size("LOWER.DBF"), -1);
}
