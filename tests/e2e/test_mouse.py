"""The mouse end to end in tmux, by SGR mouse reports as the terminal sends
them: kor_lst switches reporting on and takes clicks on its items and its
key bar; the help window of both programs is moved and resized by a click
and by a drag; on koral's entry screen a click on a row makes it current and
the wheel pages."""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import tmuxh  # noqa: E402
from screencells import at, cells  # noqa: E402

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")
ENV = {"ASAN_OPTIONS": "detect_leaks=0", "ED": "", "EDITOR": ""}

BOX_TOP_LEFT, BOX_BOTTOM_RIGHT = "\u250c", "\u2518"


def press(s, col, row, button=0):
    s.send_bytes(b"\x1b[<%d;%d;%dM" % (button, col, row))


def motion(s, col, row):
    s.send_bytes(b"\x1b[<32;%d;%dM" % (col, row))


def release(s, col, row, button=0):
    s.send_bytes(b"\x1b[<%d;%d;%dm" % (button, col, row))


def drag(s, *cells):
    """Pressed on the first cell, moved over the others, let go on the last."""
    press(s, *cells[0])
    for c in cells[1:]:
        motion(s, *c)
    release(s, *cells[-1])


def wheel(s, col, row, down):
    s.send_bytes(b"\x1b[<%d;%d;%dM" % (65 if down else 64, col, row))


def frame(lines):
    """(top, left, bottom, right), 1-based, of the help window's frame: the
    first top-left corner and the bottom-right corner below it."""
    for r, line in enumerate(lines):
        c = line.find(BOX_TOP_LEFT)
        if c < 0:
            continue
        right = line.find("\u2510", c)
        for b in range(r + 1, len(lines)):
            if len(lines[b]) > right and lines[b][right] == BOX_BOTTOM_RIGHT:
                return r + 1, c + 1, b + 1, right + 1
    return None


class MouseCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_mouse_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        tmuxh.examples_dictionary(self.dir, ENV)
        self.sessions = []

    def tearDown(self):
        for s in self.sessions:
            s.close()

    def start(self, program, wait):
        s = tmuxh.Session([program], cwd=self.dir, env=ENV)
        self.sessions.append(s)
        s.wait_for(wait, timeout=10)
        return s

    def mouse_flag(self, s):
        return s._tmux("display-message", "-p", "#{mouse_any_flag}").strip()


class KorLstMouse(MouseCase):
    def test_reporting_is_on_and_items_and_the_key_bar_take_clicks(self):
        s = self.start(KOR_LST, "Print the report")
        self.assertEqual(self.mouse_flag(s), "1")
        # A click on "Range selections" (row 7, column 32) runs it.
        s.click(36, 7)
        s.wait_for("Ranges")
        s.send("Escape")
        s.wait_gone("Fieldname")
        # A click on the key bar's "F5 Key" label acts as F5.
        bar = s.screen()[23]
        col = bar.index("F5 Key") + 2
        s.click(col, 24)
        s.wait_for("Report Key Selection")
        s.send("Escape")
        s.wait_gone("Report Key Selection")
        # A right click is Esc: the selection screen is left.
        s.click(40, 12, button=2)
        s.wait_gone("Print the report", timeout=10)


class HelpMouse(MouseCase):
    program, first, help_title = KORAL, "entries", "KORAL - the entry screen"

    def open_help(self, s):
        s.send("F1")
        return s.wait_until(lambda l: self.help_title in "\n".join(l) and frame(l) is not None, 10,
                            "the help window")

    def choose(self, s, letter, bar):
        """A choice of the help window's Choices menu (opened with F2 unless
        it shows still, as it does after a move or a resize)."""
        if "Move window" not in s.text():
            s.send("F2")
            s.wait_for("Move window")
        s.type(letter)
        s.wait_until(lambda l: bar in l[23] and "Move window" not in "".join(l), 10, "the key bar of %r" % bar)

    def test_the_window_is_moved_and_resized_by_click_and_by_drag(self):
        s = self.start(self.program, self.first)
        lines = self.open_help(s)
        top, left, bottom, right = frame(lines)
        self.assertEqual((top, left), (3, 6))

        # Resize: a click puts the bottom-right corner there.
        self.choose(s, "R", "Right Resize")
        s.click(45, 14)
        s.wait_until(lambda l: frame(l) == (3, 6, 14, 45), what="resized by a click")
        # Move: a click puts the top-left corner there.
        self.choose(s, "M", "Right Move")
        s.click(20, 8)
        s.wait_until(lambda l: frame(l) == (8, 20, 19, 59), what="moved by a click")
        # Move by a drag: pressed, moved, let go elsewhere.
        self.choose(s, "M", "Right Move")
        drag(s, (20, 8), (15, 6), (10, 4))
        s.wait_until(lambda l: frame(l) == (4, 10, 15, 49), what="moved by a drag")
        # Resize by a drag.
        self.choose(s, "R", "Right Resize")
        drag(s, (49, 15), (55, 16), (60, 18))
        s.wait_until(lambda l: frame(l) == (4, 10, 18, 60), what="resized by a drag")
        # The menu gone, the window shows its text at its new place.
        s.send("Escape")
        lines = s.wait_gone("Move window")
        self.assertEqual(frame(lines), (4, 10, 18, 60))
        self.assertIn(self.help_title, lines[4])
        s.send("Escape")
        s.wait_gone(self.help_title, timeout=10)


class KorLstHelpMouse(HelpMouse):
    program, first, help_title = KOR_LST, "Print the report", "KOR_LST - structure report"


class EntryRows(MouseCase):
    def test_a_click_on_a_row_makes_it_current_and_the_wheel_pages(self):
        s = self.start(KORAL, "22 entries")
        g = cells(s)
        current = (at(g, 6, 22).fg, at(g, 6, 22).bg)
        ordinary = (at(g, 7, 22).fg, at(g, 7, 22).bg)
        self.assertNotEqual(current, ordinary)

        def current_row(lines=None):
            g = cells(s)
            rows = [r for r in range(6, 22) if (at(g, r, 22).fg, at(g, r, 22).bg) == current]
            return rows

        s.click(40, 12)
        s.wait_until(lambda l: current_row() == [12], what="row 12 current")
        self.assertEqual(s.screen()[11][12:18].strip(), "7")
        # Nothing under the pointer outside the page: the row stays.
        s.click(75, 12)
        time.sleep(0.3)
        self.assertEqual(current_row(), [12])
        # The wheel down: the next page, the current row keeps its place.
        wheel(s, 40, 12, down=True)
        s.wait_until(lambda l: l[5][12:18].strip() == "7", what="the page from entry 7")
        self.assertEqual(s.screen()[20][12:18].strip(), "22")
        s.wait_until(lambda l: current_row() == [21], what="the last entry current at the end")
        # Up: the first page again, the first row current.
        wheel(s, 40, 12, down=False)
        s.wait_until(lambda l: l[5][12:18].strip() == "1" and current_row() == [6], what="the first page")
        # A right click on a row is Esc, as ever: koral ends.
        s.click(40, 9, button=2)
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
