"""kor_lst's comparison report for real in tmux: the eighth item and F8 on
the selection screen, the report built into "File" and shown in the
viewer, with tables written by an independent dBASE writer (python3-dbf);
the dictionary is left as it was."""
import os
import shutil
import subprocess
import tempfile
import unittest

import tmuxh

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")
DICTADD = os.path.join(BUILD, "tests", "records", "dictadd")
KORAL_DIR = os.path.join(BUILD, "src", "dict")


class KorLstCompare(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.top = os.path.realpath(self.dir.name)
        self.cwd = os.path.join(self.top, "work")
        os.makedirs(self.cwd)
        bindir = os.path.join(self.top, "bin")
        os.makedirs(bindir)
        self.prog = os.path.join(bindir, "kor_lst")
        shutil.copy2(KOR_LST, self.prog)
        shutil.copy2(os.path.join(KORAL_DIR, "koral"), os.path.join(bindir, "koral"))

    def tearDown(self):
        self.dir.cleanup()

    def test_f8_builds_and_shows_the_comparison(self):
        rows = [(1, "SHOP", "ITEM", "C", 20, 0), (2, "SHOP", "PRICE", "N", 8, 2), (3, "SHOP", "NOTE", "M", 10, 0),
                (4, "STAFF", "NAME", "C", 15, 0)]
        subprocess.run([DICTADD, self.cwd] + ["%d:%s:%s:%s:%d:%d" % r for r in rows], check=True, timeout=60)
        script = ("import dbf, os\n"
                  "os.chdir(%r)\n"
                  "dbf.Table('shop.dbf', 'item C(25); price N(8,2); born D', dbf_type='db3').close()\n"
                  "dbf.Table('STAFF.DBF', 'name C(15)', dbf_type='db3').close()\n"
                  "dbf.Table('other.dbf', 'x L', dbf_type='db3').close()\n") % self.cwd
        r = subprocess.run(["/usr/bin/python3", "-c", script], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        with open(os.path.join(self.cwd, "DBFDATA.DBF"), "rb") as f:
            before = f.read()
        with tmuxh.Session([self.prog], cwd=self.cwd, env={"HOME": self.cwd}) as s:
            s.wait_for("KOR_LST - database structure and comparison reports")
            screen = s.screen()
            self.assertEqual(screen[18][28:51], "cOmpare with the tables")
            self.assertIn("F7 Prt F8 Cmp F9 Ref Esc Exit", screen[23])
            s.send("F8")
            s.wait_for("View Report", timeout=20)
            s.type("y")
            s.wait_for("Comparison report")
            text = s.text()
            self.assertIn("only in dictionary", text)
            self.assertIn("agrees", text)
            s.send("Escape")
            s.wait_for("Check paper alignment")
            s.send("Escape")
            self.assertEqual(s.wait_exit(timeout=10), 0)   # back to the shell
        with open(os.path.join(self.cwd, "File"), "rb") as f:
            report = f.read().decode("latin-1").split("\r\n")
        body = [line.rstrip() for line in report[6:14]]
        self.assertEqual(body, [
            "        SHOP             ITEM        width              20         25",
            "        SHOP             NOTE        only in dictionary M(10)",
            "        SHOP             BORN        only in table                 D(8)",
            "        STAFF                        agrees             1 field    STAFF.DBF",
            "        OTHER                        not in dictionary             other.dbf",
            "",
            "        2 databases compared: 1 agrees, 1 differs; 1 table not in the dictionary",
            ""])
        with open(os.path.join(self.cwd, "DBFDATA.DBF"), "rb") as f:
            self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main()
