// Opening tables: foreign dBASE variants read safely, damaged and non-dBASE
// files refused cleanly, and no file ever changed by opening it.
#include "kit_fixture.h"

using namespace kittest;

namespace {

struct RawField {
    std::string name;
    char type;
    int width, decimals;
};

void put16(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A table built by hand: version byte, fields, records (without their
// deletion byte unless given), `pad` bytes after the 0x0D counted in HL, and
// a count that may differ from the records given.
std::string build(uint8_t version, const std::vector<RawField>& fields, const std::vector<std::string>& recs,
                  size_t pad = 0, long count = -1, bool end_marker = true) {
    size_t hl = 33 + 32 * fields.size() + pad;
    uint32_t rl = 1;
    for (auto& f : fields) rl += uint32_t(f.width);
    std::string b(hl, '\0');
    b[0] = char(version);
    b[1] = 92;
    b[2] = 3;
    b[3] = 4;
    put32(b, 4, count >= 0 ? uint32_t(count) : uint32_t(recs.size()));
    put16(b, 8, uint32_t(hl));
    put16(b, 10, rl);
    for (size_t i = 0; i < fields.size(); ++i) {
        size_t d = 32 + 32 * i;
        b.replace(d, fields[i].name.size(), fields[i].name);
        b[d + 11] = fields[i].type;
        put32(b, d + 12, 0xDEADBEEF);   // the in-memory address some writers leave
        b[d + 16] = char(fields[i].width & 0xFF);
        b[d + 17] = char(fields[i].decimals);
    }
    b[32 + 32 * fields.size()] = 0x0D;
    for (auto& r : recs) b += r;
    if (end_marker) b += '\x1A';
    return b;
}

const std::vector<RawField> kTwo = {{"NAME", 'C', 5, 0}, {"QTY", 'N', 4, 0}};

}  // namespace

class OpenTest : public KitTest {};

TEST_F(OpenTest, MissingFileFails) {
    EXPECT_EQ(kit_use("nothere"), -1);
    EXPECT_EQ(kit_error(), KIT_E_NO_FILE);
    EXPECT_EQ(errors_seen().size(), 1u);
}

TEST_F(OpenTest, DirectoryIsNotATable) {
    ASSERT_EQ(mkdir("dir.DBF", 0755), 0);
    EXPECT_EQ(kit_use("dir"), -1);
    EXPECT_EQ(kit_error(), KIT_E_OPEN);
}

TEST_F(OpenTest, BadFilesFailCleanlyAndStayUnchanged) {
    std::string good = build(0x03, kTwo, {" alpha  12", " beta    3"});
    std::string no_hl = good;
    put16(no_hl, 8, 20);
    std::string hl_beyond = good;
    put16(hl_beyond, 8, uint32_t(good.size() + 10));
    std::string rl_zero = good;
    put16(rl_zero, 10, 0);
    std::string dbase2 = good;
    dbase2[0] = 0x02;
    // A header length far past the descriptors, inside a file long enough
    // to hold it: the records read at it would be garbage.
    std::string hl_in_records = build(0x03, kTwo, std::vector<std::string>(8000, " alpha  12"));
    put16(hl_in_records, 8, 65535);
    std::string hl_a_record_late = build(0x03, kTwo, std::vector<std::string>(40, " alpha  12"));
    put16(hl_a_record_late, 8, 33 + 64 + 270);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", good.substr(0, 20)},
        {"garbage", std::string("This is not a table at all, just some text.\n", 45)},
        {"hl_small", no_hl},
        {"hl_beyond", hl_beyond},
        {"rl_zero", rl_zero},
        {"dbase2", dbase2},
        {"header_only", good.substr(0, 31)},
        {"hl_in_records", hl_in_records},
        {"hl_a_record_late", hl_a_record_late},
    };
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string file = std::string(name) + ".DBF";
        write_file(file, bytes);
        errors_seen().clear();
        EXPECT_EQ(kit_use(name), -1);
        EXPECT_EQ(kit_error(), KIT_E_CORRUPT);
        EXPECT_EQ(errors_seen().size(), 1u);
        EXPECT_EQ(read_file(file), bytes);
        EXPECT_EQ(kit_ref(name), -1);
    }
}

TEST_F(OpenTest, ReadsAPlainTableWithoutWritingToIt) {
    std::string bytes = build(0x03, kTwo, {" alpha  12", "*beta    3"});
    write_file("plain.dbf", bytes);
    int ref = kit_use("PLAIN");   // found in any case
    ASSERT_GE(ref, 0);
    EXPECT_EQ(kit_reccount(), 2);
    EXPECT_EQ(kit_field_count(), 2);
    EXPECT_EQ(kit_recno(), 1);
    EXPECT_EQ(kit_trim(kit_field_str(kit_field_ref("name")).c_str()), "alpha");
    EXPECT_EQ(kit_field_long(kit_field_ref("QTY")), 12);
    ASSERT_EQ(kit_go(2), 0);
    EXPECT_EQ(kit_record_buffer()[0], '*');
    kit_close_all();
    EXPECT_EQ(read_file("plain.dbf"), bytes);
}

TEST_F(OpenTest, PaddedHeaderAndMissingEndMarkerAreTolerated) {
    // A 0x00 after the terminator (early dBASE III), FoxPro's 263 bytes
    // (with the path of its database container), and a long run of NULs.
    for (size_t pad : {size_t(1), size_t(263), size_t(4000)}) {
        SCOPED_TRACE(pad);
        std::string bytes = build(0x03, kTwo, {" one     1", " two     2"}, pad, -1, false);
        if (pad == 263) bytes.replace(33 + 64 + 1, 19, "C:\\DATA\\PROJECT.DBC");
        bytes += "trailing junk";   // bytes after the records are ignored
        write_file("pad.DBF", bytes);
        ASSERT_GE(kit_use("pad"), 0);
        EXPECT_EQ(kit_field_count(), 2);   // no phantom fields from the padding
        EXPECT_EQ(kit_reccount(), 2);
        ASSERT_EQ(kit_go(2), 0);
        EXPECT_EQ(kit_field_str(kit_field_ref("NAME")), "two  ");
        kit_close_all();
        EXPECT_EQ(read_file("pad.DBF"), bytes);
    }
}

TEST_F(OpenTest, ForeignVariantsOpenReadOnly) {
    // 0x04 and 0x8C with the older 32-byte descriptors, as some writers make them.
    const uint8_t versions[] = {0x8B, 0x43, 0x63, 0xCB, 0xF5, 0xFB, 0x30, 0x31, 0x32, 0x04, 0x8C};
    for (uint8_t v : versions) {
        SCOPED_TRACE(int(v));
        size_t pad = (v & 0xF0) == 0x30 ? 263 : 0;
        std::vector<RawField> fields = kTwo;
        if (v == 0x30) fields.push_back({"WHEN", 'T', 8, 0});   // a binary type shown raw
        std::vector<std::string> recs = {v == 0x30 ? std::string(" x     99") + std::string(8, '\x01')
                                                   : std::string(" x     99")};
        std::string bytes = build(v, fields, recs, pad);
        write_file("var.DBF", bytes);
        kit_reset();
        kit_set_error_handler(record_error);
        ASSERT_GE(kit_use("var"), 0);
        EXPECT_EQ(kit_field_count(), int(fields.size()));
        EXPECT_EQ(kit_field_long(kit_field_ref("QTY")), 99);
        kit_blank();
        EXPECT_EQ(kit_append(), -1);
        EXPECT_EQ(kit_error(), KIT_E_READ_ONLY);
        EXPECT_EQ(kit_delete(1), -1);
        kit_close_all();
        EXPECT_EQ(read_file("var.DBF"), bytes);
    }
}

TEST_F(OpenTest, DbaseIvFlagsMakeATableReadOnly) {
    for (size_t flag_at : {size_t(14), size_t(15), size_t(28)}) {
        SCOPED_TRACE(flag_at);
        std::string bytes = build(0x03, kTwo, {" x      1"});
        bytes[flag_at] = 1;
        write_file("flag.DBF", bytes);
        kit_reset();
        kit_set_error_handler(record_error);
        ASSERT_GE(kit_use("flag"), 0);
        EXPECT_EQ(kit_delete(1), -1);
        EXPECT_EQ(kit_error(), KIT_E_READ_ONLY);
    }
}

TEST_F(OpenTest, Level7LayoutIsRead) {
    // 68-byte header, 48-byte descriptors: name 32 bytes, type, width, decimals.
    std::string b(68 + 48 * 2 + 1, '\0');
    b[0] = 0x04;
    put32(b, 4, 1);
    put16(b, 8, uint32_t(b.size()));
    put16(b, 10, 1 + 6 + 3);
    b.replace(68, 9, "LONG_NAME");
    b[68 + 32] = 'C';
    b[68 + 33] = 6;
    b.replace(68 + 48, 3, "NUM");
    b[68 + 48 + 32] = 'N';
    b[68 + 48 + 33] = 3;
    b[68 + 96] = 0x0D;
    b += " abcdef 42\x1A";
    write_file("seven.DBF", b);
    ASSERT_GE(kit_use("seven"), 0);
    ASSERT_EQ(kit_field_count(), 2);
    EXPECT_EQ(kit_field_name(kit_field_at(1)), "LONG_NAME");
    EXPECT_EQ(kit_field_width(kit_field_at(1)), 6);
    EXPECT_EQ(kit_field_long(kit_field_ref("num")), 42);
}

TEST_F(OpenTest, CountBeyondTheFileIsDamagedAndNeverExtended) {
    std::string bytes = build(0x03, kTwo, {" a       1", " b       2"}, 0, 50);
    write_file("dmg.DBF", bytes);
    ASSERT_GE(kit_use("dmg"), 0);
    EXPECT_EQ(kit_reccount(), 2);   // the complete records only
    EXPECT_EQ(kit_go(3), -1);
    EXPECT_EQ(kit_error(), KIT_E_RECNO);
    kit_blank();
    EXPECT_EQ(kit_append(), -1);
    kit_close_all();
    EXPECT_EQ(read_file("dmg.DBF"), bytes);
}

TEST_F(OpenTest, PartialRecordAtTheEndIsIgnored) {
    std::string bytes = build(0x03, kTwo, {" a       1"}, 0, -1, false) + " b   ";
    write_file("part.DBF", bytes);
    ASSERT_GE(kit_use("part"), 0);
    EXPECT_EQ(kit_reccount(), 1);
}

TEST_F(OpenTest, OddFieldDescriptorsAreTolerated) {
    // Lower-case names and type letters, garbage after the NUL, a name using
    // all 11 bytes, duplicate names (the first wins), and a C field wider
    // than 255 whose decimals byte is the high byte of its width. Real
    // writers leave all of these.
    std::vector<RawField> f = {{"name", 'c', 3, 0}, {"ELEVENCHARS", 'N', 2, 0},
                               {"NAME", 'C', 2, 0}, {"WIDE", 'C', 300, 0}};
    std::string rec = " abc12zz" + std::string(300, 'w');
    std::string b = build(0x03, f, {rec});
    // the wide field: low byte 300 & 0xFF = 44, high byte 1 in the decimals byte
    b[32 + 32 * 3 + 16] = char(300 & 0xFF);
    b[32 + 32 * 3 + 17] = 1;
    b.replace(32 + 5, 3, "xyz");   // garbage after the name's NUL
    write_file("odd.DBF", b);
    ASSERT_GE(kit_use("odd"), 0);
    ASSERT_EQ(kit_field_count(), 4);
    EXPECT_EQ(kit_field_name(kit_field_at(1)), "name");
    EXPECT_EQ(kit_field_type(kit_field_at(1)), 'C');
    EXPECT_EQ(kit_field_name(kit_field_at(2)), "ELEVENCHARS");
    EXPECT_EQ(kit_field_ref("NAME"), kit_field_at(1));
    EXPECT_EQ(kit_field_str(kit_field_ref("name")), "abc");
    EXPECT_EQ(kit_field_width(kit_field_at(4)), 300);
    EXPECT_EQ(kit_field_decimals(kit_field_at(4)), 0);
    EXPECT_EQ(kit_field_str(kit_field_at(4)), std::string(256, 'w'));   // at most 256 characters
}

TEST_F(OpenTest, ZeroFieldTableOpens) {
    write_file("nofld.DBF", build(0x03, {}, {}));
    ASSERT_GE(kit_use("nofld"), 0);
    EXPECT_EQ(kit_field_count(), 0);
    EXPECT_EQ(kit_reccount(), 0);
}

TEST_F(OpenTest, UseSelectsAnOpenTableAndRefFindsIt) {
    write_file("A.DBF", build(0x03, kTwo, {}));
    write_file("B.DBF", build(0x03, kTwo, {}));
    int a = kit_use("a");
    int b = kit_use("B.DBF");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(kit_use("./A"), a);
    EXPECT_EQ(kit_select(-1), a);
    EXPECT_EQ(kit_select(b), a);
    EXPECT_EQ(kit_ref("b.dbf"), b);
    EXPECT_EQ(kit_ref("c"), -1);
    EXPECT_EQ(kit_close(a), 0);
    EXPECT_EQ(kit_ref("A"), -1);
    EXPECT_EQ(kit_select(a), -1);
    EXPECT_EQ(kit_error(), KIT_E_NO_TABLE);
    EXPECT_EQ(kit_close_all(), 0);
    EXPECT_EQ(kit_select(-1), -1);
    EXPECT_EQ(kit_reccount(), -1);
}

TEST_F(OpenTest, MemoTableWithoutItsMemoFileIsReadOnly) {
    std::vector<RawField> f = {{"ID", 'N', 2, 0}, {"NOTE", 'M', 10, 0}};
    write_file("nomemo.DBF", build(0x83, f, {" 1         1"}));
    ASSERT_GE(kit_use("nomemo"), 0);
    char buf[32];
    EXPECT_EQ(kit_memo_read(kit_field_ref("NOTE"), 1, buf, sizeof buf), -1);
    EXPECT_EQ(kit_error(), KIT_E_MISSING);
    EXPECT_EQ(kit_delete(1), -1);
    EXPECT_EQ(kit_error(), KIT_E_READ_ONLY);
}

TEST_F(OpenTest, VersionByteIsPutRightOnTheFirstChange) {
    // Written elsewhere as 0x03 although it has an M field and a .DBT.
    std::vector<RawField> f = {{"ID", 'N', 2, 0}, {"NOTE", 'M', 10, 0}};
    write_file("ver.DBF", build(0x03, f, {"  1          "}));
    std::string dbt(512, '\0');
    dbt[0] = 1;
    write_file("ver.DBT", dbt);
    ASSERT_GE(kit_use("ver"), 0);
    EXPECT_EQ(read_file("ver.DBF")[0], 0x03);   // opening writes nothing
    kit_blank();
    ASSERT_EQ(kit_memo_write(kit_field_ref("NOTE"), 0, "memo", 4), 0);
    ASSERT_EQ(kit_append(), 0);
    EXPECT_EQ(static_cast<unsigned char>(read_file("ver.DBF")[0]), 0x83);
    kit_close_all();
    // And 0x83 without any M field becomes 0x03.
    write_file("nom.DBF", build(0x83, kTwo, {" a       1"}));
    ASSERT_GE(kit_use("nom"), 0);
    ASSERT_EQ(kit_delete(1), 0);
    EXPECT_EQ(read_file("nom.DBF")[0], 0x03);
}

TEST_F(OpenTest, MutatedFilesNeverCrash) {
    // Random damage to every part of a valid table with a memo file: the
    // kit refuses or reads it, always within bounds (checked by the
    // sanitizers of the test build).
    std::vector<RawField> f = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 1}, {"DAY", 'D', 8, 0}, {"NOTE", 'M', 10, 0}};
    std::string good = build(0x83, f, {" alpha 12.5199203041         1", "*beta   -3 20240229         2"});
    std::string dbt(512, '\0');
    dbt[0] = 3;
    dbt += std::string("first\x1A\x1A", 7) + std::string(505, '\0') + "second\x1A\x1A";
    uint32_t seed = 12345;
    auto rnd = [&]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    char memo[64];
    for (int round = 0; round < 600; ++round) {
        std::string b = good, m = dbt;
        int hits = 1 + int(rnd() % 4);
        for (int h = 0; h < hits; ++h) {
            std::string& which = rnd() % 4 == 0 ? m : b;
            size_t at = rnd() % which.size();
            which[at] = char(rnd() & 0xFF);
        }
        if (rnd() % 5 == 0) b.resize(rnd() % b.size());
        write_file("mut.DBF", b);
        write_file("mut.DBT", m);
        kit_reset();
        kit_set_error_handler(record_error);
        if (kit_use("mut") < 0) {
            EXPECT_EQ(read_file("mut.DBF"), b);
            continue;
        }
        for (int r = kit_top(); r == 0; r = kit_skip(1)) {
            for (int i = 1; i <= kit_field_count(); ++i) {
                long fr = kit_field_at(i);
                kit_field_str(fr);
                kit_field_double(fr);
                if (kit_field_type(fr) == 'M') kit_memo_read(fr, kit_recno(), memo, sizeof memo);
            }
        }
        kit_bottom();
        kit_go(1);
    }
}

// Descriptors that cannot be a table's structure: such a file is refused as
// damaged instead of being read as fields made of garbage, and it is left
// exactly as it was.
TEST_F(OpenTest, ImplausibleDescriptorsAreRefusedAsDamaged) {
    const std::string good = build(0x03, kTwo, {" abcde  12"});
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto with = [&](size_t at, const std::string& text) {
        std::string b = good;
        b.replace(at, text.size(), text);
        return b;
    };
    std::string no_end = good;
    no_end[32 + 32 * 2] = ' ';   // the 0x0D gone: the header runs into the records
    std::string long_header = build(0x03, kTwo, {" abcde  12"}, 64);
    long_header[32 + 32 * 2] = 'x';   // and the padding is no terminator either
    std::string random(32 + 32 * 3 + 1 + 10, '\0');
    for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 97 + 13) & 0xFF);
    random[0] = 0x03;
    random[8] = char(32 + 32 * 3 + 1);
    random[9] = 0;
    random[10] = 10;
    random[11] = 0;
    const Case cases[] = {
        {"escape in a name", with(32 + 1, "\x1b[")},
        {"control byte in a name", with(32 + 2, "\x07")},
        {"empty name", with(32, std::string(4, '\0'))},
        {"type that is no letter", with(32 + 11, "\x01")},
        {"type digit", with(32 + 32 + 11, "7")},
        {"width 0", with(32 + 16, std::string(1, '\0'))},
        {"no terminator", no_end},
        {"header past the descriptors", long_header},
        {"random descriptors", random},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("bad.DBF", c.bytes);
        EXPECT_EQ(kit_use("bad"), -1);
        EXPECT_EQ(kit_error(), KIT_E_CORRUPT);
        kit_close_all();
        EXPECT_EQ(read_file("bad.DBF"), c.bytes);
    }
}

TEST_F(OpenTest, NationalLettersInNamesAreKept) {
    // Cyrillic field names in code page 866: bytes from 0x80.
    const std::string name = "\x88\x8C\x9F";   // "ИМЯ"
    std::string b = build(0x03, {{name, 'C', 4, 0}, {"N", 'N', 2, 0}}, {" abcd12"});
    write_file("cyr.DBF", b);
    ASSERT_GE(kit_use("cyr"), 0);
    EXPECT_EQ(kit_field_name(kit_field_at(1)), name);
    EXPECT_EQ(kit_field_str(kit_field_at(1)), "abcd");
}
