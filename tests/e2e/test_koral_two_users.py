"""Two koral processes on one dictionary, each in its own tmux pane: the
record lock of a Change, entry numbers taken by adds from both, edits that
neither loses, and a table whose three indexes agree with it afterwards."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import tmuxh
from require import require_tool

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")

try:
    import dbfread
except ImportError:
    dbfread = None


class TwoUsers(unittest.TestCase):
    def setUp(self):
        require_tool(dbfread is not None, "python3-dbfread")
        self.dir = tempfile.mkdtemp(prefix="koral_two_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        tmuxh.examples_dictionary(self.dir)
        self.a = tmuxh.Session([KORAL], cwd=self.dir)
        self.addCleanup(self.a.close)
        self.a.wait_for("22 entries")
        self.b = tmuxh.Session([KORAL], cwd=self.dir)
        self.addCleanup(self.b.close)
        self.b.wait_for("22 entries")

    def live(self):
        t = dbfread.DBF(os.path.join(self.dir, "DBFDATA.DBF"), load=True)
        return {r["ENTRYNUM"]: (r["DBFNAME"], r["FIELDNAME"], r["FIELDTYPE"], r["WIDTH"], r["DECIMALS"])
                for r in t.records}

    def add(self, s, db, field, confirm=True):
        """Types a C entry of width 10 up to the confirmation question."""
        s.send("F2")
        time.sleep(0.2)
        s.type(db)
        s.send("Enter")
        s.type(field)
        s.send("Enter")
        s.wait_for("\u2502C\u2502")
        s.send("Enter", "Enter", "Enter")
        s.wait_for("Add : Confirm ?")
        if confirm:
            s.type("y")
            s.wait_gone("Add : Confirm ?")
            time.sleep(0.2)
            s.send("Escape")   # no further record

    def test_locks_entry_numbers_and_saved_edits(self):
        a, b = self.a, self.b
        # Both stand on entry 2 (a record being changed cannot be read by
        # the other, so B moves there first); A holds it in Change.
        b.send("Down")
        time.sleep(0.3)
        a.send("Down", "F3")
        time.sleep(0.3)
        # B's Change of the same entry meets the lock.
        b.send("F3")
        b.wait_for("Record in File DBFDATA is locked", timeout=30)
        b.send("Enter")
        time.sleep(0.3)

        # A saves a new field name for entry 2.
        a.send("Enter")
        for _ in range(10):
            a.send("DC")
        a.type("FULLNAME")
        a.send("F3")
        a.wait_for("Update : Save Changes ?")
        a.type("y")
        a.wait_gone("Update : Save Changes ?")

        # Now B gets the entry, as A saved it, and changes its width.
        b.wait_until(lambda l: "Update" not in "".join(l), what="B back at the page")
        b.send("F3")
        # B is told that the entry changed since its page was read.
        b.wait_for("Record out of Sequence !")
        b.send("Enter")
        b.wait_for("FULLNAME")
        b.send("Enter", "Enter")
        b.wait_for("\u2502C\u2502")
        b.send("Enter", "DC", "DC", "DC")
        b.type("30")
        b.send("F3")
        b.wait_for("Update : Save Changes ?")
        b.type("y")
        b.wait_gone("Update : Save Changes ?")
        time.sleep(0.3)
        self.assertEqual(self.live()[2], ("CUSTOMER", "FULLNAME", "C", 30, 0))

        # A takes its entry number first and confirms last; B adds between.
        self.add(a, "ALPHA", "AFIELD", confirm=False)
        self.add(b, "BETA", "BFIELD")
        a.type("y")
        a.wait_gone("Add : Confirm ?")
        time.sleep(0.2)
        a.send("Escape")
        time.sleep(0.3)
        live = self.live()
        self.assertEqual(live[23], ("ALPHA", "AFIELD", "C", 10, 0))
        self.assertEqual(live[24], ("BETA", "BFIELD", "C", 10, 0))
        self.assertEqual(len(live), 24)

        for s in (a, b):
            time.sleep(0.2)
            s.send("Escape")
            self.assertEqual(s.wait_exit(), 0)
        r = subprocess.run([DBFKIT, "check", "DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"],
                           cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main()
