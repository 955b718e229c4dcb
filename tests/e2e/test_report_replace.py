"""A report killed before its output closes leaves the last complete
report as it was. The report program (tests/report/reportfile, the report
printed to a file as kor_lst prints it) runs under strace, which kills it
(SIGKILL) at a write of the report in the middle or at the step that gives
the finished file its name: the old file keeps its bytes and its mode and
no other file is left. Where the file system makes no unnamed files (the
open of one refused through strace) a killed report leaves one hidden
temporary whose name says whose it is, and the next report removes it; one
without the exchange of two names in one step has the new file renamed
over the old. kor_lst itself, killed as its report is named, leaves the old
report too."""
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

import tmuxh
from require import require_tool

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
REPORTFILE = os.path.join(BUILD, "tests", "report", "reportfile")
DICTADD = os.path.join(BUILD, "tests", "records", "dictadd")
KOR_LST = os.path.join(BUILD, "bin", "kor_lst")
ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
OLD = b"the last complete report\r\n" * 40
# Enough entries for a report of several writes (64 KiB each).
ENTRIES = 2000


def syscalls(log):
    """The calls of a strace log as (name, text, result), in order."""
    out = []
    for line in log.splitlines():
        m = re.match(r"^\d+\s+(\w+)\((.*)\)\s+= (\S+)", line)
        if m:
            out.append((m.group(1), m.group(2), m.group(3)))
    return out


class Killed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_tool(shutil.which("strace"), "strace")
        cls.top = tempfile.mkdtemp(prefix="koral_replace_")
        cls.template = os.path.join(cls.top, "dict")
        os.makedirs(cls.template)
        items = ["%d:DB%d:F%d:C:%d:0" % (i, i // 20, i, i % 250 + 1) for i in range(1, ENTRIES + 1)]
        subprocess.run([DICTADD, cls.template] + items, check=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, True)

    @classmethod
    def traced(cls, cwd, injections):
        log = os.path.join(cwd, "..", os.path.basename(cwd) + ".log")
        cmd = ["strace", "-f", "-o", log, "-e", "trace=openat,write,linkat,rename,renameat2,unlink"]
        for i in injections:
            cmd += ["-e", "inject=" + i]
        p = subprocess.run(cmd + [REPORTFILE, "File"], cwd=cwd, capture_output=True, timeout=120, env=ENV)
        with open(log) as f:
            return p, syscalls(f.read())

    def setUp(self):
        self.dir = os.path.join(self.top, self.id().rsplit(".", 1)[1])
        shutil.copytree(self.template, self.dir)
        self.path = os.path.join(self.dir, "File")
        with open(self.path, "wb") as f:
            f.write(OLD)
        os.chmod(self.path, 0o640)
        self.before = sorted(os.listdir(self.dir))
        # The same run undisturbed, from a copy of the same files: the whole
        # report, and where its calls fall among the program's.
        dry = self.dir + ".dry"
        shutil.copytree(self.dir, dry)
        p, self.dry_calls = self.traced(dry, [])
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(os.path.join(dry, "File"), "rb") as f:
            self.report = f.read()
        self.assertNotEqual(self.report, OLD)

    def index_of(self, calls, name, pred, nth=1):
        """The number of the call (counted among the calls of its name)
        that is the nth to satisfy pred."""
        k = 0
        seen = 0
        for c in calls:
            if c[0] != name:
                continue
            k += 1
            if pred(c):
                seen += 1
                if seen == nth:
                    return k
        self.fail("no %s call %d in the run" % (name, nth))

    def report_fd(self, calls):
        # Unnamed, or made under a hidden name where unnamed files are refused.
        opened = [c for c in calls if c[0] == "openat" and c[2] != "-1" and
                  ("O_TMPFILE" in c[1] or (".File." in c[1] and "O_EXCL" in c[1]))]
        self.assertTrue(opened, "the new file was never opened")
        return opened[0][2]

    def assert_old_file_whole(self, extra=()):
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), OLD)
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(self.before + list(extra)))

    def test_killed_at_a_write_in_the_middle_of_the_report(self):
        fd = self.report_fd(self.dry_calls)
        writes = [c for c in self.dry_calls if c[0] == "write" and c[1].startswith(fd + ",")]
        self.assertGreaterEqual(len(writes), 3, "the report takes several writes")
        n = self.index_of(self.dry_calls, "write", lambda c: c[1].startswith(fd + ","), 2)
        p, calls = self.traced(self.dir, ["write:signal=KILL:when=%d" % n])
        self.assertNotEqual(p.returncode, 0)
        # It died at the second write of the report.
        last = [c for c in calls if c[0] == "write"]
        self.assertTrue(last and last[-1][1].startswith(self.report_fd(calls) + ","), last[-1:])
        self.assert_old_file_whole()

    def test_killed_as_the_finished_report_is_named(self):
        p, calls = self.traced(self.dir, ["linkat:signal=KILL:when=1"])
        self.assertNotEqual(p.returncode, 0)
        self.assertEqual(sum(1 for c in calls if c[0] == "write" and c[1].startswith(self.report_fd(calls) + ",")),
                         sum(1 for c in self.dry_calls if c[0] == "write" and c[1].startswith(self.report_fd(self.dry_calls) + ",")),
                         "the whole report was written first")
        self.assert_old_file_whole()
        # The next report takes the name.
        p, _ = self.traced(self.dir, [])
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), self.report)
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)

    def test_a_file_system_without_exchange_of_names_still_gets_the_report(self):
        p, calls = self.traced(self.dir, ["renameat2:error=EINVAL"])
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertTrue(any(c[0] == "rename" and c[2] == "0" for c in calls), "the plain rename was used")
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), self.report)
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.dir)), self.before)

    def test_without_unnamed_files_a_hidden_temporary_is_left_and_removed_by_the_next_report(self):
        unnamed = self.index_of(self.dry_calls, "openat", lambda c: "O_TMPFILE" in c[1])
        refuse = "openat:error=EOPNOTSUPP:when=%d" % unnamed
        # The dry run's writes up to the second of the report, with the
        # same calls before it.
        fd = self.report_fd(self.dry_calls)
        n = self.index_of(self.dry_calls, "write", lambda c: c[1].startswith(fd + ","), 2)
        p, calls = self.traced(self.dir, [refuse, "write:signal=KILL:when=%d" % n])
        self.assertNotEqual(p.returncode, 0)
        self.assertTrue(any(c[0] == "openat" and "O_TMPFILE" in c[1] and c[2] == "-1" for c in calls))
        left = sorted(set(os.listdir(self.dir)) - set(self.before))
        self.assertEqual(len(left), 1, left)
        self.assertRegex(left[0], r"^\.File\.\d+\.\d+\.tmp$")
        self.assert_old_file_whole(left)
        # The next report, on the same file system, takes the name and
        # removes what the killed one left.
        p, _ = self.traced(self.dir, [refuse])
        self.assertEqual(p.returncode, 0, p.stderr)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), self.report)
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.dir)), self.before)



class KorLstKilled(unittest.TestCase):
    def test_killed_as_its_report_is_named_it_leaves_the_old_one(self):
        require_tool(shutil.which("strace"), "strace")
        d = tempfile.mkdtemp(prefix="koral_replace_")
        self.addCleanup(shutil.rmtree, d, True)
        items = ["%d:DB%d:F%d:C:10:0" % (i, i // 20, i) for i in range(1, 131)]
        subprocess.run([DICTADD, d] + items, check=True, timeout=60)
        path = os.path.join(d, "File")
        with open(path, "wb") as f:
            f.write(OLD)
        os.chmod(path, 0o640)
        before = sorted(os.listdir(d))
        argv = ["strace", "-f", "-o", "/dev/null", "-e", "inject=linkat:signal=KILL:when=1", KOR_LST]
        with tmuxh.Session(argv, cwd=d, env={"ASAN_OPTIONS": "detect_leaks=0"}) as s:
            s.wait_for("KOR_LST - database structure", timeout=30)
            # The start-up check left the file as it was.
            with open(path, "rb") as f:
                self.assertEqual(f.read(), OLD)
            s.send("F2")
            self.assertNotEqual(s.wait_exit(timeout=30), 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), OLD)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(d)), before)

if __name__ == "__main__":
    unittest.main()
