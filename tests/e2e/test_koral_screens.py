"""koral's entry screen in tmux where a single user meets it: PgDn and PgUp,
the key order line and a page redrawn at once in a new order, the page
after one's own add (no entry missing, no message on the next Up), an entry
deleted by another copy (said once, shown once), the Database a new row
offers, the count line after adds and deletes; a terminal smaller than
80x25 that says what it needs and is drawn again when it grows; and
Display structure of a wide table, whose title stays in view."""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import tmuxh  # noqa: E402
from dbfwrite import write_table  # noqa: E402

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
ENV = {"ASAN_OPTIONS": "detect_leaks=0"}
TOP = ("          \u2552 Entry #  Database \u2550\u2550\u2550\u2550\u2550\u2550 Fieldname \u2550\u2550Type\u2550"
       " Width  Dec.\u2555")


def page(lines):
    """Entry numbers of the page rows (None for a blank row)."""
    out = []
    for row in range(6, 22):
        cell = lines[row - 1][12:18].replace(",", "").strip() if len(lines) >= row else ""
        out.append(int(cell) if cell.isdigit() else None)
    return out


class ScreenCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_screens_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.sessions = []

    def tearDown(self):
        for s in self.sessions:
            s.close()

    def examples(self):
        tmuxh.examples_dictionary(self.dir, ENV)

    def start(self, *args, width=80, height=25, wait="entries"):
        s = tmuxh.Session([KORAL, *args], cwd=self.dir, env=ENV, width=width, height=height)
        self.sessions.append(s)
        if wait:
            s.wait_for(wait, timeout=10)
        return s

    def add(self, s, field, db=None):
        """A C entry of width 10 on the new row (its Database the one
        offered, unless db is given), confirmed."""
        if db:
            s.type(db)
        s.send("Enter")
        s.type(field)
        s.send("Enter")
        s.wait_for("\u2502C\u2502")
        s.send("Enter", "Enter", "Enter")
        s.wait_for("Add : Confirm ?")
        s.type("y")
        s.wait_gone("Add : Confirm ?")


class Paging(ScreenCase):
    def setUp(self):
        super().setUp()
        self.examples()

    def test_page_down_and_up_and_the_order_line(self):
        s = self.start(wait="22 entries")
        self.assertIn("by Entry #, partial", s.screen()[3])
        s.send("Down", "Down", "PgDn")
        # The bottom row (16) opens the page; beyond the end the page
        # fills from above and the last entry is current.
        s.wait_until(lambda l: page(l) == list(range(7, 23)), what="the last page")
        s.send("PgUp")
        s.wait_until(lambda l: page(l) == list(range(1, 17)), what="the first page")
        # Keys: by Database, partial: the line says so and the page is in
        # database order at once, around the entry that was current.
        s.send("F10")
        s.wait_for("Key Selection")
        s.send("Down", "Enter")
        s.wait_for("Type of Match")
        s.send("Enter")
        lines = s.wait_until(lambda l: "by Database, partial" in l[3], what="the order line")
        dbs = [l[21:34].strip() for l in lines[5:21]]
        self.assertEqual(dbs, sorted(dbs))
        self.assertNotIn("Key Selection", "\n".join(lines))
        # Exact: said in the line while it holds.
        s.send("F10")
        s.wait_for("Key Selection")
        s.send("Enter")
        s.wait_for("Type of Match")
        s.send("Down", "Enter")
        s.wait_until(lambda l: "by Database, exact" in l[3], what="exact in the order line")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_the_page_after_an_add_from_the_first_page(self):
        s = self.start(wait="22 entries")
        s.send("F2")
        # The new row offers the Database of the row above it (16, ORDERS).
        s.wait_until(lambda l: l[20][21:34].strip() == "ORDERS" and page(l)[-1] is None, what="the offer")
        self.add(s, "TOTAL", db="INVOICE")
        # The next row offers INVOICE; Esc leaves the add.
        s.wait_until(lambda l: l[20][21:34].strip() == "INVOICE", what="INVOICE offered")
        s.send("Escape")
        lines = s.wait_until(lambda l: page(l) == list(range(8, 24)), what="entries 8 to 23")
        self.assertEqual(lines[20][37:47].strip(), "TOTAL")
        self.assertIn("23 entries", lines[22])
        s.send("Up")
        time.sleep(0.5)
        self.assertNotIn("out of Sequence", s.text())
        self.assertEqual(page(s.screen()), list(range(8, 24)))
        # A delete is counted at once.
        s.send("F4")
        s.wait_for("Delete : Are you sure ?")
        s.type("y")
        s.wait_for("22 entries")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_an_entry_deleted_by_another_copy_is_said_once_and_shown_once(self):
        a = self.start(wait="22 entries")
        b = self.start(wait="22 entries")
        b.send("Down", "Down")
        time.sleep(0.3)
        b.send("F4")
        b.wait_for("Delete : Are you sure ?")
        b.type("y")
        b.wait_until(lambda l: 3 not in page(l), what="entry 3 gone in B")
        a.send("Down")
        time.sleep(0.3)
        a.send("Down")
        a.wait_for("Record out of Sequence !")
        a.send("Enter")
        lines = a.wait_gone("Record out of Sequence !")
        shown = [e for e in page(lines) if e is not None]
        self.assertEqual(shown, [1, 2] + list(range(4, 18)))
        self.assertEqual(len(shown), len(set(shown)))
        # On and back: nothing more to say.
        a.send("Down", "Up", "Up")
        time.sleep(0.5)
        self.assertNotIn("out of Sequence", a.text())
        for s in (a, b):
            s.send("Escape")
            self.assertEqual(s.wait_exit(), 0)


class SmallScreens(ScreenCase):
    def test_a_small_terminal_says_what_it_needs_and_grows_back(self):
        self.examples()
        s = self.start(width=60, height=20, wait=None)
        lines = s.wait_until(lambda l: any("80x25" in x for x in l), what="the size hint")
        self.assertIn("Needs a terminal of 80x25 or more (this one is 60x20)", lines[19])
        s.resize(80, 25)
        lines = s.wait_until(lambda l: len(l) >= 25 and l[4] == TOP and "22 entries" in l[22], what="the screen at 80x25")
        self.assertNotIn("Needs a terminal", "\n".join(lines))
        self.assertIn("F1 Help", lines[23])
        s.resize(80, 24)
        s.wait_until(lambda l: "(this one is 80x24)" in l[-1], what="the hint one line short")
        s.resize(100, 30)
        s.wait_until(lambda l: not any("Needs a terminal" in x for x in l) and l[4].startswith(TOP),
                     what="a larger terminal")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


class DisplayStructure(ScreenCase):
    def test_the_title_stays_in_view_on_every_page(self):
        fields = [("F%d" % i, "C", 1, 0) for i in range(1, 31)]
        write_table(os.path.join(self.dir, "WIDE.DBF"), fields, [("",) * len(fields)] * 2)
        s = self.start("WIDE.DBF", wait="30 entries")
        # The selected database is that of the current row.
        s.send("F6")
        s.wait_for("Display structure")
        s.type("d")
        lines = s.wait_for("Please press Enter.", timeout=10)
        text = "\n".join(lines)
        self.assertIn("Database Name:  WIDE", text)
        self.assertIn("No. fields:  30", text)
        self.assertIn("Field Name", text)
        self.assertIn("  1   F1", text)
        # Each page: the title, fields, the prompt, nothing scrolled off.
        seen = [l for l in lines if l.strip().startswith(tuple(str(i) for i in range(1, 31)))]
        last = max(int(l.split()[0]) for l in seen)
        self.assertLess(last, 30)
        s.send("Enter")
        lines = s.wait_until(lambda l: any(("%3d   F%d" % (last + 1, last + 1)) in x for x in l),
                             what="the next page")
        self.assertIn("Database Name:  WIDE", "\n".join(lines))
        while not any(("%3d   F30" % 30) in x for x in s.screen()):
            s.send("Enter")
            lines = s.wait_for("Database Name:  WIDE")
        lines = s.wait_for("F30")
        self.assertIn("Database Name:  WIDE", "\n".join(lines))
        self.assertIn("Please press Enter.", "\n".join(lines))
        s.send("Enter")
        s.wait_for("30 entries")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
