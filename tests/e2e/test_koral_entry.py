"""koral's entry screen end to end in tmux (80x25): the empty screen and a
page of the shipped examples compared cell by cell with the layout, the
action bar, an add, a change and a delete read back by independent dBASE
readers, several terminal types, resizes, the terminal put back at the
end, and the refusals of bad dictionary files."""
import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

import tmuxh
from require import have_xbase, require_tool
from screencells import at, cells

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")
PERL = "/usr/bin/perl"

try:
    import dbfread
except ImportError:
    dbfread = None

LIST_INDEX = ("my $i = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr; $i->prepare_select;"
              "while (my @d = $i->fetch) { print \"$d[0]\\t$d[1]\\n\" }")

# PC colour numbers to terminal colour numbers, and the colour table.
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
COLOUR = [0x00, 0x17, 0x30, 0x47, 0x17, 0x1F, 0x30, 0x4F, 0x1F, 0x1E, 0x07, 0x2F, 0x3F, 0x71, 0x5F, 0x6F]


def colours(index):
    """(foreground, background) a colour index shows in on a 256-colour terminal."""
    a = COLOUR[index]
    fg, bg = a & 0x0F, (a >> 4) & 7
    return ANSI[fg & 7] + (8 if fg & 8 else 0), ANSI[bg]


# The layout of the page: field columns (first column, cells) and the
# column lines.
FIELDS = [(13, 6), (22, 13), (38, 10), (51, 1), (56, 3), (64, 2)]
LINES = [11, 20, 36, 49, 54, 61, 67]


def empty_row():
    row = [" "] * 80
    for c in LINES:
        row[c - 1] = "\u2502"
    for c, n in FIELDS:
        for i in range(n):
            row[c - 1 + i] = "_"
    return "".join(row).rstrip()


TOP = ("          \u2552 Entry #  Database \u2550\u2550\u2550\u2550\u2550\u2550 Fieldname \u2550\u2550Type\u2550"
       " Width  Dec.\u2555")
BOTTOM = ("          \u2558\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2567" + "\u2550" * 15 + "\u2567"
          + "\u2550" * 12 + "\u2567" + "\u2550" * 4 + "\u2567" + "\u2550" * 6 + "\u2567" + "\u2550" * 5 + "\u255b")
BAR = " Add Select Change Delete    Keys    Top Prev Next End        Other"


class EntryCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_entry_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.sessions = []

    def tearDown(self):
        for s in self.sessions:
            s.close()

    def path(self, name):
        return os.path.join(self.dir, name)

    def examples(self):
        for name in os.listdir(os.path.join(SOURCE, "examples")):
            shutil.copy(os.path.join(SOURCE, "examples", name), self.dir)

    def start(self, *args, term="xterm-256color", env=None, width=80, height=25, wait="Other"):
        s = tmuxh.Session([KORAL, *args], cwd=self.dir, term=term, env=env, width=width, height=height)
        self.sessions.append(s)
        if wait:
            # The import before the screen prints "22 entries." too: the
            # screen is up once its band shows "Other".
            if wait != "Other":
                s.wait_for("Other")
            s.wait_for(wait)
        return s

    def records(self):
        """DBFDATA.DBF through python3-dbfread: live records and deleted ones."""
        require_tool(dbfread is not None, "python3-dbfread")
        t = dbfread.DBF(self.path("DBFDATA.DBF"), load=True)
        live = [(r["ENTRYNUM"], r["DBFNAME"], r["FIELDNAME"], r["FIELDTYPE"], r["WIDTH"], r["DECIMALS"])
                for r in t.records]
        return live, [dict(r) for r in t.deleted]

    def assert_layout(self, s, empty):
        """The static layout, cell by cell: characters and colours."""
        lines = s.screen()
        g = cells(s)
        self.assertEqual(lines[0][:len(BAR)], BAR)
        self.assertEqual(lines[0][62:67], "Other")
        self.assertRegex(lines[0][72:77], r"^\d\d:\d\d$")
        self.assertEqual(lines[4], TOP)
        self.assertEqual(lines[21], BOTTOM)
        band = colours(12)
        for col in (1, 28, 62, 68, 78):
            c = at(g, 1, col)
            self.assertEqual(c.bg, band[1], "band at column %d: %r" % (col, c))
        for col in (73, 75, 77):
            self.assertEqual((at(g, 1, col).fg, at(g, 1, col).bg), band, "clock at %d" % col)
        for col in (11, 12, 21, 35, 50, 55, 62, 67):
            self.assertEqual((at(g, 5, col).fg, at(g, 5, col).bg), band, "top border at %d" % col)
        for row in (6, 13, 21):
            for col in LINES:
                self.assertEqual((at(g, row, col).fg, at(g, row, col).bg), colours(5), "line %d,%d" % (row, col))
        for col in (11, 12, 20, 66, 67):
            self.assertEqual((at(g, 22, col).fg, at(g, 22, col).bg), colours(5), "bottom at %d" % col)
        if empty:
            for row in range(6, 22):
                self.assertEqual(lines[row - 1], empty_row(), "row %d" % row)
                for col, n in FIELDS:
                    self.assertEqual((at(g, row, col).fg, at(g, row, col).bg), colours(1))
        self.assertEqual(lines[23][:30], " F1 Help F2 Add.  ESCape exits")


class EmptyDictionary(EntryCase):
    def test_first_start_creates_the_files_and_shows_the_empty_screen(self):
        s = self.start()
        lines = s.screen()
        self.assertEqual(lines[3], " " * 21 + "no  selection" + " " * 13 + "by Entry #, partial")
        self.assertEqual(lines[22], " " * 14 + "No entries")
        self.assert_layout(s, empty=True)
        g = cells(s)
        self.assertEqual((at(g, 4, 22).fg, at(g, 4, 22).bg), colours(1))
        for name in ("DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"):
            self.assertTrue(os.path.exists(self.path(name)), name)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        # No progress lines for a new dictionary; the usage screen ends it.
        text = s.text()
        self.assertIn("Usage:", text)
        self.assertNotIn("Rebuilding", text)

    def test_every_terminal_type_shows_the_same_screen(self):
        for term in ("xterm-256color", "vt100", "linux", "screen", "xterm-mono"):
            with self.subTest(term=term):
                s = self.start(term=term)
                lines = s.screen()
                self.assertEqual(lines[0][:len(BAR)], BAR)
                self.assertEqual(lines[4], TOP)
                self.assertEqual(lines[21], BOTTOM)
                for row in range(6, 22):
                    self.assertEqual(lines[row - 1], empty_row(), "row %d" % row)
                self.assertNotIn("$<", s.text())
                if term == "xterm-mono":
                    g = cells(s)
                    # Monochrome: the selected action in reverse (its hot
                    # letter bold), no colours.
                    self.assertTrue(at(g, 1, 3).reverse, at(g, 1, 3))
                    self.assertTrue(at(g, 1, 2).bold, at(g, 1, 2))
                    self.assertTrue(all(c.fg is None and c.bg is None for r in g for c in r))
                s.send("Escape")
                self.assertEqual(s.wait_exit(), 0)
                s.close()
                self.sessions.remove(s)

    def test_no_color_selects_monochrome(self):
        s = self.start(env={"NO_COLOR": "1"})
        g = cells(s)
        self.assertTrue(all(c.fg is None and c.bg is None for r in g for c in r))
        self.assertTrue(at(g, 1, 3).reverse)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_esc_puts_the_terminal_back(self):
        # The program runs under a shell that records the terminal modes
        # before and after it.
        script = ("stty -g > before; %s; echo $? > rc; stty -g > after" % KORAL)
        s = tmuxh.Session(["sh", "-c", script], cwd=self.dir)
        self.sessions.append(s)
        s.wait_for("Other")
        self.assertEqual(s._tmux("display-message", "-p", "#{alternate_on}").strip(), "1")
        self.assertNotEqual(s._tmux("display-message", "-p", "#{mouse_any_flag}").strip(), "0")
        s.send("Escape")
        s.wait_for("Usage:")
        deadline = time.monotonic() + 5
        while not os.path.exists(self.path("after")) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(self.path("rc")) as f:
            self.assertEqual(f.read().strip(), "0")
        with open(self.path("before")) as b, open(self.path("after")) as a:
            self.assertEqual(b.read(), a.read())
        self.assertEqual(s._tmux("display-message", "-p", "#{alternate_on}").strip(), "0")
        self.assertEqual(s._tmux("display-message", "-p", "#{mouse_any_flag}").strip(), "0")
        self.assertEqual(s._tmux("display-message", "-p", "#{cursor_flag}").strip(), "1")

    def test_unknown_terminal_type_ends_with_a_message(self):
        s = self.start(term="nosuchterminal", wait=None)
        self.assertEqual(s.wait_exit(), 1)
        text = s.text()
        self.assertIn('"nosuchterminal"', text)
        self.assertIn("TERM=", text)

    def test_resize_repaints_and_a_small_terminal_keeps_working(self):
        s = self.start()
        s.resize(100, 30)
        s.wait_until(lambda l: len(l) >= 5 and l[4].startswith(TOP), what="layout after growing")
        s.resize(60, 20)
        time.sleep(0.3)
        # An add begun and given up on the small screen.
        s.send("Down", "Home", "F2")
        s.type("SMALL")
        s.send("Escape")
        time.sleep(0.3)
        self.assertFalse(s.ended(), s.text())
        s.resize(80, 25)
        s.wait_until(lambda l: len(l) > 21 and l[4] == TOP and l[21] == BOTTOM, what="layout back at 80x25")
        self.assert_layout(s, empty=True)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


class Examples(EntryCase):
    def setUp(self):
        super().setUp()
        self.examples()

    def page(self, lines):
        """The page rows as (entry, database, field, type, width, decimals)."""
        out = []
        for row in range(6, 22):
            l = lines[row - 1].ljust(80)
            if l[12] == "_":
                out.append(None)
                continue
            out.append((int(l[12:18].replace(",", "")), l[21:34].strip(), l[37:47].strip(), l[50],
                        int(l[55:58]), int(l[63:65])))
        return out

    def current(self, s):
        g = cells(s)
        return [row for row in range(6, 22) if (at(g, row, 22).fg, at(g, row, 22).bg) == colours(3)]

    def test_a_page_of_the_examples_in_each_key_order(self):
        s = self.start("*.DBF", wait="22 entries")
        live, _ = self.records()
        self.assertEqual(len(live), 22)
        self.assert_layout(s, empty=False)
        lines = s.screen()
        self.assertEqual(self.page(lines), live[:16])
        self.assertEqual(self.current(s), [6])
        g = cells(s)
        self.assertEqual((at(g, 7, 22).fg, at(g, 7, 22).bg), colours(2))
        self.assertEqual((at(g, 7, 13).fg, at(g, 7, 13).bg), colours(1))

        # End: the last page, the last entry current.
        s.send("End")
        s.wait_until(lambda l: self.page(l)[-1] == live[-1], what="the last page")
        self.assertEqual(self.page(s.screen()), live[6:])
        self.assertEqual(self.current(s), [21])

        # By database, then by field name (F10, the pick list with the
        # current order preselected, partial match).
        for index, key in ((1, lambda r: (r[1], r[0])), (2, lambda r: (r[2], r[0]))):
            s.send("F10")
            s.wait_for("Key Selection")
            s.send("Down")
            s.send("Enter")
            time.sleep(0.2)
            s.send("Enter")     # the match type
            s.wait_gone("Key Selection")
            s.send("Home")
            want = sorted(live, key=key)[:16]
            s.wait_until(lambda l: self.page(l) == want, what="page %d" % index)

        # Select (F5) by field name: "PRICE".
        s.send("F5")
        time.sleep(0.2)
        s.type("PRICE")
        s.send("Enter")
        s.wait_until(lambda l: self.page(l)[0] is not None and self.page(l)[0][2] == "PRICE", what="PRICE first")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_action_bar_by_mouse(self):
        s = self.start("*.DBF", wait="22 entries")
        s.click(53, 1)       # "End"
        s.wait_until(lambda l: self.page(l)[-1] is not None and self.page(l)[-1][0] == 22, what="End by mouse")
        s.click(39, 1)       # "Top"
        s.wait_until(lambda l: self.page(l)[0][0] == 1 and self.page(l)[-1][0] == 16, what="Top by mouse")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_add_change_and_delete_reach_the_files_other_tools_read(self):
        s = self.start("*.DBF", wait="22 entries")
        # Add: F2, the fields, the type chooser, Width and Dec., confirm.
        s.send("F2")
        time.sleep(0.2)
        s.type("INVOICE")
        s.send("Enter")
        s.type("TOTAL")
        s.send("Enter")
        s.wait_for("\u2502C\u2502")           # the type chooser
        s.type("N")
        s.send("DC", "DC", "DC")
        s.type("12")
        s.send("Enter", "DC", "DC")
        s.type("2")
        s.send("Enter")
        s.wait_for("Add : Confirm ?")
        s.type("y")
        time.sleep(0.3)
        s.send("Escape")
        s.wait_for("23 entries")

        # Change entry 2's field name (the page opens at the top again).
        s.send("Home", "Down", "F3")
        time.sleep(0.2)
        s.send("Enter")
        for _ in range(10):
            s.send("DC")
        s.type("FULLNAME")
        s.send("F3")
        s.wait_for("Update : Save Changes ?")
        s.type("y")
        s.wait_for("FULLNAME")

        # Delete entry 3.
        s.send("Down", "F4")
        s.wait_for("Delete : Are you sure ?")
        s.type("y")
        s.wait_gone("Delete : Are you sure ?")
        time.sleep(0.3)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

        live, deleted = self.records()
        self.assertEqual(len(live), 22)
        self.assertIn((23, "INVOICE", "TOTAL", "N", 12, 2), live)
        self.assertIn((2, "CUSTOMER", "FULLNAME", "C", 25, 0), live)
        self.assertNotIn(3, [r[0] for r in live])
        self.assertEqual([d["ENTRYNUM"] for d in deleted], [3])

        # dbview reads the table.
        require_tool(shutil.which("dbview"), "dbview")
        r = subprocess.run(["dbview", "-b", "-t", self.path("DBFDATA.DBF")], capture_output=True, timeout=30)
        self.assertEqual(r.returncode, 0, r.stderr)
        out = r.stdout.decode("latin-1")
        self.assertIn("INVOICE", out)
        self.assertIn("FULLNAME", out)

        # Perl's XBase index reader agrees with each index.
        require_tool(have_xbase(), "XBase::Index (libdbd-xbase-perl)")
        # Every record keeps its key in each index, deleted ones too.
        rows = self.all_records()
        for name, field, conv in (("DBFDAT1.NDX", "ENTRYNUM", lambda k: int(float(k))),
                                  ("DBFDAT2.NDX", "DBFNAME", lambda k: k.rstrip()),
                                  ("DBFDAT3.NDX", "FIELDNAME", lambda k: k.rstrip())):
            got = self.index(name)
            want = sorted(((rows[n][field], n) for n in rows), key=lambda kv: (kv[0], kv[1]))
            self.assertEqual(sorted((conv(k), n) for k, n in got), want, name)

    def all_records(self):
        """Every record of DBFDATA.DBF by record number (from 1), read from
        the file's bytes with its own header."""
        with open(self.path("DBFDATA.DBF"), "rb") as f:
            data = f.read()
        count = int.from_bytes(data[4:8], "little")
        header = int.from_bytes(data[8:10], "little")
        length = int.from_bytes(data[10:12], "little")
        fields = []
        pos = 32
        while data[pos] != 0x0D:
            name = data[pos:pos + 11].split(b"\0")[0].decode()
            fields.append((name, data[pos + 16]))
            pos += 32
        out = {}
        for n in range(count):
            rec = data[header + n * length: header + (n + 1) * length]
            off, vals = 1, {}
            for name, width in fields:
                v = rec[off:off + width].decode("latin-1").strip()
                vals[name] = int(v) if name in ("ENTRYNUM", "WIDTH", "DECIMALS") else v
                off += width
            out[n + 1] = vals
        return out

    def index(self, name):
        r = subprocess.run([PERL, "-MXBase::Index", "-e", LIST_INDEX, self.path(name)], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return [(k, int(n)) for k, n in (l.split("\t") for l in r.stdout.decode("latin-1").splitlines())]


if __name__ == "__main__":
    unittest.main()
