"""Field input, forms, message boxes and pick lists on a real terminal: the
form demonstration program under tmux (typing, clicking and the bell)."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxh  # noqa: E402
from require import require_tool  # noqa: E402

DEMO = tmuxh.build_path("tools", "formdemo", "formdemo")

# Screen cells (1-based) of the demo's fields: the root window starts at
# the top left, so a field at window row r, column c is screen cell (c, r).
NAME = (20, 5)
AMOUNT = (20, 7)
DATE = (20, 9)


class FormDemo(unittest.TestCase):
    def setUp(self):
        require_tool(os.path.exists(DEMO), "formdemo (built with the tests)")
        require_tool(shutil.which(tmuxh.TMUX), "tmux")
        self.dir = tempfile.mkdtemp(prefix="formdemo-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.result = os.path.join(self.dir, "result")
        self.bells = os.path.join(self.dir, "bells")
        self.t = tmuxh.Session([DEMO, self.result], cwd=self.dir)
        self.addCleanup(self.t.close)
        # Every bell the program rings runs the hook once.
        self.t._tmux("set", "-g", "monitor-bell", "on")
        self.t._tmux("set", "-g", "bell-action", "any")
        self.t._tmux("set-hook", "-g", "alert-bell", "run-shell 'echo bell >> %s'" % self.bells)
        self.t.wait_for("Form demonstration")
        self.t.wait_for("F10 Done")

    def bell_count(self):
        try:
            with open(self.bells) as f:
                return f.read().count("bell")
        except FileNotFoundError:
            return 0

    def wait_bells(self, n):
        deadline = time.monotonic() + 3
        while self.bell_count() < n and time.monotonic() < deadline:
            time.sleep(0.03)
        return self.bell_count()

    def row(self, n):
        """Screen row n (1-based) as text."""
        return self.t.screen()[n - 1]

    def field(self, cell, width):
        col, row = cell
        return self.row(row)[col - 1:col - 1 + width]

    def wait_field(self, cell, width, text):
        col, row = cell
        self.t.wait_until(lambda lines: lines[row - 1][col - 1:col - 1 + width] == text, 3,
                          "field at %s to show %r" % (cell, text))

    def finish(self):
        status = self.t.wait_exit()
        self.assertEqual(status, 0)
        with open(self.result) as f:
            return f.read().strip()

    def test_typing_the_form_answering_and_picking(self):
        t = self.t
        t.type("hello world")
        # Ten cells hold a value of twenty: the field has scrolled.
        self.wait_field(NAME, 10, "llo world ")
        t.send("Enter")
        self.wait_field(NAME, 10, "Hello worl")
        t.type("1234.5")
        t.send("Enter")
        self.wait_field(AMOUNT, 9, " 1,234.50")
        t.type("021992")
        t.send("Enter")
        self.wait_field(DATE, 8, "02/19/92")
        lines = t.wait_for("Save the record of Hello world ?")
        self.assertTrue(any("Yes  No" in l for l in lines))
        self.assertIn("Enter Accept Esc Exit", lines[23])
        t.send("Enter")
        lines = t.wait_for("Pick a colour")
        self.assertTrue(any("Magenta" in l for l in lines))
        t.send("Down", "Down", "Enter")
        t.wait_for("Type of Match")
        t.send("Down", "Enter")
        self.assertEqual(self.finish(),
                         "RESULT name=[Hello world] amount=[1234.5] date=[021992] save=1 pick=3 match=1")
        self.assertEqual(self.bell_count(), 0)

    def test_rejected_keys_ring_the_bell(self):
        t = self.t
        t.type("Ann")
        t.send("Enter")
        t.type("12")
        self.wait_field(AMOUNT, 9, "12,   .  ")   # digits where typed
        self.assertEqual(self.bell_count(), 0, "accepted keys do not ring")
        t.type("x")
        self.assertEqual(self.wait_bells(1), 1)
        t.type("-")
        self.assertEqual(self.wait_bells(2), 2, "no sign toggling under zz,zz9.99")
        t.type("3")
        self.wait_field(AMOUNT, 9, "12,3  .  ")
        t.send("Escape")
        self.assertEqual(self.finish(),
                         "RESULT name=[Ann] amount=[] date=[] save=-1 pick=0 match=0")

    def test_clicks_move_between_fields_and_choose(self):
        t = self.t
        t.type("abcdef")
        self.wait_field(NAME, 6, "Abcdef")
        # A click on the third cell of the field puts the cursor there.
        t.click(NAME[0] + 2, NAME[1])
        t.type("Z")
        self.wait_field(NAME, 6, "AbZdef")
        # A click on another field moves the form there.
        t.click(DATE[0] + 3, DATE[1])
        t.type("123199")
        self.wait_field(DATE, 8, "12/31/99")
        t.send("F10")
        lines = t.wait_for("Save the record of AbZdef ?")
        row = next(i for i, l in enumerate(lines) if "Yes  No" in l)
        col = lines[row].index("Yes  No") + 5
        t.click(col + 1, row + 1)   # on "No"
        lines = t.wait_for("Pick a colour")
        row = next(i for i, l in enumerate(lines) if "Cyan" in l)
        t.click(lines[row].index("Cyan") + 2, row + 1)
        t.wait_for("Type of Match")
        t.send("Escape")   # no type of match: the match mode stays
        self.assertEqual(self.finish(),
                         "RESULT name=[AbZdef] amount=[] date=[123199] save=0 pick=6 match=0")

    def test_invalid_date_message_and_help(self):
        t = self.t
        t.send("F1")
        t.wait_for("Help number 11")
        t.send("Enter")
        t.wait_gone("Help number 11")
        t.send("Down", "Down")
        t.type("023092")
        t.send("Enter")
        t.wait_for("Invalid Days")
        t.send("Enter")
        t.wait_gone("Invalid Days")
        # Still in the date field: the value is typed again.
        t.send("Home")
        t.type("022892")
        t.send("Enter")
        t.wait_for("Save the record of")
        t.send("Escape")   # answers No
        t.wait_for("Pick a colour")
        t.send("Escape")
        self.assertEqual(self.finish(),
                         "RESULT name=[] amount=[0] date=[022892] save=0 pick=0 match=0")


if __name__ == "__main__":
    unittest.main()
