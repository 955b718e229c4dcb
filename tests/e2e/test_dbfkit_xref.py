"""End-to-end tests of `dbfkit xref [--dictionary] [DIR]`: its lines for
tables and a dictionary written by python3-dbf, and its exit status for a
nightly job (0 every shared name agrees, 1 some disagree, 2 error)."""
import os
import shutil
import subprocess
import tempfile
import unittest

from test_dbfkit_compare import make_table

BUILD = os.environ.get("KORAL_BUILD", "")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")


def run(cwd, *args):
    p = subprocess.run([DBFKIT, "xref", *args], cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8").splitlines(), p.stderr.decode("utf-8")


class XrefTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dbfkit_xref_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_tables_then_the_dictionary(self):
        make_table(os.path.join(self.dir, "customer.dbf"), "custno N(5,0); name C(20)")
        make_table(os.path.join(self.dir, "ORDERS.DBF"), "orderno N(6,0); custno N(5,0)")
        self.assertEqual(run(self.dir), (0, [
            "CUSTNO     CUSTOMER      N(5)",
            "CUSTNO     ORDERS        N(5)",
            "NAME       CUSTOMER      C(20)",
            "ORDERNO    ORDERS        N(6)",
            "3 field names, 1 used in more than one database, 0 disagree"], ""))
        make_table(os.path.join(self.dir, "DBFDATA.DBF"),
                   "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); WIDTH N(3,0); DECIMALS N(2,0)",
                   [(1, "CUSTOMER", "CUSTNO", "N", 5, 0), (2, "ORDERS", "CUSTNO", "C", 6, 0)])
        self.assertEqual(run(self.dir, "--dictionary"), (1, [
            "CUSTNO     CUSTOMER      N(5)     differs",
            "CUSTNO     ORDERS        C(6)     differs",
            "1 field name, 1 used in more than one database, 1 disagrees"], ""))
        # The tables' own cross-reference leaves the dictionary out.
        self.assertEqual(run("/", self.dir)[0], 0)

    def test_errors_exit_2(self):
        rc, out, err = run(self.dir, "--dictionary")
        self.assertEqual((rc, out), (2, []))
        self.assertIn("no dictionary", err)
        self.assertEqual(run(self.dir, os.path.join(self.dir, "missing"))[0], 2)
        with open(os.path.join(self.dir, "BAD.DBF"), "wb") as f:
            f.write(b"not a table")
        make_table(os.path.join(self.dir, "T.DBF"), "a C(1)")
        rc, out, err = run(self.dir)
        self.assertEqual(rc, 2)
        self.assertEqual(out, ["A          T             C(1)",
                               "1 field name, 0 used in more than one database, 0 disagree"])
        self.assertIn("BAD.DBF", err)
        p = subprocess.run([DBFKIT, "xref", "--bogus"], capture_output=True)
        self.assertEqual(p.returncode, 2)


if __name__ == "__main__":
    unittest.main()
