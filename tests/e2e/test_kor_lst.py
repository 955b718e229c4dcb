"""kor_lst run for real in tmux: the selection screen, a report printed to
the file "File" and compared with its layout, the viewer and its search,
and the way out: back to the shell when started from one, back to koral
when koral started it; and a dictionary that is missing or of another
layout, which is left untouched."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import tmuxh
from require import require_tool

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")
DICTADD = os.path.join(BUILD, "tests", "records", "dictadd")
LOCKHOLDER = os.path.join(BUILD, "tests", "records", "lockholder")
KORAL_DIR = os.path.join(BUILD, "src", "dict")


def entries(n):
    out = []
    for i in range(1, n + 1):
        db, field = "DB%d" % (i // 20), "F%d" % i
        if i % 10 == 0:
            db, field = "LONGDATABASE%d" % (i // 10 % 10), "FIELDNAME%d" % (i % 10)
        out.append((i, db, field, "CNDLM"[i % 5], i * 7 % 255, i % 16 if i % 5 == 1 else 0))
    return out


def expected(rows):
    """The report of the rows with no ranges, the date and time as "#"."""
    def page(cells):
        lines = []
        for r in cells:
            s = "".join(r).rstrip("\0").replace("\0", " ")
            lines.append(s + "\r\n")
        return "".join(lines)

    def blank():
        return [["\0"] * 80 for _ in range(66)]

    def put(p, row, col, text):
        for i, ch in enumerate(text):
            if col + i <= 80:
                p[row - 1][col - 1 + i] = ch

    out = ""
    for n, first in enumerate(range(0, len(rows), 56)):
        p = blank()
        put(p, 2, 30, "Database report")
        put(p, 3, 62, "Page")
        put(p, 3, 68, "%2d" % (n + 1))
        put(p, 5, 9, "Database         Field      Type  Width  Decimals        No.")
        put(p, 5, 69, " " * 12)
        put(p, 6, 1, " " + "=" * 77)
        for k, (e, db, field, t, w, d) in enumerate(rows[first:first + 56]):
            r = 7 + k
            put(p, r, 9, "%-13s" % db)
            put(p, r, 26, "%-10s" % field)
            put(p, r, 38, t)
            put(p, r, 44, "%3d" % w)
            put(p, r, 50, "%2d" % d)
            put(p, r, 65, "%4d" % e)
        put(p, 63, 2, "=" * 78)
        put(p, 64, 2, "Ranges:")
        put(p, 64, 11, "   0")
        put(p, 64, 16, "   0")
        put(p, 65, 2, " " * 13)
        put(p, 65, 16, " " * 13)
        put(p, 65, 56, "##-##-##")
        put(p, 65, 67, "##:##")
        put(p, 66, 5, " " * 10)
        put(p, 66, 16, " " * 10)
        out += page(p)
    return out + page(blank())


def mask(report):
    """Date and time of the footers as "#"."""
    return re.sub(rb"(?m)^(.{55})\d\d-\d\d-\d\d(...)\d\d:\d\d", rb"\1##-##-##\2##:##", report)


def dict_files(d):
    out = {}
    for name in sorted(os.listdir(d)):
        if name.upper().startswith("DBFDAT"):
            with open(os.path.join(d, name), "rb") as f:
                out[name] = f.read()
    return out


class KorLst(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.top = os.path.realpath(self.dir.name)
        self.cwd = os.path.join(self.top, "work")
        os.makedirs(self.cwd)
        self.env = {"HOME": self.cwd}

    def tearDown(self):
        self.dir.cleanup()

    def make_dict(self, rows):
        items = ["%d:%s:%s:%s:%d:%d" % r for r in rows]
        subprocess.run([DICTADD, self.cwd] + items, check=True, timeout=60)

    def session(self, program="kor_lst"):
        # Copies of the two programs in a directory of their own: no printer
        # capability file beside them, so the built-in printer is used, and
        # kor_lst finds koral beside itself when it ends.
        bindir = os.path.join(self.top, "bin")
        os.makedirs(bindir, exist_ok=True)
        prog = os.path.join(bindir, "kor_lst")
        if not os.path.exists(prog):
            shutil.copy2(KOR_LST, prog)
            shutil.copy2(os.path.join(KORAL_DIR, "koral"), os.path.join(bindir, "koral"))
        return tmuxh.Session([os.path.join(bindir, program)], cwd=self.cwd, env=self.env)

    def test_print_view_search_and_back_to_the_shell(self):
        rows = entries(130)
        self.make_dict(rows)
        before = dict_files(self.cwd)
        with self.session() as s:
            s.wait_for("KOR_LST - database structure and comparison reports")
            screen = s.screen()
            self.assertIn("Version 1.00  Feb 19 1992", screen[22])
            self.assertEqual(screen[14][29:50], "Check paper alignment")
            self.assertIn("F2 Print", screen[23])
            # The file "File" was made at start-up.
            self.assertTrue(os.path.exists(os.path.join(self.cwd, "File")))
            s.send("F2")
            s.wait_for("View Report", timeout=20)
            s.type("y")
            s.wait_for("Scroll Down")
            s.wait_for("Database report")
            s.send("PgDn")
            s.wait_for("   21")            # the 21st entry is now near the top
            s.send("End")
            s.wait_until(lambda l: l[0].strip() == "" or True)
            # A search from the end finds nothing; from the top, the line of
            # entry 77 comes to the top, and n finds the next field of DB5.
            s.type("/")
            s.type("f77 ")
            s.send("Enter")
            s.wait_for("Pattern not found")
            s.send("Enter")
            s.wait_gone("Pattern not found")
            s.send("Home")
            s.type("/")
            s.type("f77 ")
            s.send("Enter")
            s.wait_until(lambda l: "F77 " in l[0], what="F77 on the top row")
            s.type("/")
            s.type("db5")
            s.send("Enter")
            s.wait_until(lambda l: "DB5" in l[0] and "F101 " in l[0], what="the first field of DB5")
            s.type("n")
            s.wait_until(lambda l: "F102 " in l[0], what="the next field of DB5")
            s.type("N")
            s.wait_until(lambda l: "F101 " in l[0], what="back to the first")
            s.send("Escape")
            s.wait_for("Check paper alignment")
            s.send("Escape")
            # Started from the shell: back to the shell, status 0, the
            # terminal given back; koral, though beside it, is not started.
            self.assertEqual(s.wait_exit(timeout=10), 0)
            self.assertNotIn("entries", s.text())
        with open(os.path.join(self.cwd, "File"), "rb") as f:
            got = mask(f.read())
        self.assertEqual(got.decode("latin-1"), expected(rows))
        after = dict_files(self.cwd)
        self.assertEqual(before["DBFDATA.DBF"], after["DBFDATA.DBF"])

    def test_round_trip_from_koral(self):
        # koral, Other, Reports, Print, View, scroll, Esc, Esc: back in
        # koral's entry screen with the dictionary unchanged.
        rows = entries(130)
        self.make_dict(rows)
        before = dict_files(self.cwd)
        with self.session("koral") as s:
            s.wait_for("entries", timeout=10)
            s.send("F6")
            s.wait_for("Reports")
            s.type("r")
            s.wait_for("KOR_LST - database structure and comparison reports", timeout=10)
            s.send("F2")
            s.wait_for("View Report", timeout=20)
            s.type("y")
            s.wait_for("Scroll Down")
            s.send("PgDn")
            s.wait_for("   21")
            s.send("Escape")
            s.wait_for("Check paper alignment")
            s.send("Escape")
            s.wait_for("130 entries", timeout=10)
            s.wait_for("Other")
        with open(os.path.join(self.cwd, "File"), "rb") as f:
            self.assertEqual(mask(f.read()).decode("latin-1"), expected(rows))
        self.assertEqual(dict_files(self.cwd)["DBFDATA.DBF"], before["DBFDATA.DBF"])

    def test_a_full_device_stops_the_report_and_loses_nothing(self):
        # The first parallel port is /dev/full: the write fails, the device
        # error box says so, and the report stops; the dictionary is as it was.
        rows = entries(130)
        self.make_dict(rows)
        before = dict_files(self.cwd)
        self.env["KOR_LPT1"] = "/dev/full"
        with self.session() as s:
            s.wait_for("KOR_LST - database structure")
            s.send("F6")
            s.wait_for("Device Selection")
            s.type("l")
            s.wait_gone("Device Selection")
            s.send("F2")
            screen = s.wait_for("Press ENTER", timeout=20)
            self.assertTrue(any("Fault" in l or "Failure" in l for l in screen), "\n".join(screen))
            s.send("Enter")
            s.wait_gone("Press ENTER", timeout=20)
            s.wait_for("Check paper alignment", timeout=20)
            self.assertNotIn("View Report", s.text())
            s.send("Escape")
            self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(dict_files(self.cwd), before)

    def test_a_record_locked_by_another_process_is_still_reported(self):
        rows = entries(130)
        self.make_dict(rows)
        holder = subprocess.Popen([LOCKHOLDER, self.cwd, "57"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"locked")
            with self.session() as s:
                s.wait_for("KOR_LST - database structure")
                s.send("F2")
                s.wait_for("View Report", timeout=20)
                s.type("n")
                s.wait_gone("View Report")
                s.send("Escape")
                self.assertEqual(s.wait_exit(timeout=10), 0)
        finally:
            holder.communicate(b"\n", timeout=10)
        with open(os.path.join(self.cwd, "File"), "rb") as f:
            self.assertEqual(mask(f.read()).decode("latin-1"), expected(rows))

    def test_an_empty_dictionary_file_is_reported_and_left_alone(self):
        # DBFDATA.DBF of 0 bytes: the kit's message in a box (not over the
        # screen), then back to the shell with the reason and status 1.
        open(os.path.join(self.cwd, "DBFDATA.DBF"), "wb").close()
        env = dict(self.env)
        env["PATH"] = "/nonexistent"
        with tmuxh.Session([KOR_LST], cwd=self.cwd, env=env) as s:
            screen = s.wait_for("dBASE kit error 520", timeout=10)
            self.assertFalse(any(l.startswith("dBASE kit error") for l in screen), "\n".join(screen))
            for _ in range(4):
                if s.ended():
                    break
                s.send("Enter")
                try:
                    s.wait_until(lambda l: s.ended(), timeout=2)
                except tmuxh.TmuxError:
                    pass
            self.assertEqual(s.wait_exit(timeout=10), 1)
            self.assertIn("kor_lst: no dictionary (DBFDATA.DBF)", s.text())
        self.assertEqual(os.path.getsize(os.path.join(self.cwd, "DBFDATA.DBF")), 0)

    def test_tab_leaves_as_esc_does(self):
        self.make_dict(entries(3))
        with self.session() as s:
            s.wait_for("KOR_LST - database structure")
            s.send("Tab")
            self.assertEqual(s.wait_exit(timeout=10), 0)

    def test_help_tells_the_comparison_and_the_way_out(self):
        # The staged copy in build/bin, which has its help files beside it.
        self.make_dict(entries(3))
        with tmuxh.Session([os.path.join(BUILD, "bin", "kor_lst")], cwd=self.cwd, env=self.env) as s:
            s.wait_for("KOR_LST - database structure")
            s.send("F1")
            s.wait_for("KOR_LST - structure report")
            s.send("PgDn")
            screen = s.wait_for("F8  cOmpare with the tables")
            text = "\n".join(screen)
            self.assertIn("dictionary does not know", text)
            self.assertIn("else back to the shell", text)
            s.send("Escape")
            s.wait_gone("KOR_LST - structure report")

    def test_started_by_koral_it_goes_back_to_koral(self):
        # The marker koral passes: Esc and a missing dictionary both end in
        # koral, as a return from the Reports choice does.
        self.make_dict(entries(3))
        with self.session() as s0:
            s0.wait_for("KOR_LST")
        bindir = os.path.join(self.top, "bin")
        argv = [os.path.join(bindir, "kor_lst"), "--from-koral"]
        with tmuxh.Session(argv, cwd=self.cwd, env=self.env) as s:
            s.wait_for("KOR_LST - database structure")
            s.send("Escape")
            s.wait_for("3 entries", timeout=10)
        empty = os.path.join(self.top, "empty")
        os.makedirs(empty)
        with tmuxh.Session(argv, cwd=empty, env=self.env) as s:
            s.wait_for("File DBFDATA does not exist")
            s.send("Enter")
            s.wait_for("entries", timeout=10)

    def test_missing_dictionary_from_the_shell_says_so_and_creates_nothing(self):
        with self.session() as s:
            s.wait_for("File DBFDATA does not exist")
            s.send("Enter")
            self.assertEqual(s.wait_exit(timeout=10), 1)
            self.assertIn("kor_lst: no dictionary (DBFDATA.DBF)", s.text())
        made = [n for n in os.listdir(self.cwd) if n.upper().startswith("DBFDAT")]
        self.assertEqual(made, [], "neither kor_lst nor koral made a dictionary")

    def test_a_table_of_another_layout_is_left_as_it_was(self):
        # DBFDATA.DBF with a record length of its own, made by an
        # independent dBASE writer (Debian's python3-dbf).
        script = ("import dbf\n"
                  "t = dbf.Table(%r, 'NAME C(20); AGE N(3,0)', codepage='cp437')\n"
                  "t.open(dbf.READ_WRITE)\n"
                  "t.append(('someone', 42))\n"
                  "t.close()\n") % os.path.join(self.cwd, "DBFDATA.DBF")
        r = subprocess.run(["/usr/bin/python3", "-c", script], capture_output=True)
        require_tool(r.returncode == 0, "python3-dbf (%s)" % r.stderr.decode().strip())
        with open(os.path.join(self.cwd, "DBFDATA.DBF"), "rb") as f:
            before = f.read()
        env = dict(self.env)
        env["PATH"] = "/nonexistent"   # no koral: kor_lst's own end is seen
        with tmuxh.Session([KOR_LST], cwd=self.cwd, env=env) as s:
            s.wait_until(lambda l: any("DBFDATA" in x or "Error EXECing" in x for x in l), timeout=10)
            for _ in range(3):
                if s.ended():
                    break
                s.send("Enter")
                try:
                    s.wait_until(lambda l: s.ended(), timeout=2)
                except tmuxh.TmuxError:
                    pass
            s.wait_exit(timeout=10)
        with open(os.path.join(self.cwd, "DBFDATA.DBF"), "rb") as f:
            self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main()
