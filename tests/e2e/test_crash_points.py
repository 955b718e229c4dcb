"""Kills at exact system calls: each operation that changes the dictionary
(or, for help, the help file set) runs under strace, which kills it
(SIGKILL) at the N-th call of one kind (write, pwrite64, pwritev, rename,
ftruncate, link, unlink and their *at forms). The next start, a batch
import of one more table, must find the files consistent or repair them
before it appends; then dbfkit check must pass for all three indexes,
python3-dbfread must read every record, no entry that was there before the
operation may be missing, entry numbers must be unique, the new entries
must be there and no work file of the killed process may be left. Some
operations check more of their own: Excise leaves the dictionary as before
or as after it, Create keeps the old table whole under its name or its
backup name, and a help edit leaves every message as before or as after
it, with an index that agrees with the text.

In CI a few points of each (operation, call) pair run; with
KORAL_CRASH_ALL=1 (scripts/crash_points.sh) every point does; KORAL_CRASH_OPS
names the operations to run (all by default)."""
import collections
import os
import shutil
import subprocess
import tempfile
import unittest

import dbf
import dbfread

from require import require_tool

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
KORAL = os.path.abspath(os.path.join(BUILD, "src", "dict", "koral"))
DBFKIT = os.path.abspath(os.path.join(BUILD, "src", "dbfkit", "dbfkit"))
DICTADD = os.path.abspath(os.path.join(BUILD, "tests", "records", "dictadd"))
DICTMENU = os.path.abspath(os.path.join(BUILD, "tests", "dict", "dictmenu"))
HELPEDIT = os.path.abspath(os.path.join(BUILD, "tests", "help", "helpedit"))
HELPC = os.path.abspath(os.path.join(BUILD, "tools", "helpc", "helpc"))
STRACE = shutil.which("strace")
ALL = os.environ.get("KORAL_CRASH_ALL") == "1"
SAMPLE = 4   # points per (operation, call) in CI
ONLY = set(filter(None, os.environ.get("KORAL_CRASH_OPS", "").split(",")))   # a few operations only

CALLS = ["write", "pwrite64", "pwritev", "rename", "renameat2", "ftruncate", "link", "linkat", "unlink",
         "unlinkat"]
INDEXES = ["DBFDAT1", "DBFDAT2", "DBFDAT3"]


def make_table(path, fields):
    t = dbf.Table(path, "; ".join(fields), dbf_type="db3")
    t.open(dbf.READ_WRITE)
    t.close()


def dump_help(d, *, env=None):
    """Messages 1 to 3 of the help set in d, as the next start shows them."""
    r = subprocess.run([HELPEDIT, ".", "dump", "1", "2", "3"], cwd=d, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=60, env=env)
    assert r.returncode == 0, r.stderr
    parts = r.stdout.decode(errors="replace").split("== ")[1:]
    return {int(p.split("\n", 1)[0]): p.split("\n", 1)[1] for p in parts}


def age_files(d, seconds=10):
    """Every file as if changed some seconds earlier (order kept): the next
    start comes later than the kill, so that work files of the killed
    process are past the time a live one may take to lock them."""
    for root, _, files in os.walk(d):
        for f in files:
            st = os.stat(os.path.join(root, f))
            os.utime(os.path.join(root, f), (st.st_atime - seconds, st.st_mtime - seconds))


def prepare_create(d):
    # The table Create replaces holds records, and an older backup is there.
    for name, rows in (("BASE1.DBF", [("a", "b", "c", "d"), ("e", "f", "g", "h")]), ("BASE1.DBK", [("old",) * 4])):
        t = dbf.Table(os.path.join(d, name), "; ".join("B1F%d C(5)" % j for j in range(4)), dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for row in rows:
            t.append(row)
        t.close()


def prepare_help(d):
    # Message 2 is most of the text file: replacing it makes the set compact.
    long_text = "".join("line %d of the long second message\n" % i for i in range(30))
    with open(os.path.join(d, "help.txt"), "w") as f:
        f.write("@1\nfirst message\n@2\n" + long_text + "@3\nthird\n")
    subprocess.run([HELPC, "help.txt", "kor_al"], cwd=d, check=True, capture_output=True)
    with open(os.path.join(d, "new.txt"), "w") as f:
        f.write("new text\nof two\n")


def snap_files(d, names):
    out = {}
    for n in names:
        p = os.path.join(d, n)
        if os.path.exists(p):
            with open(p, "rb") as f:
                out[n] = f.read()
        else:
            out[n] = None
    return out


# name -> (the command in the dictionary's directory, the entry numbers
# that may be gone after it (None for any), what the base directory needs
# besides the dictionary, what to note before the operation and the
# operation's own check after the next start)
Op = collections.namedtuple("Op", "argv may_lose prepare snap check", defaults=(None, None, None))
OPERATIONS = {
    "import": Op(lambda: [KORAL, "NEW*.DBF"], set()),
    "add": Op(lambda: [DICTADD, "."] + ["%d:ADDED:F%d:C:10:0" % (100 + i, i) for i in range(4)], set()),
    "change": Op(lambda: [DICTADD, ".", "=1:CHANGED:X1", "=3:CHANGED:X3", "=6:CHANGED:X6"], {1, 3, 6}),
    "delete": Op(lambda: [DICTADD, ".", "-2", "-5", "-9"], {2, 5, 9}),
    "pack": Op(lambda: [DBFKIT, "pack", "DBFDATA"] + INDEXES, set()),
    "zap": Op(lambda: [KORAL, "-zap"], None),
    "reindex": Op(lambda: [KORAL, "-i"], set()),
    "excise": Op(lambda: [DICTMENU, ".", "excise", "BASE2"], None, None,
                 lambda t, d: t.active(d), lambda t, d, before, where: t.check_excise(d, before, where)),
    "create": Op(lambda: [DICTMENU, ".", "create", "BASE1"], set(), prepare_create,
                 lambda t, d: snap_files(d, ["BASE1.DBF", "BASE1.DBK"]),
                 lambda t, d, before, where: t.check_create(d, before, where)),
    "help": Op(lambda: [HELPEDIT, ".", "edit", "2", "new.txt"], set(), prepare_help,
               lambda t, d: t.snap_help(d), lambda t, d, before, where: t.check_help(d, before, where)),
}


class CrashPoints(unittest.TestCase):
    @staticmethod
    def env_in(d):
        # The leak checker of a sanitizer build cannot work under ptrace;
        # help files are those of the directory, not a user's own copy.
        return dict(os.environ, ASAN_OPTIONS="detect_leaks=0", XDG_DATA_HOME=os.path.join(d, ".xdg"), TMP=d)

    def run_in(self, d, argv, **kw):
        env = self.env_in(d)
        return subprocess.run(argv, cwd=d, stdin=subprocess.DEVNULL, capture_output=True, timeout=120, env=env,
                              **kw)

    def fresh(self, prepare=None):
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
        if prepare:
            prepare(d)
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
        left = [f for f in os.listdir(d) if f.startswith(".") and f.endswith(".tmp")]
        self.assertEqual(left, [], where + " work files outlive the next start")

    def check_excise(self, d, before, where):
        now = {e for e in self.active(d) if e[0] != "PROBE"}
        after = {e for e in before if e[0] != "BASE2"}
        self.assertIn(now, (before, after), where + " neither before nor after the excise: %s" % sorted(now))

    def check_create(self, d, before, where):
        now = snap_files(d, ["BASE1.DBF", "BASE1.DBK", "BASE1.DB2"])
        self.assertIn(before["BASE1.DBF"], (now["BASE1.DBF"], now["BASE1.DBK"]), where + " the old table is lost")
        self.assertIn(before["BASE1.DBK"], (now["BASE1.DBK"], now["BASE1.DB2"]), where + " the old backup is lost")
        if now["BASE1.DBF"] is not None and now["BASE1.DBF"] != before["BASE1.DBF"]:
            t = dbfread.DBF(os.path.join(d, "BASE1.DBF"), load=True)
            self.assertEqual(t.field_names, ["B1F%d" % j for j in range(4)], where)
            self.assertEqual(len(t.records), 0, where)

    def snap_help(self, d):
        c = tempfile.mkdtemp(prefix="koral_help_")
        self.addCleanup(shutil.rmtree, c, True)
        shutil.copytree(d, c, dirs_exist_ok=True)
        r = self.run_in(c, OPERATIONS["help"].argv())
        self.assertEqual(r.returncode, 0, r.stderr)
        after = dump_help(c, env=self.env_in(c))
        before = dump_help(d, env=self.env_in(d))
        self.assertNotEqual(before[2], after[2])
        self.assertLess(os.path.getsize(os.path.join(c, "kor_al.hlp")), os.path.getsize(os.path.join(d, "kor_al.hlp")),
                        "the edit does not compact the help set")
        return before, after

    def check_help(self, d, before, where):
        was, edited = before
        age_files(d)
        now = dump_help(d, env=self.env_in(d))
        for n, text in now.items():
            self.assertIn(text, (was[n], edited[n]), where + " message %d" % n)
        left = [f for f in os.listdir(d) if f.endswith((".ohf", ".onf", ".tdx")) or
                (f.startswith("PH") and len(f) == 8)]
        self.assertEqual(left, [], where + " help work files outlive the next start")
        # The index agrees with the text: one rebuilt from the text shows the same.
        c = tempfile.mkdtemp(prefix="koral_help_")
        self.addCleanup(shutil.rmtree, c, True)
        shutil.copytree(d, c, dirs_exist_ok=True)
        os.remove(os.path.join(c, "kor_al.ndx"))
        self.assertEqual(dump_help(c, env=self.env_in(c)), now, where + " the index disagrees with the text")

    def test_kills_at_every_kind_of_write(self):
        require_tool(STRACE, "strace")
        for op, (argv_of, may_lose, prepare, snap, check) in OPERATIONS.items():
            if ONLY and op not in ONLY:
                continue
            base = self.fresh(prepare)
            counts = self.counts(base, argv_of())
            noted = snap(self, base) if snap else None
            self.assertTrue(counts, op + ": no calls counted")
            if os.environ.get("KORAL_CRASH_SHOW"):
                print(op, dict(counts), flush=True)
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
                        if check:
                            check(self, d, noted, where)


if __name__ == "__main__":
    unittest.main()
