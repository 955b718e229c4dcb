"""koral's entry screen on dictionary files it must refuse or repair, end to
end: a record length changed by another tool, a read-only table, damaged
indexes, records other tools deleted, and "-i" rebuilding the indexes with
its progress lines before the screen comes up."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import tmuxh
from require import require_tool

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")

try:
    import dbf
    import dbfread
except ImportError:
    dbf = dbfread = None

INDEXES = ["DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"]
LAYOUT = "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); WIDTH N(3,0); DECIMALS N(2,0)"


def need_dbf():
    require_tool(dbf is not None, "python3-dbf and python3-dbfread")


class FilesCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_files_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.sessions = []

    def tearDown(self):
        for s in self.sessions:
            s.close()

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def session(self, argv, **kw):
        s = tmuxh.Session(argv, cwd=self.dir, **kw)
        self.sessions.append(s)
        return s

    def flag(self, s, name):
        return s._tmux("display-message", "-p", "#{%s}" % name).strip()

    def assert_restored(self, s):
        self.assertEqual(self.flag(s, "alternate_on"), "0")
        self.assertEqual(self.flag(s, "mouse_any_flag"), "0")
        self.assertEqual(self.flag(s, "cursor_flag"), "1")

    def import_examples(self):
        # Without a terminal koral does its command line only.
        tmuxh.examples_dictionary(self.dir)


class BadFiles(FilesCase):
    def test_a_changed_record_length_is_refused_and_the_table_kept(self):
        need_dbf()
        # Another tool widened WIDTH from 3 to 4 digits.
        t = dbf.Table(self.path("DBFDATA.DBF"), LAYOUT.replace("WIDTH N(3,0)", "WIDTH N(4,0)"), dbf_type="db3")
        t.open(dbf.READ_WRITE)
        t.append((1, "CUSTOMER", "NAME", "C", 1000, 0))
        t.close()
        before = self.read("DBFDATA.DBF")
        # Refused before the screen is taken: one message, status 1.
        s = self.session(["sh", "-c", "%s 2> err; echo $? > rc" % KORAL])
        deadline = time.monotonic() + 10
        while not os.path.exists(self.path("rc")) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.path("rc")) as f:
            self.assertEqual(f.read().strip(), "1")
        self.assert_restored(s)
        self.assertEqual(self.read("DBFDATA.DBF"), before)
        self.assertEqual(sorted(os.listdir(self.dir)), ["DBFDATA.DBF", "err", "rc"])
        with open(self.path("err")) as f:
            self.assertIn("DBFDATA.DBF is not a koral dictionary: it holds ENTRYNUM N(5,0), DBFNAME C(13), "
                          "FIELDNAME C(10), FIELDTYPE C(1), WIDTH N(4,0),", f.read())

    def test_another_table_under_the_dictionarys_name(self):
        # cp invoices.dbf DBFDATA.DBF; koral: no boxes, the terminal as it
        # was, the message on the plain screen, status 1, nothing made.
        shutil.copy(os.path.join(SOURCE, "examples", "CUSTOMER.DBF"), self.path("DBFDATA.DBF"))
        before = self.read("DBFDATA.DBF")
        s = self.session([KORAL])
        self.assertEqual(s.wait_exit(timeout=10), 1)
        self.assert_restored(s)
        text = s.text()
        self.assertIn("koral: DBFDATA.DBF is not a koral dictionary: it holds CUSTNO", text)
        self.assertNotIn("Entry #", text)
        self.assertNotIn("dBASE kit error", text)
        self.assertEqual(self.read("DBFDATA.DBF"), before)
        self.assertEqual(os.listdir(self.dir), ["DBFDATA.DBF"])

    def test_a_read_only_table_is_browsed_and_never_written(self):
        self.import_examples()
        before = self.read("DBFDATA.DBF")
        os.chmod(self.dir, 0o777)
        os.chmod(self.path("DBFDATA.DBF"), 0o444)
        argv = [KORAL]
        if os.geteuid() == 0:
            argv = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", KORAL]
        s = self.session(argv)
        s.wait_for("DBFDATA.DBF cannot be written")
        s.send("Enter")
        s.wait_for("22 entries")
        s.send("F2")
        s.wait_for("No Add Permissions")
        s.send("Enter")
        s.send("F4")
        s.wait_for("No Delete Permissions")
        s.send("Enter")
        time.sleep(0.2)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(self.read("DBFDATA.DBF"), before)

    def test_damaged_indexes_are_rebuilt_and_agree_with_the_table(self):
        self.import_examples()
        s = self.session([KORAL])
        s.wait_for("22 entries")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        s.close()
        self.sessions.remove(s)
        before = self.read("DBFDATA.DBF")
        with open(self.path("DBFDAT2.NDX"), "r+b") as f:
            f.truncate(600)
        s = self.session([KORAL])
        s.wait_for("DBFDAT2.NDX was damaged")
        s.send("Enter")
        s.wait_for("22 entries")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(self.read("DBFDATA.DBF"), before)
        r = subprocess.run([DBFKIT, "check", "DBFDATA.DBF"] + INDEXES, cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_records_deleted_by_another_tool_stay_deleted_and_hidden(self):
        need_dbf()
        t = dbf.Table(self.path("DBFDATA.DBF"), LAYOUT, dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for n, name in enumerate(["KEEP1", "GONE", "KEEP2"], 1):
            t.append((n, "T", name, "C", 10, 0))
        dbf.delete(t[1])
        t.close()
        before = self.read("DBFDATA.DBF")
        s = self.session([KORAL])
        s.wait_for("KEEP2")
        self.assertNotIn("GONE", s.text())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(self.read("DBFDATA.DBF"), before)
        deleted = [dict(r)["FIELDNAME"] for r in dbfread.DBF(self.path("DBFDATA.DBF"), load=True).deleted]
        self.assertEqual(deleted, ["GONE"])

    def test_dash_i_rebuilds_the_indexes_with_progress_lines_first(self):
        self.import_examples()
        s = self.session([KORAL])
        s.wait_for("22 entries")
        s.send("Escape")
        s.wait_exit()
        s.close()
        self.sessions.remove(s)
        stamp = {n: os.stat(self.path(n)).st_mtime_ns for n in INDEXES}
        time.sleep(0.05)
        s = self.session(["sh", "-c", "%s -i 2> err" % KORAL])
        s.wait_for("22 entries")
        with open(self.path("err")) as f:
            self.assertEqual(f.read(), "\n\tRebuilding DBFDATA indices.  Please wait ...\t"
                                       "\n\tDBFDAT1 \tDBFDAT2 \tDBFDAT3 \t\n")
        for n in INDEXES:
            self.assertGreater(os.stat(self.path(n)).st_mtime_ns, stamp[n], n)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
