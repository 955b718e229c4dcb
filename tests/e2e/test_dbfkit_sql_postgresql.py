"""`dbfkit sql --dialect postgresql` loaded by psql into a throwaway
PostgreSQL server (Debian's postgresql package, started in a temporary
directory as an ordinary user): every row read back equals what
python3-dbfread reads from the table, odd names and quotes included."""
import csv
import datetime
import glob
import io
import os
import shutil
import subprocess
import tempfile
import unittest

import dbf
import dbfread

from require import require_tool

BUILD = os.environ.get("KORAL_BUILD", "")
SOURCE = os.environ.get("KORAL_SOURCE", "")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")
PG_BIN = sorted(glob.glob("/usr/lib/postgresql/*/bin"))
NULL = "<NULL>"


def as_user():
    """The server refuses to run as root: the children give it up. They run
    in the server's own directory (mode 0777), since the user they become
    may not enter the test's current directory."""
    if os.geteuid() == 0:
        os.setgid(65534)
        os.setuid(65534)


def pg_text(v):
    """A dbfread value as psql's CSV output shows it."""
    if v is None:
        return NULL
    if isinstance(v, bool):
        return "t" if v else "f"
    if isinstance(v, datetime.date):
        return v.isoformat()
    return v


class PostgresqlTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_tool(PG_BIN, "PostgreSQL (Debian's postgresql)")
        cls.bin = PG_BIN[-1]
        cls.top = tempfile.mkdtemp(prefix="dbfkit_pg_")
        os.chmod(cls.top, 0o777)
        cls.data = os.path.join(cls.top, "data")
        subprocess.run([os.path.join(cls.bin, "initdb"), "-D", cls.data, "-A", "trust", "-U", "postgres",
                        "-E", "UTF8", "--locale=C", "--no-sync"], check=True, capture_output=True,
                       preexec_fn=as_user, cwd=cls.top, timeout=120)
        subprocess.run([os.path.join(cls.bin, "pg_ctl"), "-D", cls.data, "-w", "-l",
                        os.path.join(cls.top, "log"), "-o", "-k %s -c listen_addresses= -F" % cls.top, "start"],
                       check=True, capture_output=True, preexec_fn=as_user, cwd=cls.top, timeout=120)

    @classmethod
    def tearDownClass(cls):
        subprocess.run([os.path.join(cls.bin, "pg_ctl"), "-D", cls.data, "-m", "immediate", "stop"],
                       capture_output=True, preexec_fn=as_user, cwd=cls.top, timeout=60)
        shutil.rmtree(cls.top, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dbfkit_pgsql_")
        # A fresh database for each test.
        self.db = "t_" + self._testMethodName.lower()
        self.psql("postgres", "-c", "CREATE DATABASE %s" % self.db)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def psql(self, db, *args, input=None):
        p = subprocess.run([os.path.join(self.bin, "psql"), "-h", self.top, "-U", "postgres", "-d", db,
                            "-X", "-q", "-v", "ON_ERROR_STOP=1", *args], input=input, capture_output=True,
                           preexec_fn=as_user, cwd=self.top, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr.decode("utf-8", "replace"))
        self.assertEqual(p.stderr, b"")
        return p.stdout.decode("utf-8")

    def load(self, *tables):
        p = subprocess.run([DBFKIT, "sql", "--dialect", "postgresql", *tables], cwd=self.dir,
                           capture_output=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stderr.decode())
        self.psql(self.db, input=p.stdout)

    def rows(self, table):
        out = self.psql(self.db, "--csv", "-P", "null=" + NULL, "-c",
                        'SELECT * FROM "%s"' % table.replace('"', '""'))
        return list(csv.reader(io.StringIO(out, newline="")))

    def assert_same(self, file, table):
        from test_dbfkit_export import table_encoding
        path = os.path.join(self.dir, file)
        t = dbfread.DBF(path, encoding=table_encoding(path))
        want = [[pg_text(v) for v in r.values()] for r in t]
        got = self.rows(table)
        self.assertEqual(got[0], t.field_names)
        types = [f.type for f in t.fields]
        self.assertEqual(len(got) - 1, len(want))
        for g, w in zip(got[1:], want):
            for text, value, ftype in zip(g, w, types):
                if ftype in "NF" and value != NULL:
                    self.assertEqual(float(text), float(value))
                else:
                    self.assertEqual(text, value)

    def test_examples_and_every_type(self):
        for name in ("CUSTOMER.DBF", "ORDERS.DBF", "ORDERS.DBT", "PARTS.DBF"):
            shutil.copy(os.path.join(SOURCE, "examples", name), self.dir)
        t = dbf.Table(os.path.join(self.dir, "every.dbf"),
                      "name C(20); qty N(6,0); price N(9,2); big N(18,0); rate F(10,4); born D; ok L; note M",
                      dbf_type="db3", codepage="cp437")
        t.open(mode=dbf.READ_WRITE)
        for r in [("Müller, \"Hans\"", 12, 19.99, 123456789012345, 0.125, datetime.date(1992, 3, 4), True,
                   "two\r\nlines, a \"quote\", a \\ and 'apostrophes'; DROP TABLE x;"),
                  ("O'Brien\\", -7, -0.5, -1, -2.5, None, False, ""),
                  ("", None, None, None, None, None, None, "ßäöü ½ ░▒▓ αΣ\r\nend\r")]:
            t.append(r)
        t.close()
        self.load("CUSTOMER", "ORDERS", "PARTS", "every")
        for file, table in (("CUSTOMER.DBF", "CUSTOMER"), ("ORDERS.DBF", "ORDERS"), ("PARTS.DBF", "PARTS"),
                            ("every.dbf", "every")):
            with self.subTest(table=table):
                self.assert_same(file, table)
        types = self.psql(self.db, "-At", "-c", "SELECT column_name || ' ' || data_type FROM "
                          "information_schema.columns WHERE table_name = 'every' ORDER BY ordinal_position")
        self.assertEqual(types.split("\n")[:8], ["NAME character varying", "QTY integer", "PRICE numeric",
                                                 "BIG bigint", "RATE double precision", "BORN date",
                                                 "OK boolean", "NOTE text"])

    def test_tables_in_their_own_code_pages(self):
        from test_dbfkit_codepages import SAMPLES
        for codepage, (name, texts) in SAMPLES.items():
            t = dbf.Table(os.path.join(self.dir, codepage), "%s C(40)" % name, codepage=codepage,
                          dbf_type="db3")
            t.open(mode=dbf.READ_WRITE)
            for text in texts:
                t.append((text,))
            t.close()
        self.load(*SAMPLES)
        for codepage in SAMPLES:
            with self.subTest(codepage=codepage):
                # dbfread takes the page from the table's byte.
                self.assert_same(codepage + ".dbf", codepage)
                self.assertIn(SAMPLES[codepage][1][0], [r[0] for r in self.rows(codepage)])

    def test_odd_names(self):
        from test_dbfkit_export import table_bytes
        fields = [(b'A"B', "C", 5, 0), (b"X;Y", "N", 4, 0), (b"\x84\x94", "C", 3, 0)]
        name = 'O\'D";T'
        with open(os.path.join(self.dir, name + ".DBF"), "wb") as f:
            f.write(table_bytes(fields, [[b"a'b", b"12", b"\x81"], [b"\\'", b"-3", b""]]))
        self.load(name)
        self.assertEqual(self.rows(name), [['A"B', "X;Y", "äö"], ["a'b", "12", "ü"], ["\\'", "-3", ""]])


if __name__ == "__main__":
    unittest.main()
