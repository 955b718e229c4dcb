"""Kills at exact system calls: each operation that changes the dictionary
runs under strace, which kills it (SIGKILL) at the N-th call of one kind
(write, pwrite64, pwritev, rename, ftruncate, link, unlink and their *at
forms). The next start, a batch import of one more table, must find the
files consistent or repair them before it appends; then dbfkit check must
pass for all three indexes, python3-dbfread must read every record, no
entry that was there before the operation may be missing, entry numbers
must be unique and the new entries must be there.

In CI a few points of each (operation, call) pair run; with
KORAL_CRASH_ALL=1 (scripts/crash_points.sh) every point does."""
import collections
import os
import shutil
import subprocess
import tempfile
import unittest

import dbf
import dbfread

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
KORAL = os.path.abspath(os.path.join(BUILD, "src", "dict", "koral"))
DBFKIT = os.path.abspath(os.path.join(BUILD, "src", "dbfkit", "dbfkit"))
DICTADD = os.path.abspath(os.path.join(BUILD, "tests", "records", "dictadd"))
STRACE = shutil.which("strace")
ALL = os.environ.get("KORAL_CRASH_ALL") == "1"
SAMPLE = 3   # points per (operation, call) in CI

CALLS = ["write", "pwrite64", "pwritev", "rename", "renameat2", "ftruncate", "link", "linkat", "unlink",
         "unlinkat"]
INDEXES = ["DBFDAT1", "DBFDAT2", "DBFDAT3"]


def make_table(path, fields):
    t = dbf.Table(path, "; ".join(fields), dbf_type="db3")
    t.open(dbf.READ_WRITE)
    t.close()


# name -> (the command in the dictionary's directory, the entry numbers
# that may be gone after it, None for any)
OPERATIONS = {
    "import": (lambda: [KORAL, "NEW*.DBF"], set()),
    "add": (lambda: [DICTADD, "."] + ["%d:ADDED:F%d:C:10:0" % (100 + i, i) for i in range(4)], set()),
    "change": (lambda: [DICTADD, ".", "=1:CHANGED:X1", "=3:CHANGED:X3", "=6:CHANGED:X6"], {1, 3, 6}),
    "delete": (lambda: [DICTADD, ".", "-2", "-5", "-9"], {2, 5, 9}),
    "pack": (lambda: [DBFKIT, "pack", "DBFDATA"] + INDEXES, set()),
    "zap": (lambda: [KORAL, "-zap"], None),
    "reindex": (lambda: [KORAL, "-i"], set()),
}


class CrashPoints(unittest.TestCase):
    def run_in(self, d, argv, **kw):
        # The leak checker of a sanitizer build cannot work under ptrace.
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        return subprocess.run(argv, cwd=d, stdin=subprocess.DEVNULL, capture_output=True, timeout=120, env=env,
                              **kw)

    def fresh(self):
        d = tempfile.mkdtemp(prefix="koral_crash_")
        self.addCleanup(shutil.rmtree, d, True)
        for i in range(3):
            make_table(os.path.join(d, "BASE%d.DBF" % i), ["B%dF%d C(5)" % (i, j) for j in range(4)])
        for i in range(3):
            make_table(os.path.join(d, "NEW%d.DBF" % i), ["N%dF%d N(5,0)" % (i, j) for j in range(5)])
        make_table(os.path.join(d, "PROBE.DBF"), ["P1 C(2)", "P2 L"])
        r = self.run_in(d, [KORAL, "BASE*.DBF"])
        self.assertEqual(r.returncode, 0, r.stderr)
        # Deleted records, so that pack has work.
        r = self.run_in(d, [DICTADD, d, "-4", "-7"])
        self.assertEqual(r.returncode, 0, r.stderr)
        return d

    def records(self, d):
        t = dbfread.DBF(os.path.join(d, "DBFDATA.DBF"), load=True)
        return list(t.records) + list(t.deleted)

    def active(self, d, skip=()):
        if not os.path.exists(os.path.join(d, "DBFDATA.DBF")):
            return set()
        return {(r["DBFNAME"], r["FIELDNAME"])
                for r in dbfread.DBF(os.path.join(d, "DBFDATA.DBF"), load=True).records if r["ENTRYNUM"] not in skip}

    def counts(self, d, argv):
        """How often the operation makes each call, counted on a copy."""
        c = tempfile.mkdtemp(prefix="koral_count_")
        self.addCleanup(shutil.rmtree, c, True)
        shutil.copytree(d, c, dirs_exist_ok=True)
        out = os.path.join(c, "strace.out")
        r = self.run_in(c, [STRACE, "-f", "-c", "-o", out, "-e", "trace=" + ",".join(CALLS)] + argv)
        self.assertEqual(r.returncode, 0, r.stderr)
        n = collections.Counter()
        with open(out) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 5 and parts[-1] in CALLS:
                    n[parts[-1]] = int(parts[3])
        os.remove(out)
        return n

    def points(self, count):
        if ALL or count <= SAMPLE:
            return list(range(1, count + 1))
        return sorted({1 + (count - 1) * i // (SAMPLE - 1) for i in range(SAMPLE)})

    def check_after(self, d, before, where):
        r = self.run_in(d, [KORAL, "PROBE.DBF"])
        self.assertEqual(r.returncode, 0, where + r.stderr.decode(errors="replace"))
        r = self.run_in(d, [DBFKIT, "check", "DBFDATA"] + INDEXES)
        self.assertEqual(r.returncode, 0, where + r.stdout.decode(errors="replace"))
        rows = self.records(d)
        numbers = [r["ENTRYNUM"] for r in rows]
        self.assertEqual(len(numbers), len(set(numbers)), where + " entry numbers repeat: %s" % sorted(numbers))
        now = self.active(d)
        self.assertIn(("PROBE", "P1"), now, where)
        self.assertIn(("PROBE", "P2"), now, where)
        if before is not None:
            self.assertEqual(before - now, set(), where + " entries lost")

    @unittest.skipUnless(STRACE, "strace is not installed")
    def test_kills_at_every_kind_of_write(self):
        for op, (argv_of, may_lose) in OPERATIONS.items():
            base = self.fresh()
            counts = self.counts(base, argv_of())
            self.assertTrue(counts, op + ": no calls counted")
            for call, count in sorted(counts.items()):
                for n in self.points(count):
                    where = "%s, killed at %s #%d: " % (op, call, n)
                    with self.subTest(op=op, call=call, n=n):
                        d = tempfile.mkdtemp(prefix="koral_kill_")
                        self.addCleanup(shutil.rmtree, d, True)
                        shutil.copytree(base, d, dirs_exist_ok=True)
                        before = None if may_lose is None else self.active(d, may_lose)
                        self.run_in(d, [STRACE, "-f", "-o", "/dev/null", "-e",
                                        "inject=%s:signal=KILL:when=%d" % (call, n)] + argv_of())
                        self.check_after(d, before, where)


if __name__ == "__main__":
    unittest.main()
