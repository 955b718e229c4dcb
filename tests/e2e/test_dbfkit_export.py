"""End-to-end tests of `dbfkit csv` and `dbfkit sql`: the SQL is loaded by
the sqlite3 shell and every row read back must equal what python3-dbfread
reads from the table; the CSV read back by Python's csv module must equal it
too. Tables come from the examples, from python3-dbf (every field type) and
from bytes written here (odd names, bad values, empty tables).
"""
import csv
import datetime
import decimal
import io
import os
import shutil
import sqlite3
import struct
import subprocess
import tempfile
import unittest

import dbf
import dbfread

from require import require_tool

BUILD = os.environ.get("KORAL_BUILD", "")
SOURCE = os.environ.get("KORAL_SOURCE", "")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")
SQLITE3 = shutil.which("sqlite3")


def run(cwd, *args):
    """dbfkit in cwd: (exit code, stdout bytes, stderr text)."""
    p = subprocess.run([DBFKIT, *args], cwd=cwd, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=120)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def table_bytes(fields, records, deleted=()):
    """A dBASE III PLUS table from raw bytes: fields are (name bytes, type,
    width, decimals), records lists of field bytes (padded here)."""
    version = 0x83 if any(f[1] == "M" for f in fields) else 0x03
    hl = 33 + 32 * len(fields)
    rl = 1 + sum(f[2] for f in fields)
    out = bytearray(struct.pack("<BBBBIHH20x", version, 126, 1, 5, len(records), hl, rl))
    for name, ftype, width, dec in fields:
        out += name.ljust(11, b"\0")[:11] + ftype.encode() + b"\0" * 4
        out += bytes([width, dec]) + b"\0" * 14
    out += b"\r"
    for number, rec in enumerate(records, 1):
        out += b"*" if number in deleted else b" "
        for (name, ftype, width, dec), value in zip(fields, rec):
            if ftype in "NF":
                out += value.rjust(width)[:width]
            else:
                out += value.ljust(width)[:width]
    out += b"\x1a"
    return bytes(out)


def table_encoding(path):
    """The table's own code page for dbfread; 437 when its byte states none."""
    with open(path, "rb") as f:
        return None if f.read(32)[29] else "cp437"


def dbfread_rows(path):
    return [list(r.values()) for r in dbfread.DBF(path, encoding=table_encoding(path), char_decode_errors="strict",
                                                  ignore_missing_memofile=True)]


def load_sqlite(test, directory, sql_bytes):
    """The SQL run by the sqlite3 shell (stopping at the first error) into a
    fresh database; returns an open connection to it."""
    db = os.path.join(directory, "out.sqlite")
    if os.path.exists(db):
        os.remove(db)
    p = subprocess.run([SQLITE3, "-bail", db], input=sql_bytes, capture_output=True, timeout=120)
    test.assertEqual(p.returncode, 0, p.stderr.decode("utf-8", "replace"))
    test.assertEqual(p.stderr, b"")
    return sqlite3.connect(db)


def as_sql_value(v):
    """A dbfread value as the sqlite3 module gives it back from our SQL."""
    if isinstance(v, bool):
        return int(v)
    if isinstance(v, decimal.Decimal):
        return float(v)
    if isinstance(v, datetime.datetime):
        return v.isoformat(sep=" ")
    if isinstance(v, datetime.date):
        return v.isoformat()
    return v


def as_csv_text(v, raw_number=None):
    if v is None:
        return ""
    if isinstance(v, bool):
        return "T" if v else "F"
    if isinstance(v, datetime.datetime):
        return v.isoformat(sep=" ")
    if isinstance(v, datetime.date):
        return v.isoformat()
    return str(v)


class ExportTestBase(unittest.TestCase):
    def setUp(self):
        require_tool(SQLITE3, "the sqlite3 shell")
        self.dir = tempfile.mkdtemp(prefix="dbfkit_export_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def sql(self, *tables, dialect=None):
        args = ["sql"] + (["--dialect", dialect] if dialect else []) + list(tables)
        rc, out, err = run(self.dir, *args)
        self.assertEqual(rc, 0, err)
        self.assertEqual(err, "")
        return out

    def csv_rows(self, table, *options):
        rc, out, err = run(self.dir, "csv", *options, table)
        self.assertEqual(rc, 0, err)
        return list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))

    def assert_round_trips(self, table):
        """SQL in sqlite and CSV through the csv module both equal dbfread."""
        path = os.path.join(self.dir, table)
        want = dbfread_rows(path)
        fields = [f.name for f in dbfread.DBF(path, encoding=table_encoding(path), ignore_missing_memofile=True).fields]
        name = os.path.splitext(table)[0]
        con = load_sqlite(self, self.dir, self.sql(table))
        got = [list(r) for r in con.execute('SELECT * FROM "%s" ORDER BY rowid' % name.replace('"', '""'))]
        self.assertEqual(got, [[as_sql_value(v) for v in row] for row in want])
        rows = self.csv_rows(table)
        self.assertEqual(rows[0], fields)
        self.assertEqual(len(rows) - 1, len(want))
        types = [f.type for f in dbfread.DBF(path, encoding=table_encoding(path), ignore_missing_memofile=True).fields]
        for got_row, want_row in zip(rows[1:], want):
            for text, value, t in zip(got_row, want_row, types):
                if t in "NFIBY" and value is not None:
                    self.assertEqual(float(text), float(value))
                else:
                    self.assertEqual(text, as_csv_text(value))


class ExamplesTest(ExportTestBase):
    def test_the_example_tables_round_trip(self):
        for name in ("CUSTOMER.DBF", "ORDERS.DBF", "ORDERS.DBT", "PARTS.DBF"):
            shutil.copy(os.path.join(SOURCE, "examples", name), self.dir)
        for table in ("CUSTOMER.DBF", "ORDERS.DBF", "PARTS.DBF"):
            with self.subTest(table=table):
                self.assert_round_trips(table)

    def test_several_tables_load_in_one_transaction(self):
        for name in ("CUSTOMER.DBF", "ORDERS.DBF", "ORDERS.DBT"):
            shutil.copy(os.path.join(SOURCE, "examples", name), self.dir)
        out = self.sql("CUSTOMER", "ORDERS")
        self.assertTrue(out.startswith(b"BEGIN TRANSACTION;\n"))
        self.assertTrue(out.endswith(b"COMMIT;\n"))
        self.assertEqual(out.count(b"BEGIN"), 1)
        con = load_sqlite(self, self.dir, out)
        n = con.execute('SELECT COUNT(*) FROM "ORDERS" o JOIN "CUSTOMER" c ON o.CUSTNO = c.CUSTNO').fetchone()
        self.assertEqual(n[0], len(dbfread_rows(os.path.join(self.dir, "ORDERS.DBF"))))
        # The same base name twice would make two CREATE TABLEs of one name.
        os.mkdir(os.path.join(self.dir, "b"))
        shutil.copy(os.path.join(self.dir, "CUSTOMER.DBF"), os.path.join(self.dir, "b", "customer.dbf"))
        rc, out, err = run(self.dir, "sql", "CUSTOMER", "b/customer")
        self.assertEqual((rc, out), (1, b""))
        self.assertIn("two tables", err)


class EveryTypeTest(ExportTestBase):
    def make_every_type(self):
        t = dbf.Table(os.path.join(self.dir, "every.dbf"),
                      "name C(20); qty N(6,0); price N(9,2); big N(18,0); rate F(10,4); "
                      "born D; ok L; note M", dbf_type="db3", codepage="cp437")
        t.open(mode=dbf.READ_WRITE)
        rows = [
            ("Müller, \"Hans\"", 12, 19.99, 123456789012345, 0.125, datetime.date(1992, 3, 4), True,
             "two\r\nlines, a \"quote\" and 'apostrophes'; DROP TABLE x;"),
            ("O'Brien", -7, -0.5, -1, -2.5, None, False, ""),
            ("gone", 1, 1, 1, 1, datetime.date(2000, 1, 1), True, "deleted"),
            ("", 0, 0, 0, 0, datetime.date(2026, 12, 31), None, "ßäöü ½ ░▒▓ αΣ\r\nend\r"),
            ("  lead", None, None, None, None, None, None, "x" * 9000),
        ]
        for r in rows:
            t.append(r)
        dbf.delete(t[2])
        t.close()

    def test_every_field_type_round_trips(self):
        self.make_every_type()
        self.assert_round_trips("every.dbf")

    def test_column_types(self):
        self.make_every_type()
        con = load_sqlite(self, self.dir, self.sql("every"))
        types = [(r[1], r[2]) for r in con.execute('PRAGMA table_info("every")')]
        self.assertEqual(types, [("NAME", "TEXT"), ("QTY", "INTEGER"), ("PRICE", "NUMERIC(9,2)"),
                                 ("BIG", "INTEGER"), ("RATE", "REAL"), ("BORN", "DATE"),
                                 ("OK", "BOOLEAN"), ("NOTE", "TEXT")])
        pg = self.sql("every", dialect="postgresql").decode("utf-8")
        self.assertTrue(pg.startswith("SET client_encoding = 'UTF8';\n"
                                      "SET standard_conforming_strings = on;\nBEGIN;\n"), pg[:200])
        for column in ('"NAME" VARCHAR(20)', '"QTY" INTEGER', '"PRICE" NUMERIC(9,2)', '"BIG" BIGINT',
                       '"RATE" DOUBLE PRECISION', '"BORN" DATE', '"OK" BOOLEAN', '"NOTE" TEXT'):
            self.assertIn(column, pg)
        pg = pg[:2000]
        self.assertIn("'Müller, \"Hans\"',12,19.99,123456789012345,0.1250,'1992-03-04',TRUE,", pg)
        self.assertIn("\n('O''Brien',-7,-0.50,-1,-2.5000,NULL,FALSE,''),\n", pg)

    def test_visual_foxpro_binary_fields(self):
        t = dbf.Table(os.path.join(self.dir, "fox.dbf"), "name C(10); n I; b B; d D; t T; y Y",
                      dbf_type="vfp", codepage="cp437")
        t.open(mode=dbf.READ_WRITE)
        for r in [("abc", 5, 1.5, datetime.date(2020, 1, 2), datetime.datetime(2020, 1, 2, 3, 4, 5), 12.34),
                  ("neg", -7, -0.1, None, None, -0.5),
                  ("big", 2147483646, 1e300, datetime.date(1, 1, 1), datetime.datetime(1999, 12, 31, 23, 59, 59),
                   12345.6789)]:
            t.append(r)
        t.close()
        self.assert_round_trips("fox.dbf")
        pg = self.sql("fox", dialect="postgresql").decode("utf-8")
        self.assertIn('"N" INTEGER,\n  "B" DOUBLE PRECISION,\n  "D" DATE,\n  "T" TIMESTAMP,\n  "Y" NUMERIC(19,4)', pg)
        self.assertIn("('big',2147483646,1e+300,'0001-01-01','1999-12-31 23:59:59',12345.6789);", pg)

    def test_deleted_records_on_request(self):
        self.make_every_type()
        rows = self.csv_rows("every", "--deleted")
        self.assertEqual(rows[0][-1], "_DELETED")
        self.assertEqual([r[0] for r in rows[1:]], ["Müller, \"Hans\"", "O'Brien", "gone", "", "lead"])
        self.assertEqual([r[-1] for r in rows[1:]], ["F", "F", "T", "F", "F"])


class OddTablesTest(ExportTestBase):
    def test_odd_names_are_quoted_never_pasted(self):
        # Field names with a quote, a semicolon, code page 437 letters; a
        # table name with quotes and a semicolon.
        fields = [(b'A"B', "C", 5, 0), (b"X;Y", "N", 4, 0), (b"\x84\x94", "C", 3, 0), (b"Q'", "L", 1, 0)]
        name = 'O\'D";T'
        with open(os.path.join(self.dir, name + ".DBF"), "wb") as f:
            f.write(table_bytes(fields, [[b"  a'b", b"12", b"\x81", b"T"], [b'"', b"-3", b"", b"?"]]))
        con = load_sqlite(self, self.dir, self.sql(name))
        self.assertEqual([r[0] for r in con.execute("SELECT name FROM sqlite_master")], [name])
        cols = [r[1] for r in con.execute('PRAGMA table_info("O\'D"";T")')]
        self.assertEqual(cols, ['A"B', "X;Y", "äö", "Q'"])
        self.assertEqual(list(con.execute('SELECT * FROM "O\'D"";T"')),
                         [("  a'b", 12, "ü", 1), ('"', -3, "", None)])
        rows = self.csv_rows(name)
        self.assertEqual(rows, [['A"B', "X;Y", "äö", "Q'"], ["  a'b", "12", "ü", "T"], ['"', "-3", "", ""]])

    def test_empty_tables(self):
        with open(os.path.join(self.dir, "EMPTY.DBF"), "wb") as f:
            f.write(table_bytes([(b"A", "C", 3, 0), (b"N", "N", 5, 2)], []))
        con = load_sqlite(self, self.dir, self.sql("EMPTY"))
        self.assertEqual(con.execute('SELECT COUNT(*) FROM "EMPTY"').fetchone()[0], 0)
        self.assertEqual(self.csv_rows("EMPTY"), [["A", "N"]])

    def test_a_lone_empty_field_keeps_its_record(self):
        with open(os.path.join(self.dir, "ONE.DBF"), "wb") as f:
            f.write(table_bytes([(b"A", "C", 3, 0)], [[b"x"], [b""], [b"y"]]))
        self.assertEqual(self.csv_rows("ONE"), [["A"], ["x"], [""], ["y"]])

    def test_values_that_are_not_of_their_type(self):
        # An overflow, a date that is no day, a logical of another letter:
        # SQL gets NULL and a warning (exit 1); CSV keeps the bytes.
        fields = [(b"N", "N", 5, 0), (b"D", "D", 8, 0), (b"L", "L", 1, 0)]
        with open(os.path.join(self.dir, "BAD.DBF"), "wb") as f:
            f.write(table_bytes(fields, [[b"*****", b"20230230", b"X"], [b"+.5", b"00000000", b"y"]]))
        rc, out, err = run(self.dir, "sql", "BAD")
        self.assertEqual(rc, 1)
        self.assertIn('record 1, field N: "*****" is not a number', err)
        self.assertIn('record 1, field D: "20230230" is not a date', err)
        self.assertIn('record 1, field L: "X" is not a logical', err)
        self.assertIn("3 values could not be exported", err)
        con = sqlite3.connect(":memory:")
        con.executescript(out.decode("utf-8"))
        self.assertEqual(list(con.execute("SELECT * FROM BAD")), [(None, None, None), (0.5, None, 1)])
        self.assertEqual(self.csv_rows("BAD"), [["N", "D", "L"], ["*****", "20230230", "X"],
                                                ["+.5", "", "T"]])

    def test_dates_follow_the_gregorian_calendar(self):
        # A day is a date if its month has it: February 29 only in leap
        # years, where a century is one only if 400 divides it. CSV writes
        # a date as YYYY-MM-DD and other bytes as they stand.
        cases = [(b"20000229", "2000-02-29"), (b"19000229", "19000229"),
                 (b"20240229", "2024-02-29"), (b"20230229", "20230229"),
                 (b"20230431", "20230431"), (b"20230430", "2023-04-30"),
                 (b"20231231", "2023-12-31"), (b"20231301", "20231301"),
                 (b"20230001", "20230001"), (b"20230100", "20230100"),
                 (b"00010101", "0001-01-01"), (b"00001231", "00001231")]
        with open(os.path.join(self.dir, "DAYS.DBF"), "wb") as f:
            f.write(table_bytes([(b"D", "D", 8, 0)], [[raw] for raw, _ in cases]))
        self.assertEqual(self.csv_rows("DAYS"), [["D"]] + [[want] for _, want in cases])

    def test_a_missing_memo_file_is_reported(self):
        shutil.copy(os.path.join(SOURCE, "examples", "ORDERS.DBF"), self.dir)
        rc, out, err = run(self.dir, "csv", "ORDERS")
        self.assertEqual(rc, 1)
        self.assertIn("field NOTES: memo cannot be read", err)
        self.assertIn("could not be exported", err)

    def test_bad_command_lines(self):
        for args in (["sql", "--dialect", "oracle", "X"], ["sql", "--dialect"], ["csv", "A", "B"],
                     ["csv", "--dialect", "sqlite", "X"], ["sql"]):
            with self.subTest(args=args):
                rc, out, err = run(self.dir, *args)
                self.assertEqual(rc, 2, err)
                self.assertEqual(out, b"")
        rc, out, err = run(self.dir, "csv", "NOSUCH")
        self.assertEqual(rc, 1)
        self.assertIn("cannot open table NOSUCH", err)


class DictionaryTest(ExportTestBase):
    def test_create_table_from_the_dictionary(self):
        t = dbf.Table(os.path.join(self.dir, "DBFDATA.DBF"),
                      "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); "
                      "WIDTH N(3,0); DECIMALS N(2,0)", dbf_type="db3")
        t.open(mode=dbf.READ_WRITE)
        for e in [(1, "SHOP", "ITEM", "C", 30, 0), (2, "SHOP", "PRICE", "N", 8, 2), (3, "SHOP", "BORN", "D", 8, 0),
                  (4, "SHOP", "ok", "L", 1, 0), (5, "OTHER", "A", "C", 1, 0), (6, "SHOP", "LATE", "C", 1, 0),
                  (7, "SHOP", "COUNT", "N", 25, 0)]:
            t.append(e)
        t.close()
        rc, out, err = run(self.dir, "sql", "--dictionary", "shop", "OTHER")
        self.assertEqual(rc, 0, err)
        con = load_sqlite(self, self.dir, out)
        shop = [(r[1], r[2]) for r in con.execute('PRAGMA table_info("SHOP")')]
        # Every entry of the database, in entry-number order; the names upper
        # case and N(25) cut to N(19), as koral creates the table, with a
        # line naming the field so changed.
        self.assertEqual(shop, [("ITEM", "TEXT"), ("PRICE", "NUMERIC(8,2)"), ("BORN", "DATE"), ("OK", "BOOLEAN"),
                                ("LATE", "TEXT"), ("COUNT", "NUMERIC")])
        self.assertIn("database SHOP: COUNT N(25) becomes COUNT N(19)", err)
        self.assertEqual(con.execute('SELECT COUNT(*) FROM "OTHER"').fetchone()[0], 0)
        rc, out, err = run(self.dir, "sql", "--dictionary", "NOSUCH")
        self.assertEqual((rc, out), (1, b""))
        self.assertIn("no database NOSUCH", err)


if __name__ == "__main__":
    unittest.main()
