// Files exchanged with independent dBASE tools (Debian's python3-dbf and
// python3-dbfread, run as black boxes): we read what they write, and they
// read what we write, memos and deleted records included.
#include "kit_fixture.h"

using namespace kittest;

// Adds nothing to KitTest. The scripts run in the temporary directory that SetUp makes current, so
// a bare file name means the same file to the script and to the kit.
class InteropTest : public KitTest {};

TEST_F(InteropTest, ReadsATableWrittenByAnotherTool) {
    int status;
    std::string out = run_python(R"(
import datetime, dbf
t = dbf.Table('ext.dbf', 'name C(10); qty N(5,0); price N(8,2); born D; ok L; note M', dbf_type='db3')
t.open(mode=dbf.READ_WRITE)
t.append(('Alice', 3, 12.5, datetime.date(1992, 3, 4), True, 'hello memo\r\nline two'))
t.append(('Bob', -7, 0.25, None, False, ''))
t.append(('Carol', 0, 1234.56, datetime.date(2026, 12, 31), None, 'x' * 700))
dbf.delete(t[1])
t.close()
print('made')
)", status);
    // status is what pclose gave, so 0 means the script ran and exited with 0. run_python folds
    // standard error into the output, so a Python traceback lands in the failure message.
    ASSERT_EQ(status, 0) << out;
    // The script wrote ext.dbf in lower case and the kit is asked for EXT, so opening must find
    // the file whatever the case of its name.
    ASSERT_GE(kit_use("EXT"), 0) << "errors: " << errors_seen().size();
    ASSERT_EQ(kit_field_count(), 6);
    // The count takes in Bob, whom the script deleted: deletion only marks a record.
    EXPECT_EQ(kit_reccount(), 3);
    long name = kit_field_ref("NAME"), qty = kit_field_ref("qty"), price = kit_field_ref("PRICE"),
         born = kit_field_ref("BORN"), ok = kit_field_ref("OK"), note = kit_field_ref("NOTE");
    EXPECT_EQ(kit_field_type(born), 'D');
    EXPECT_EQ(kit_field_type(note), 'M');
    EXPECT_EQ(kit_field_decimals(price), 2);
    char buf[1024];
    ASSERT_EQ(kit_go(1), 0);
    EXPECT_EQ(kit_trim(kit_field_str(name).c_str()), "Alice");
    EXPECT_EQ(kit_field_long(qty), 3);
    EXPECT_DOUBLE_EQ(kit_field_double(price), 12.5);
    EXPECT_EQ(kit_field_str(born), "19920304");
    EXPECT_EQ(kit_field_str(ok), "T");
    // 10 characters, CR and LF, then 8 more make 20. The returned length leaves out the closing
    // NUL, which the string comparison relies on.
    EXPECT_EQ(kit_memo_read(note, 1, buf, sizeof buf), 20);
    EXPECT_STREQ(buf, "hello memo\r\nline two");
    ASSERT_EQ(kit_go(2), 0);
    // Byte 0 of the record buffer is the deletion flag, '*' for a deleted record. kit_go still
    // lands on it and its fields stay readable.
    EXPECT_EQ(kit_record_buffer()[0], '*');
    EXPECT_EQ(kit_field_long(qty), -7);
    ASSERT_EQ(kit_go(3), 0);
    EXPECT_EQ(kit_memo_read(note, 3, buf, sizeof buf), 700);
    EXPECT_EQ(kit_memo_read(note, 3, buf, 11), 10);   // cut to the buffer
    EXPECT_STREQ(buf, "xxxxxxxxxx");
    // And we can go on writing it.
    kit_blank();
    kit_replace(name, "Dave");
    // Record 0 stands for the new record being built since kit_blank, and length -1 takes the text
    // up to its NUL. The memo goes first, so that the appended record already carries its pointer.
    ASSERT_EQ(kit_memo_write(note, 0, "added by us", -1), 0);
    ASSERT_EQ(kit_append(), 0);
    kit_close_all();
    out = run_python(R"(
import dbfread
t = dbfread.DBF('ext.dbf', load=True)
print(len(t.records), t.records[-1]['NAME'], t.records[-1]['NOTE'])
)", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "3 Dave added by us\n");   // dbfread leaves the deleted record out
}

TEST_F(InteropTest, OurFilesReadBackElsewhere) {
    ASSERT_GE(make("OURS", {def("name", 'C', 12), def("qty", 'N', 6), def("price", 'N', 9, 2), def("rate", 'F', 8, 3),
                            def("born", 'D', 8), def("ok", 'L', 1), def("note", 'M', 10)}), 0);
    long name = kit_field_ref("NAME"), qty = kit_field_ref("QTY"), price = kit_field_ref("PRICE"),
         rate = kit_field_ref("RATE"), born = kit_field_ref("BORN"), ok = kit_field_ref("OK"),
         note = kit_field_ref("NOTE");
    // Values are text, turned into each field's own form by kit_replace. A null memo means none,
    // except for the Big memo row, whose text the loop supplies.
    struct Row {
        const char *name, *qty, *price, *rate, *born, *ok, *memo;
    } rows[] = {
        {"Widget", "12", "19.99", "0.125", "20240115", "T", "first memo"},
        {"Gone", "1", "1", "1", "20000101", "F", "deleted one"},
        {"Blank", "", "", "", "", "", nullptr},
        {"Big memo", "-3", "-0.5", "-2.5", "19991231", "N", nullptr},
    };
    // With the two end marks this takes 1502 bytes, so the memo spans three blocks of 512.
    std::string big(1500, 'm');
    for (auto& r : rows) {
        kit_blank();
        kit_replace(name, r.name);
        kit_replace(qty, r.qty);
        kit_replace(price, r.price);
        kit_replace(rate, r.rate);
        kit_replace(born, r.born);
        kit_replace(ok, r.ok);
        const char* m = r.memo ? r.memo : (std::string(r.name) == "Big memo" ? big.c_str() : nullptr);
        if (m) {
            ASSERT_EQ(kit_memo_write(note, 0, m, -1), 0);
        }
        ASSERT_EQ(kit_append(), 0);
    }
    ASSERT_EQ(kit_delete(2), 0);
    // A changed memo goes to new blocks; the record points at the new text.
    ASSERT_EQ(kit_go(1), 0);
    ASSERT_EQ(kit_memo_write(note, 1, "first memo, changed", -1), 0);
    // This follows the memo write so that the stored record carries the new pointer.
    ASSERT_EQ(kit_write(1), 0);
    kit_close_all();
    int status;
    std::string out = run_python(R"(
import dbfread
t = dbfread.DBF('OURS.DBF', load=True)
print([f.name + f.type + str(f.length) + ',' + str(f.decimal_count) for f in t.fields])
for r in t.records:
    print(repr(r['NAME']), r['QTY'], r['PRICE'], r['RATE'], r['BORN'], r['OK'], repr(r['NOTE'])[:40], len(r['NOTE'] or ''))
print('deleted', [r['NAME'] for r in t.deleted])
)", status);
    ASSERT_EQ(status, 0) << out;
    // The script cuts the repr to 40 characters, a quote and 39 m's, so the 1500 after it is what
    // shows that the long memo arrived whole. Empty values come back as None, and 'N' in a logical
    // field as False.
    EXPECT_EQ(out,
              "['NAMEC12,0', 'QTYN6,0', 'PRICEN9,2', 'RATEF8,3', 'BORND8,0', 'OKL1,0', 'NOTEM10,0']\n"
              "'Widget' 12 19.99 0.125 2024-01-15 True 'first memo, changed' 19\n"
              "'Blank' None None None None None None 0\n"
              "'Big memo' -3 -0.5 -2.5 1999-12-31 False '" + std::string(39, 'm') + " 1500\n"
              "deleted ['Gone']\n");
}

TEST_F(InteropTest, FoxProAndClipperTablesWrittenElsewhere) {
    int status;
    std::string out = run_python(R"(
import datetime, dbf
for typ in ('fp', 'vfp', 'clp'):
    spec = 'name C(10); qty N(5,0); born D; ok L; note M'
    if typ == 'vfp': spec += '; cnt I; amt Y; stamp T'
    if typ != 'clp': spec += '; rate F(8,3)'
    t = dbf.Table('v_%s.dbf' % typ, spec, dbf_type=typ)
    t.open(mode=dbf.READ_WRITE)
    row = ['Alice', 3, datetime.date(1992, 3, 4), True, 'memo text']
    if typ == 'vfp': row += [7, 1.5, datetime.datetime(2020, 1, 2, 3, 4, 5)]
    if typ != 'clp': row += [2.5]
    t.append(tuple(row))
    t.close()
print('made')
)", status);
    ASSERT_EQ(status, 0) << out;
    // The spec has 5 fields for clp; fp adds rate for 6; vfp adds cnt, amt, stamp and rate for 9.
    // writable says whether the kit should let this kind of table be changed.
    struct Case {
        const char* name;
        int fields;
        bool writable;
    } cases[] = {{"v_fp", 6, false}, {"v_vfp", 9, false}, {"v_clp", 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = std::string(c.name) + ".dbf";
        std::string before = read_file(file);
        // Each round starts from a reset kit, and the handler is set again after the reset, the
        // order SetUp uses too.
        kit_reset();
        kit_set_error_handler(record_error);
        ASSERT_GE(kit_use(c.name), 0);
        ASSERT_EQ(kit_field_count(), c.fields);
        EXPECT_EQ(kit_field_name(kit_field_at(1)), "NAME");
        EXPECT_EQ(kit_field_type(kit_field_at(3)), 'D');
        EXPECT_EQ(kit_reccount(), 1);
        EXPECT_EQ(kit_trim(kit_field_str(kit_field_ref("NAME")).c_str()), "Alice");
        EXPECT_EQ(kit_field_long(kit_field_ref("QTY")), 3);
        EXPECT_EQ(kit_field_str(kit_field_ref("BORN")), "19920304");
        EXPECT_EQ(kit_field_str(kit_field_ref("OK")), "T");
        char buf[64];
        long n = kit_memo_read(kit_field_ref("NOTE"), 1, buf, sizeof buf);
        if (c.writable) {
            EXPECT_EQ(n, 9);
            EXPECT_STREQ(buf, "memo text");
        } else {
            EXPECT_EQ(n, -1);   // FoxPro memo files are not read
            EXPECT_DOUBLE_EQ(kit_field_double(kit_field_ref("RATE")), 2.5);
        }
        EXPECT_EQ(kit_delete(1), c.writable ? 0 : -1);
        kit_close_all();
        // Compared after kit_close_all, so a write held back until closing would show up too.
        if (!c.writable) {
            EXPECT_EQ(read_file(file), before);
        }
    }
}
