"""kor_lst's field cross-reference for real in tmux: the ninth item, its hot
letter and F9 on the selection screen, the report built into "File" within
a field name range and shown in the viewer, and its F1 help; the dictionary
is left as it was."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import tmuxh

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
DICTADD = os.path.join(BUILD, "tests", "records", "dictadd")

ROWS = [(1, "ORDERS", "ORDERNO", "N", 6, 0), (2, "ORDERS", "CUSTNO", "C", 6, 0), (3, "ORDERS", "NAME", "C", 30, 0),
        (4, "CUSTOMER", "CUSTNO", "N", 5, 0), (5, "CUSTOMER", "NAME", "C", 30, 0), (6, "ITEMS", "ORDERNO", "N", 6, 0),
        (7, "ITEMS", "QTY", "N", 5, 0)]


class KorLstXref(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = os.path.realpath(self.dir.name)
        subprocess.run([DICTADD, self.cwd] + ["%d:%s:%s:%s:%d:%d" % r for r in ROWS], check=True, timeout=60)
        with open(os.path.join(self.cwd, "DBFDATA.DBF"), "rb") as f:
            self.before = f.read()

    def tearDown(self):
        with open(os.path.join(self.cwd, "DBFDATA.DBF"), "rb") as f:
            self.assertEqual(f.read(), self.before)
        self.dir.cleanup()

    def session(self):
        # The staged copy in build/bin, which has its help files beside it.
        return tmuxh.Session([os.path.join(BUILD, "bin", "kor_lst")], cwd=self.cwd, env={"HOME": self.cwd})

    def report(self):
        # The staged prtcap's printer puts bold on and off with ESC E / ESC F.
        with open(os.path.join(self.cwd, "File"), "rb") as f:
            text = f.read().decode("latin-1")
        self.assertIn("\x1bE", text)
        return [re.sub("\x1b.", "", line).rstrip() for line in text.split("\r\n")]

    def test_f9_prints_views_and_the_range_chooses_the_names(self):
        with self.session() as s:
            s.wait_for("KOR_LST - database structure and comparison reports")
            screen = s.screen()
            self.assertEqual(screen[19][29:50], "Field cross-reference")
            self.assertEqual(screen[20][37:41], "eXit")
            self.assertIn("F8 Cmp F9 Ref Esc Exit", screen[23])
            s.send("F9")
            s.wait_for("View Report", timeout=20)
            s.type("y")
            s.wait_for("Field cross-reference")
            text = s.text()
            self.assertIn("CUSTNO      CUSTOMER", text)
            self.assertIn("differs", text)
            s.send("Escape")
            s.wait_for("Check paper alignment")
            report = self.report()
            self.assertEqual(report[6:16], [
                "        CUSTNO      CUSTOMER       N         5    0  differs",
                "                    ORDERS         C         6    0  differs",
                "        NAME        CUSTOMER       C        30    0",
                "                    ORDERS         C        30    0",
                "        ORDERNO     ITEMS          N         6    0",
                "                    ORDERS         N         6    0",
                "        QTY         ITEMS          N         5    0",
                "",
                "        4 field names, 3 used in more than one database, 1 disagrees",
                ""])
            # A field name range from NAME to ORDERNO, then the hot letter.
            s.send("F3")
            s.wait_for("Fieldname")
            s.type("f")
            s.wait_for("From")
            s.type("NAME")
            s.send("Enter")
            s.type("ORDERNO")
            s.send("Enter")
            s.wait_for("Order the Report by this Keyed Field")
            s.type("n")
            s.send("Escape")
            s.wait_for("Check paper alignment")
            s.type("f")
            s.wait_for("View Report", timeout=20)
            s.type("n")
            s.wait_gone("View Report")
            report = self.report()
            self.assertEqual(report[6:12], [
                "        NAME        CUSTOMER       C        30    0",
                "                    ORDERS         C        30    0",
                "        ORDERNO     ITEMS          N         6    0",
                "                    ORDERS         N         6    0",
                "",
                "        2 field names, 2 used in more than one database, 0 disagree"])
            s.send("Escape")
            self.assertEqual(s.wait_exit(timeout=10), 0)

    def test_help_tells_the_cross_reference(self):
        with self.session() as s:
            s.wait_for("KOR_LST - database structure")
            s.send("F1")
            s.wait_for("KOR_LST - structure report")
            s.send("PgDn")
            screen = s.wait_for("F9  Field cross-reference")
            self.assertIn("whose uses disagree", "\n".join(screen))
            s.send("Escape")
            s.wait_gone("KOR_LST - structure report")


if __name__ == "__main__":
    unittest.main()
