"""The updates koral sends leave the terminal showing what a full redraw
shows: after highlight moves, scrolls, an edit and a question box, the pane
in tmux is compared cell by cell with the same pane after Ctrl-C (repaint),
for terminal types that erase, repeat and set tab stops (xterm-256color,
linux) and ones that do none of it (screen, tmux-256color); and the
repaints of all of them show the same screen."""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxh  # noqa: E402
from require import require_tool  # noqa: E402
from screencells import at, cells  # noqa: E402

KORAL = tmuxh.build_path("src", "dict", "koral")
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))


def visible(cell):
    """What a cell shows: a blank only its background; a bright foreground
    the same whether sent as a bright colour or as bold."""
    fg, bold = cell.fg, cell.bold
    if fg is not None and fg < 8 and bold:
        fg, bold = fg + 8, False
    if cell.ch == " ":
        return (" ", cell.bg, cell.reverse, cell.underline)
    return (cell.ch, fg, cell.bg, bold, cell.reverse, cell.underline)


def grid(session):
    g = cells(session)
    out = []
    for row in range(1, 26):
        for col in range(1, 81):
            if row == 1 and col >= 70:
                continue   # the clock
            out.append(((row, col), visible(at(g, row, col))))
    return out


def settled(session, timeout=5.0):
    """The pane once it has stopped changing."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        now = session.screen(escapes=True)
        if now == last or time.monotonic() > deadline:
            return grid(session)
        last = now
        time.sleep(0.25)


class ScreenUpdates(unittest.TestCase):
    def run_keys(self, term):
        """koral on the examples under term, driven through moves, scrolls, a
        change and a question; the pane then and after a repaint."""
        work = tempfile.mkdtemp(prefix="koral_updates_")
        self.addCleanup(shutil.rmtree, work, True)
        for name in os.listdir(os.path.join(SOURCE, "examples")):
            shutil.copy(os.path.join(SOURCE, "examples", name), work)
        s = tmuxh.Session([os.path.abspath(KORAL), "*.DBF"], cwd=work, term=term)
        self.addCleanup(s.close)
        s.wait_for("Other")
        s.wait_for("22 entries")
        # Down and up inside the page, down past its end (scrolls), End, Home.
        for key in ["Down"] * 3 + ["Up"] + ["Down"] * 16 + ["Up"] * 3 + ["End", "Home", "Down", "Down"]:
            s.send(key)
        # Change the field name of the current entry.
        s.send("F3")
        time.sleep(0.3)
        s.send("Enter")
        for _ in range(10):
            s.send("DC")
        s.type("RENAMED")
        s.send("F3")
        s.wait_for("Update : Save Changes ?")
        s.type("y")
        s.wait_for("RENAMED")
        # A question box over the page, answered No; then one more move.
        s.send("Down", "F4")
        s.wait_for("Delete : Are you sure ?")
        s.type("n")
        s.wait_gone("Delete : Are you sure ?")
        s.send("Up")
        shown = settled(s)
        s.send("C-c")
        time.sleep(0.3)
        repainted = settled(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        return shown, repainted

    def test_updates_show_what_a_repaint_shows_on_every_terminal_type(self):
        require_tool(os.path.exists(KORAL), "koral (built)")
        screens = {}
        for term in ("tmux-256color", "xterm-256color", "linux", "screen"):
            with self.subTest(term=term):
                shown, repainted = self.run_keys(term)
                wrong = [(pos, a, b) for (pos, a), (_, b) in zip(shown, repainted) if a != b]
                self.assertEqual(wrong[:5], [], "%s: %d cells differ from the repaint" % (term, len(wrong)))
                screens[term] = repainted
        reference = screens.get("tmux-256color")
        for term, screen in screens.items():
            wrong = [(pos, a, b) for (pos, a), (_, b) in zip(reference, screen) if a != b]
            self.assertEqual(wrong[:5], [], "%s repaints other than tmux-256color" % term)


if __name__ == "__main__":
    unittest.main()
