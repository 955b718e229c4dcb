"""koral's main menu end to end in tmux (80x25): Import through the dialog
(typed and from the pick list), Create three times with its backup chain
(each result read back by python3-dbfread and compared with the entries,
and opened by python3-dbf, dbview and GDAL's ogrinfo), Display structure of
a 25-field table, Zap, Excise, and kill -9 in the middle of Pack and Create."""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import tmuxh  # noqa: E402
from require import optional_tool, require_tool  # noqa: E402

import dbf  # noqa: E402
import dbfread  # noqa: E402

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
SOURCE = os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
KORAL = os.path.abspath(os.path.join(BUILD, "src", "dict", "koral"))
EXAMPLES = os.path.abspath(os.path.join(SOURCE, "examples"))
ASAN = {"ASAN_OPTIONS": "detect_leaks=0"}


class MenuCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_menu_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.s = None

    def tearDown(self):
        if self.s:
            self.s.close()

    def path(self, name):
        return os.path.join(self.dir, name)

    def copy_example(self, *names):
        for n in names:
            shutil.copy(os.path.join(EXAMPLES, n), self.dir)

    def start(self, *args):
        self.s = tmuxh.Session([KORAL, *args], cwd=self.dir, env=ASAN)
        self.s.wait_for("entries", timeout=10)
        return self.s

    def menu(self, letter):
        self.s.send("F6")
        self.s.wait_for("Create the selected .dbf")
        self.s.type(letter)

    def entries(self):
        """DBFDATA's active entries as python3-dbfread reads them."""
        return [r for r in dbfread.DBF(self.path("DBFDATA.DBF"), load=True)]

    def dict_fields(self, db):
        rows = sorted((r for r in self.entries() if r["DBFNAME"] == db), key=lambda r: r["ENTRYNUM"])
        return [(r["FIELDNAME"], r["FIELDTYPE"], r["WIDTH"], r["DECIMALS"]) for r in rows]

    def fields_of(self, name):
        return [(f.name, f.type, f.length, f.decimal_count)
                for f in dbfread.DBF(self.path(name), load=False).fields]

    def back_on_entry_screen(self):
        self.s.wait_for("Other", timeout=10)
        self.s.wait_gone("Create the selected .dbf", timeout=10)

    def import_typed(self, name):
        self.menu("i")
        self.s.wait_for("Database Name, Press <F1> for a list of choices")
        self.s.type(name)
        self.s.send("Enter")
        self.s.wait_for("Please press Enter.", timeout=10)
        return self.s.text()


class ImportAndCreate(MenuCase):
    def test_import_typed_then_create_three_times(self):
        self.copy_example("ORDERS.DBF", "ORDERS.DBT")
        source = self.fields_of("ORDERS.DBF")
        with open(self.path("ORDERS.DBT"), "rb") as f:
            memos = f.read()
        self.start()
        shown = self.import_typed("orders")
        self.assertIn("Rebuilding DBFDATA indices.", shown)
        self.assertIn("DBFDAT3", shown)
        self.s.send("Enter")
        self.s.wait_for("8 entries", timeout=10)
        self.assertEqual(self.dict_fields("ORDERS"), source)
        self.s.wait_for("ORDERS")

        generations = []
        for n in range(3):
            with open(self.path("ORDERS.DBF"), "rb") as f:
                generations.append(f.read())
            self.menu("c")
            self.s.wait_for("Create ORDERS.DBF from its 8 entries?", timeout=10)
            self.s.type("y")
            self.back_on_entry_screen()
            self.s.wait_until(lambda _: os.path.exists(self.path(["ORDERS.DBK", "ORDERS.DB2", "ORDERS.DB3"][n])),
                              what="the backup")
            time.sleep(0.3)
            created = self.fields_of("ORDERS.DBF")
            self.assertEqual(created, self.dict_fields("ORDERS"))
            self.assertEqual(len(dbfread.DBF(self.path("ORDERS.DBF"))), 0)
        # The chain: the first table in DB2, the second in DB3, the third in DBK.
        self.assertEqual(self.read("ORDERS.DB2"), generations[0])
        self.assertEqual(self.read("ORDERS.DB3"), generations[1])
        self.assertEqual(self.read("ORDERS.DBK"), generations[2])
        # The example's memos went with its table.
        self.assertEqual(self.read("ORDERS.TB2"), memos)
        self.check_other_readers("ORDERS.DBF", self.dict_fields("ORDERS"))
        self.s.send("Escape")
        self.assertEqual(self.s.wait_exit(10), 0)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def check_other_readers(self, name, fields):
        t = dbf.Table(self.path(name))
        t.open(dbf.READ_ONLY)
        self.assertEqual([n.upper() for n in t.field_names], [f[0] for f in fields])
        t.close()
        dbview = optional_tool("dbview")
        if dbview:
            out = subprocess.run([dbview, "-s", "-e", name], cwd=self.dir, capture_output=True, text=True,
                                 timeout=20)
            self.assertEqual(out.returncode, 0, out.stderr)
            for f in fields:
                self.assertIn(f[0].capitalize(), out.stdout + out.stderr)
        ogrinfo = optional_tool("ogrinfo")
        if ogrinfo:
            out = subprocess.run([ogrinfo, "-so", "-al", name], cwd=self.dir, capture_output=True,
                                 text=True, timeout=60)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertIn("Feature Count: 0", out.stdout)
            for f in fields:
                self.assertIn(f[0] + ":", out.stdout)

    def test_import_from_the_pick_list(self):
        self.copy_example("CUSTOMER.DBF", "ORDERS.DBF", "ORDERS.DBT", "PARTS.DBF")
        self.start()
        self.menu("i")
        self.s.wait_for("Database Name, Press <F1> for a list of choices")
        self.s.send("F1")
        screen = self.s.wait_for("PARTS.DBF")
        self.assertTrue(any("CUSTOMER.DBF" in l for l in screen))
        self.assertFalse(any("DBFDATA" in l for l in screen))
        self.s.send("Down", "Down", "Enter")
        self.s.wait_gone("CUSTOMER.DBF")
        self.s.send("Enter")
        self.s.wait_for("Please press Enter.", timeout=10)
        self.s.send("Enter")
        self.s.wait_for("entries", timeout=10)
        self.assertEqual(self.dict_fields("PARTS"), self.fields_of("PARTS.DBF"))
        self.assertEqual(self.dict_fields("ORDERS"), [])

    def test_the_pick_list_offers_long_and_lower_case_names(self):
        self.copy_example("PARTS.DBF")
        shutil.copy(self.path("PARTS.DBF"), self.path("part_history_2026.dbf"))
        shutil.copy(self.path("PARTS.DBF"), self.path("stock.dbf"))
        self.start()
        self.menu("i")
        self.s.wait_for("Database Name, Press <F1> for a list of choices")
        self.s.send("F1")
        screen = self.s.wait_for("part_history_2026.dbf")
        self.assertTrue(any("stock.dbf" in l for l in screen), "\n".join(screen))
        self.assertTrue(any("PARTS.DBF" in l for l in screen), "\n".join(screen))
        self.s.send("Escape")

    def test_import_of_a_missing_name_says_so(self):
        self.copy_example("PARTS.DBF")
        self.start()
        self.menu("i")
        self.s.wait_for("Database Name")
        self.s.type("no;such`x`")
        self.s.send("Enter")
        self.s.wait_for("NO;SUCH`X` was not found.")
        self.s.send("Enter")
        self.back_on_entry_screen()
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX", "DBFDATA.DBF", "PARTS.DBF"])


class Housekeeping(MenuCase):
    def test_display_structure_of_25_fields(self):
        spec = "; ".join("F%02d %s" % (i, "C(3)" if i % 3 else "N(7,2)") for i in range(1, 26))
        t = dbf.Table(self.path("WIDE.DBF"), spec, dbf_type="db3")
        t.open(dbf.READ_WRITE)
        t.append()
        t.close()
        self.start("WIDE.DBF")
        self.s.wait_for("WIDE")
        self.menu("d")
        first = self.s.wait_for("Please press Enter.", timeout=10)
        lines = [l.rstrip() for l in first if l.strip()]

        def field_line(i):
            c = i % 3 != 0
            return "         %3d   %-11s   %1s       %2d     %2d" % (i, "F%02d" % i, "C" if c else "N",
                                                                    3 if c else 7, 0 if c else 2)
        sep = "         -  -  -  -  -  -  -  -  -  -  -  -  -  -  -"
        rule = "         ==========================================="
        title = ["         Database Name:  WIDE.DBF", "         No. records: 1", "         No. fields:  25",
                 "         No.   Field Name   Type   Length  Decimals", rule]

        def fields(first, last):
            out = []
            for i in range(first, last + 1):
                out.append(field_line(i))
                if i % 10 == 0:
                    out.append(sep)
            return out
        # Each page fits the 25 lines under its title: fields 1 to 13, then
        # the title again over 14 to 25.
        self.assertEqual(lines, title + fields(1, 13) + ["         Please press Enter."])
        self.s.send("Enter")
        self.s.wait_gone("F01", timeout=10)
        rest = self.s.wait_for("Please press Enter.", timeout=10)
        lines = [l.rstrip() for l in rest if l.strip()]
        self.assertEqual(lines, title + fields(14, 25) + [rule, "        Please press Enter."])
        self.s.send("Enter")
        self.back_on_entry_screen()
        self.s.wait_for("25 entries")

    def test_zap_empties_the_dictionary(self):
        self.copy_example("CUSTOMER.DBF", "PARTS.DBF")
        self.start("*.DBF")
        self.assertGreater(len(self.entries()), 0)
        self.menu("z")
        self.s.wait_for("Zap: remove all", timeout=10)
        self.s.type("y")
        self.s.wait_for("No entries", timeout=10)
        self.assertEqual(self.entries(), [])
        for n in ("DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"):
            self.assertTrue(os.path.exists(self.path(n)))

    def test_excise_removes_the_selected_database(self):
        self.copy_example("CUSTOMER.DBF", "PARTS.DBF")
        self.start("*.DBF")
        self.s.wait_for("CUSTOMER")
        before = self.entries()
        self.menu("e")
        self.s.wait_for("Excise CUSTOMER: remove its 8 entries?", timeout=10)
        self.s.type("y")
        self.back_on_entry_screen()
        self.s.wait_until(lambda _: len(dbfread.DBF(self.path("DBFDATA.DBF"))) < len(before),
                          timeout=10, what="the pack")
        after = self.entries()
        self.assertEqual([r for r in before if r["DBFNAME"] != "CUSTOMER"], after)
        self.assertEqual(len(dbfread.DBF(self.path("DBFDATA.DBF"), ignore_missing_memofile=True)), len(after))

    def test_pack_refused_while_another_koral_has_the_dictionary(self):
        self.copy_example("CUSTOMER.DBF")
        self.start("CUSTOMER.DBF")
        other = tmuxh.Session([KORAL], cwd=self.dir, env=ASAN)
        try:
            other.wait_for("entries", timeout=10)
            before = self.read_bytes()
            self.menu("z")
            self.s.wait_for("in use by another user", timeout=10)
            self.s.send("Enter")
            self.assertEqual(self.read_bytes(), before)
        finally:
            other.close()

    def test_mouse_click_chooses_an_item(self):
        self.copy_example("PARTS.DBF")
        self.start("PARTS.DBF")
        self.s.send("F6")
        screen = self.s.wait_for("Display structure")
        row = next(i for i, l in enumerate(screen) if "Zap  - empty the system" in l)
        col = screen[row].index("Zap") + 3
        self.s.click(col, row + 1)
        self.s.wait_for("Zap: remove all", timeout=10)
        self.s.type("y")
        self.s.wait_for("No entries", timeout=10)
        self.assertEqual(self.entries(), [])

    def test_shell_and_back(self):
        self.copy_example("PARTS.DBF")
        self.start("PARTS.DBF")
        self.menu("s")
        self.s.wait_for("Type EXIT to return to", timeout=10)
        self.s.type("echo made > FROM_SHELL.TXT; exit")
        self.s.send("Enter")
        self.back_on_entry_screen()
        self.s.wait_for("entries")
        with open(self.path("FROM_SHELL.TXT")) as f:
            self.assertEqual(f.read(), "made\n")

    def shell_prompt(self, shell, env, mine):
        """Shell to dos under the given shell with the user's own start-up
        files setting a prompt of their own: the prompt still shows the
        directory and "[KORAL]", what the user's file defines is there, and
        koral's start-up file is gone afterwards."""
        require_tool(os.path.exists(shell), shell)
        self.copy_example("PARTS.DBF")
        tmp = self.path("tmp")
        os.mkdir(tmp)
        self.s = tmuxh.Session([KORAL, "PARTS.DBF"], cwd=self.dir,
                               env=dict(ASAN, SHELL=shell, HOME=self.dir, TMPDIR=tmp, **env))
        self.s.wait_for("entries", timeout=10)
        self.menu("s")
        self.s.wait_for("Type EXIT to return to", timeout=10)
        prompt = os.path.realpath(self.dir) + ">[KORAL]"
        self.s.wait_until(lambda l: any(x.startswith(prompt) for x in l), timeout=10,
                          what="the prompt %r" % prompt)
        self.assertNotIn("user>", self.s.text())
        self.s.type("echo \"from $MINE\"")
        self.s.send("Enter")
        self.s.wait_for("from " + mine)
        self.s.type("exit")
        self.s.send("Enter")
        self.back_on_entry_screen()
        self.assertEqual(os.listdir(tmp), [])

    def test_shell_prompt_under_bash_survives_bashrc(self):
        with open(self.path(".bashrc"), "w") as f:
            f.write("PS1='user> '\nMINE=bashrc\n")
        self.shell_prompt("/bin/bash", {}, "bashrc")

    def test_shell_prompt_under_sh_survives_env_file(self):
        with open(self.path("shrc"), "w") as f:
            f.write("PS1='user> '\nMINE=envfile\n")
        self.shell_prompt("/bin/sh", {"ENV": self.path("shrc")}, "envfile")

    def read_bytes(self):
        with open(self.path("DBFDATA.DBF"), "rb") as f:
            return f.read()


def koral_pid(session):
    """The koral process under the tmux pane's shell."""
    pane = int(session._tmux("display-message", "-p", "-t", "main", "#{pane_pid}").strip())
    for _ in range(200):
        for task in os.listdir("/proc/%d/task" % pane):
            with open("/proc/%d/task/%s/children" % (pane, task)) as f:
                for child in f.read().split():
                    with open("/proc/%s/comm" % child) as c:
                        if c.read().strip() == "koral":
                            return int(child)
        time.sleep(0.05)
    raise AssertionError("no koral process")


class KillNine(MenuCase):
    def big_dictionary(self, n):
        """A dictionary of n entries of table BIG, every tenth deleted."""
        t = dbf.Table(self.path("DBFDATA.DBF"),
                      "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); WIDTH N(3,0); DECIMALS N(2,0)",
                      dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for i in range(1, n + 1):
            t.append((i, "BIG", "F%d" % (i % 100000), "C", 5, 0))
        for i, r in enumerate(t):
            if i % 10 == 9:
                dbf.delete(r)
        t.close()

    def dismiss_rebuild_notice(self):
        """Waits for the first page of entries, or for the notice that the
        indexes a kill left behind the packed table have been rebuilt,
        which Enter takes away."""
        lines = self.s.wait_until(lambda l: any("has been rebuilt" in x or "BIG" in x for x in l), 30,
                                  "the entries or the rebuild notice")
        if any("has been rebuilt" in x for x in lines):
            self.s.send("Enter")
            self.s.wait_gone("has been rebuilt", timeout=10)
        self.s.wait_for("BIG", timeout=30)

    def test_kill_during_pack_loses_no_entry(self):
        n = 30000
        self.big_dictionary(n)
        kept = sorted(r["ENTRYNUM"] for r in dbfread.DBF(self.path("DBFDATA.DBF")))
        for delay in (0.0, 0.05, 0.15, 0.3):
            self.s = tmuxh.Session([KORAL], cwd=self.dir, env=ASAN)
            self.dismiss_rebuild_notice()
            pid = koral_pid(self.s)
            self.menu("p")
            time.sleep(delay + random.random() * 0.05)
            os.kill(pid, signal.SIGKILL)
            self.s.close()
            self.s = None
            now = sorted(r["ENTRYNUM"] for r in dbfread.DBF(self.path("DBFDATA.DBF")))
            self.assertEqual(now, kept, "after a kill %.2f s into the pack" % delay)
            leftovers = [f for f in os.listdir(self.dir) if f.endswith(".tmp")]
            for f in leftovers:
                os.unlink(self.path(f))
        # And the next koral opens it, rebuilding the indexes that a kill
        # between the packed table and its indexes left behind, with a notice.
        self.s = tmuxh.Session([KORAL], cwd=self.dir, env=ASAN)
        self.dismiss_rebuild_notice()
        self.s.send("Escape")
        self.assertEqual(self.s.wait_exit(20), 0)

    def test_kill_during_create_keeps_the_table(self):
        self.copy_example("ORDERS.DBF", "ORDERS.DBT")
        with open(self.path("ORDERS.DBF"), "rb") as f:
            original = f.read()
        for n, delay in enumerate((0.0, 0.01, 0.03, 0.08)):
            # Imported once: every entry of ORDERS counts in Create.
            self.s = tmuxh.Session([KORAL] + ([] if n else ["ORDERS.DBF"]), cwd=self.dir, env=ASAN)
            self.s.wait_for("ORDERS", timeout=10)
            pid = koral_pid(self.s)
            self.menu("c")
            self.s.wait_for("from its", timeout=10)
            self.s.type("y")
            time.sleep(delay)
            os.kill(pid, signal.SIGKILL)
            self.s.close()
            self.s = None
            # The original table is somewhere in the chain, whole.
            copies = []
            for ext in ("DBF", "DBK", "DB2", "DB3"):
                p = self.path("ORDERS." + ext)
                if os.path.exists(p):
                    with open(p, "rb") as f:
                        copies.append(f.read())
            self.assertIn(original, copies, "after a kill %.2f s into the create" % delay)
            for name in os.listdir(self.dir):
                if name.endswith((".DBF", ".DBK", ".DB2", ".DB3")) and not name.startswith("."):
                    shutil.copy(self.path(name), self.path("probe.dbf"))
                    dbfread.DBF(self.path("probe.dbf"), ignore_missing_memofile=True, load=True)
            os.unlink(self.path("probe.dbf"))
        self.assertGreater(len(self.entries()), 0)


if __name__ == "__main__":
    unittest.main()
