"""End-to-end tests of `dbfkit compare [DIR]`: the lines it prints for a
dictionary written by python3-dbf against tables written by python3-dbf,
and its exit status for scripts (0 agree, 1 differ, 2 error).
"""
import os
import shutil
import subprocess
import tempfile
import unittest

import dbf

BUILD = os.environ.get("KORAL_BUILD", "")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")


def run(cwd, *args):
    p = subprocess.run([DBFKIT, "compare", *args], cwd=cwd, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("latin-1").splitlines(), p.stderr.decode("latin-1")


def make_table(path, fields, rows=()):
    t = dbf.Table(path, fields, dbf_type="db3")
    t.open(mode=dbf.READ_WRITE)
    for r in rows:
        t.append(r)
    t.close()


def make_dictionary(directory, entries):
    make_table(os.path.join(directory, "DBFDATA.DBF"),
               "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); WIDTH N(3,0); DECIMALS N(2,0)",
               [(n,) + e for n, e in enumerate(entries, 1)])


class CompareTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dbfkit_compare_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_agreeing_then_differing(self):
        make_dictionary(self.dir, [("SHOP", "ITEM", "C", 20, 0), ("SHOP", "PRICE", "N", 8, 2),
                                   ("SHOP", "NOTE", "M", 10, 0)])
        make_table(os.path.join(self.dir, "shop.dbf"), "item C(20); price N(8,2); note M")
        self.assertEqual(run(self.dir), (0, [
            "SHOP: agrees with shop.dbf (3 fields)",
            "1 database compared: 1 agrees, 0 differ; 0 tables not in the dictionary"], ""))
        os.remove(os.path.join(self.dir, "shop.dbf"))
        os.remove(os.path.join(self.dir, "shop.dbt"))
        make_table(os.path.join(self.dir, "SHOP.DBF"), "item C(25); price N(8,2); born D")
        make_table(os.path.join(self.dir, "NEW.DBF"), "a C(1)")
        self.assertEqual(run(self.dir), (1, [
            "SHOP: field ITEM: width 20 in the dictionary, 25 in the table",
            "SHOP: field NOTE M(10) only in the dictionary",
            "SHOP: field BORN D(8) only in the table",
            "NEW.DBF: table not in the dictionary",
            "1 database compared: 0 agree, 1 differs; 1 table not in the dictionary"], ""))

    def test_another_directory(self):
        sub = os.path.join(self.dir, "data")
        os.mkdir(sub)
        make_dictionary(sub, [("GONE", "A", "C", 1, 0)])
        rc, lines, err = run(self.dir, "data")
        self.assertEqual((rc, lines[0]), (1, "GONE: no table GONE.DBF"))

    def test_errors_exit_2(self):
        rc, lines, err = run(self.dir)
        self.assertEqual((rc, lines), (2, []))
        self.assertIn("no dictionary", err)
        rc, lines, err = run(self.dir, "nosuchdir")
        self.assertEqual(rc, 2)
        make_dictionary(self.dir, [("BAD", "A", "C", 1, 0)])
        with open(os.path.join(self.dir, "BAD.DBF"), "wb") as f:
            f.write(b"\x03" + b"\xff" * 40)
        rc, lines, err = run(self.dir)
        self.assertEqual(rc, 2)
        self.assertTrue(lines[0].startswith("BAD: BAD.DBF cannot be read: "), lines)
        self.assertNotIn("dBASE kit error", err)   # never waits for a key
        rc, lines, err = run(self.dir, "a", "b")
        self.assertEqual(rc, 2)


if __name__ == "__main__":
    unittest.main()
