"""The file size limit (ulimit -f, set by a shell wrapper in tmux): a write
past it fails as an ordinary write error that names the cause instead of
killing the program with SIGXFSZ (exit status 153, terminal left raw).
koral's Pack says "file too large" and goes on, the dictionary as it was;
kor_lst's report to a file says it is incomplete and offers no viewer;
dbfkit names the cause; each program ends normally and the shell finds its
terminal in normal mode. A full disk (ENOSPC injected by strace into the
writes of the one file) is named as "disk full" the same way."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import require  # noqa: E402
import tmuxh  # noqa: E402

import dbf  # noqa: E402
import dbfread  # noqa: E402

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
BIN = os.path.join(BUILD, "bin")
ASAN = {"ASAN_OPTIONS": "detect_leaks=0", "PATH": "/usr/bin:/bin"}
# 32 KiB (bash counts ulimit -f in KiB): far less than the 3,000 entries
# below, their pack copy or their report.
LIMIT = 32


class Dictionary(unittest.TestCase):
    """3,000 entries of table BIG, every tenth deleted, with their indexes."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_fsize_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        t = dbf.Table(os.path.join(self.dir, "DBFDATA.DBF"),
                      "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); WIDTH N(3,0); "
                      "DECIMALS N(2,0)", dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for i in range(1, 3001):
            t.append((i, "BIG", "F%d" % i, "C", 5, 0))
        for i, r in enumerate(t):
            if i % 10 == 9:
                dbf.delete(r)
        t.close()
        # The indexes, made without the limit.
        with tmuxh.Session([os.path.join(BIN, "koral")], cwd=self.dir, env=ASAN) as s:
            s.wait_for("entries", timeout=30)
            s.send("Escape")
            self.assertEqual(s.wait_exit(20), 0)

    def print_cut(self, s, cause):
        """Print to File on kor_lst's screen: the box says the report is cut
        and why, and no viewer is offered."""
        s.wait_for("KOR_LST - database structure", timeout=30)
        s.send("F2")
        s.wait_for("incomplete (%s)" % cause, timeout=30)
        self.assertNotIn("View Report", s.text())
        s.send("Enter")
        s.wait_gone("incomplete", timeout=10)


class FileSizeLimit(Dictionary):
    def limited(self, program):
        """The program under the limit; the shell then shows its exit status
        and whether the terminal is back in canonical mode."""
        script = "ulimit -f %d; %s; echo status=$?; stty -a | grep -o -- '-\\?icanon'; sleep 60" % (
            LIMIT, os.path.join(BIN, program))
        return tmuxh.Session(["/bin/bash", "-c", script], cwd=self.dir, env=ASAN)

    def assert_ended_normally(self, s):
        s.wait_for("status=", timeout=20)
        s.wait_until(lambda lines: any(l.strip() in ("icanon", "-icanon") for l in lines), timeout=10,
                     what="the terminal modes")
        lines = [l.strip() for l in s.screen()]
        self.assertIn("status=0", lines)
        self.assertIn("icanon", lines)
        self.assertNotIn("-icanon", lines)

    def active(self):
        return sorted(r["ENTRYNUM"] for r in dbfread.DBF(os.path.join(self.dir, "DBFDATA.DBF")))

    def test_pack_past_the_limit_is_a_write_error_and_koral_goes_on(self):
        before = self.active()
        with self.limited("koral") as s:
            s.wait_for("entries", timeout=30)
            s.send("F6")
            s.wait_for("Create the selected .dbf")
            s.type("p")
            s.wait_for("write error (file too large)", timeout=30)
            s.send("Enter")
            s.wait_gone("write error", timeout=10)
            s.wait_for("entries", timeout=10)
            s.send("Escape")
            self.assert_ended_normally(s)
        self.assertEqual(self.active(), before)
        self.assertEqual([f for f in os.listdir(self.dir) if f.endswith(".tmp")], [])

    def test_report_past_the_limit_says_it_is_cut_and_offers_no_viewer(self):
        with self.limited("kor_lst") as s:
            self.print_cut(s, "file too large")
            s.wait_for("KOR_LST - database structure")
            self.assertNotIn("View Report", s.text())
            s.send("Escape")                     # started from the shell, it ends there
            self.assert_ended_normally(s)
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "File")), LIMIT * 1024)

    def test_dbfkit_names_the_cause(self):
        p = subprocess.run(["/bin/bash", "-c", "ulimit -f %d; exec %s csv DBFDATA > out.csv" % (
            LIMIT, os.path.join(BIN, "dbfkit"))], cwd=self.dir, capture_output=True, timeout=60, env=ASAN)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn(b"cannot write the output (file too large)", p.stderr)
        p = subprocess.run(["/bin/bash", "-c", "ulimit -f %d; exec %s index DBFDATA X FIELDNAME" % (
            LIMIT, os.path.join(BIN, "dbfkit"))], cwd=self.dir, capture_output=True, timeout=60, env=ASAN)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn(b"write error (file too large)", p.stderr)



def strace_works():
    """strace, and the right to trace (a container may refuse ptrace)."""
    require.require_tool(require.have_command("strace"), "strace")
    return subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True).returncode == 0


class DiskFull(Dictionary):
    """The writes of one file fail with ENOSPC (strace -P limits the
    injection to the calls on that path)."""

    def setUp(self):
        if not strace_works():
            self.skipTest("strace cannot trace here")
        super().setUp()

    def full(self, path):
        return ["strace", "-f", "-o", "/dev/null", "-P", os.path.join(self.dir, path),
                "-e", "inject=write:error=ENOSPC:when=2+"]

    def test_report_on_a_full_disk_says_so(self):
        # A report replaces its output file with a new one that has no name
        # while it is written, out of reach of -P; a file with a second
        # name is written in place, under its own name.
        with open(os.path.join(self.dir, "File"), "wb") as f:
            f.write(b"the last report\r\n")
        os.link(os.path.join(self.dir, "File"), os.path.join(self.dir, "File.link"))
        with tmuxh.Session(self.full("File") + [os.path.join(BIN, "kor_lst")], cwd=self.dir, env=ASAN) as s:
            self.print_cut(s, "disk full")
            self.assertFalse(s.ended())

    def test_dbfkit_index_on_a_full_disk_says_so(self):
        # The index is written (pwrite) under a work name before it takes
        # its own: every pwrite after the first fails.
        p = subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", "inject=pwrite64:error=ENOSPC:when=2+",
                            os.path.join(BIN, "dbfkit"), "index", "DBFDATA", "X", "FIELDNAME"],
                           cwd=self.dir, capture_output=True, timeout=60, env=ASAN)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn(b"write error (disk full)", p.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "X.NDX")))


if __name__ == "__main__":
    unittest.main()
