"""kor_lst in tmux: a range ordered by its key and then another report key
(the ranges dialogue, Order the Report: Yes, then Key): the selection screen
says that the range no longer orders the report, and the report holds every
entry of the range, in the new key's order. The viewer shows a report made
for a plain printer, whose bold and underline are overstruck with
backspaces, with the struck characters in the bold colour."""
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import tmuxh  # noqa: E402
from screencells import at, cells  # noqa: E402

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")
ENV = {"ASAN_OPTIONS": "detect_leaks=0"}


def detail(report):
    """(database, field) of the report's detail lines, in order."""
    out = []
    for line in re.sub("\x1b.", "", report).split("\r\n"):
        if len(line) >= 36 and line[:8].strip() == "" and line[8:21].strip() and line[25:35].strip():
            db, field = line[8:21].strip(), line[25:35].strip()
            if db != "Database":
                out.append((db, field))
    return out


class ReportOrder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_order_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        tmuxh.examples_dictionary(self.dir, ENV)
        self.s = tmuxh.Session([KOR_LST], cwd=self.dir, env=ENV)
        self.addCleanup(self.s.close)
        self.s.wait_for("Print the report", timeout=10)

    def print_report(self, before_view=None):
        s = self.s
        s.send("F2")
        s.wait_for("View Report", timeout=20)
        if before_view:
            before_view()
        s.type("y")
        s.wait_for("Scroll Down")

    def test_a_new_key_drops_the_ordered_range_and_nothing_is_left_out(self):
        s = self.s
        s.send("F3")
        s.wait_for("Ranges")
        s.type("D")
        s.wait_for("From:")
        s.type("CUSTOMER")
        s.send("Enter")
        s.type("ORDERS")
        s.send("Enter")
        s.wait_for("Order the Report by this Keyed Field")
        s.type("y")
        s.wait_for("Ranges")
        s.send("Escape")
        s.wait_gone("Ranges")
        s.send("F5")
        s.wait_for("Report Key Selection")
        s.type("F")
        lines = s.wait_for("no longer orders the report")
        self.assertIn("Database range", "\n".join(lines))
        s.send("Enter")
        s.wait_gone("no longer orders")
        self.print_report()
        with open(os.path.join(self.dir, "File"), "rb") as f:
            rows = detail(f.read().decode("latin-1"))
        self.assertEqual(len(rows), 16, rows)
        self.assertEqual({db for db, _ in rows}, {"CUSTOMER", "ORDERS"})
        self.assertEqual([f for _, f in rows], sorted(f for _, f in rows))
        s.send("Escape")
        s.wait_for("Print the report")

    def test_overstruck_characters_are_shown_bold(self):
        def plain_printer_report():
            with open(os.path.join(self.dir, "File"), "wb") as f:
                f.write(b"plain B\bBold _\bu\r\nsecond\r\n")

        self.print_report(plain_printer_report)
        s = self.s
        lines = s.wait_for("plain Bold u")
        self.assertTrue(lines[0].startswith("plain Bold u"), lines[0])
        self.assertNotIn("\u25d8", "\n".join(lines))
        g = cells(s)
        plain, struck = at(g, 1, 1), at(g, 1, 7)
        self.assertEqual(struck.ch, "B")
        self.assertNotEqual((plain.fg, plain.bg, plain.bold), (struck.fg, struck.bg, struck.bold))
        self.assertEqual((at(g, 1, 8).fg, at(g, 1, 8).bold), (plain.fg, plain.bold), "o is not struck")
        self.assertEqual((at(g, 1, 12).ch, at(g, 1, 12).fg, at(g, 1, 12).bold), ("u", struck.fg, struck.bold))
        s.send("Escape")
        s.wait_for("Print the report")


if __name__ == "__main__":
    unittest.main()
