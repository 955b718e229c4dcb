"""DBFDATA written through the file set and the kit adaptor, read by
independent dBASE tools: Debian's dbfread for the table and the XBase::Index
Perl module for the three index files."""
import os
import shutil
import subprocess
import tempfile
import unittest

from require import PERL, have_xbase, require_tool

BUILD = os.environ.get("KORAL_BUILD", "build-test")
DICTADD = os.path.join(os.path.abspath(BUILD), "tests", "records", "dictadd")

try:
    import dbfread
except ImportError:   # only Debian's python3 sees it
    dbfread = None

LIST_INDEX = ("my $i = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr; $i->prepare_select;"
              "while (my @d = $i->fetch) { print \"$d[0]\\t$d[1]\\n\" }")


class DbfdataFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        items = ["3:ORDERS:QTY:N:8:2", "1:CUSTOMER:NAME:C:30:0", "2:ORDERS:ID:N:5:0",
                 "4:PARTS:GONE:L:1:0", "-4"]
        r = subprocess.run([DICTADD, self.dir] + items, capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_table_opens_in_dbfread(self):
        require_tool(dbfread is not None, "python3-dbfread")
        t = dbfread.DBF(self.path("DBFDATA.DBF"), load=True)
        self.assertEqual([(f.name, f.type, f.length, f.decimal_count) for f in t.fields],
                         [("ENTRYNUM", "N", 5, 0), ("DBFNAME", "C", 13, 0), ("FIELDNAME", "C", 10, 0),
                          ("FIELDTYPE", "C", 1, 0), ("WIDTH", "N", 3, 0), ("DECIMALS", "N", 2, 0)])
        rows = [dict(r) for r in t.records]
        self.assertEqual(rows, [
            {"ENTRYNUM": 3, "DBFNAME": "ORDERS", "FIELDNAME": "QTY", "FIELDTYPE": "N", "WIDTH": 8, "DECIMALS": 2},
            {"ENTRYNUM": 1, "DBFNAME": "CUSTOMER", "FIELDNAME": "NAME", "FIELDTYPE": "C", "WIDTH": 30,
             "DECIMALS": 0},
            {"ENTRYNUM": 2, "DBFNAME": "ORDERS", "FIELDNAME": "ID", "FIELDTYPE": "N", "WIDTH": 5, "DECIMALS": 0},
        ])
        self.assertEqual(len(t.deleted), 1)
        self.assertEqual(dict(t.deleted[0])["FIELDNAME"], "GONE")

    def test_indexes_open_in_an_independent_reader(self):
        require_tool(have_xbase(), "XBase::Index (libdbd-xbase-perl)")
        def listing(name):
            r = subprocess.run([PERL, "-MXBase::Index", "-e", LIST_INDEX, self.path(name)], capture_output=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            return [tuple(l.split("\t")) for l in r.stdout.decode().splitlines()]
        # Deleted records keep their keys in the indexes.
        self.assertEqual([(float(k), int(n)) for k, n in listing("DBFDAT1.NDX")],
                         [(1.0, 2), (2.0, 3), (3.0, 1), (4.0, 4)])
        self.assertEqual([(k.rstrip(), int(n)) for k, n in listing("DBFDAT2.NDX")],
                         [("CUSTOMER", 2), ("ORDERS", 1), ("ORDERS", 3), ("PARTS", 4)])
        self.assertEqual([(k.rstrip(), int(n)) for k, n in listing("DBFDAT3.NDX")],
                         [("GONE", 4), ("ID", 3), ("NAME", 2), ("QTY", 1)])


if __name__ == "__main__":
    unittest.main()
