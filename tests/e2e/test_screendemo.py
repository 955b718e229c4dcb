"""The screen layer on a real terminal: the demonstration program under tmux."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmuxh  # noqa: E402
from require import require_tool  # noqa: E402

DEMO = tmuxh.build_path("tools", "screendemo", "screendemo")


class ScreenDemo(unittest.TestCase):
    def setUp(self):
        require_tool(os.path.exists(DEMO), "screendemo (built with the tests)")
        self.t = tmuxh.Session([DEMO])
        self.addCleanup(self.t.close)
        self.t.wait_for("Screen layer demonstration")
        self.t.wait_for("The mouse is on.")

    def last_input(self, text):
        return self.t.wait_for(text)

    def test_box_styles_arrive_as_unicode(self):
        lines = self.t.screen()
        self.assertEqual(len(lines), 25)
        frames = lines[2]
        for top in ("┌────────┐", "╒════════╕", "╓────────╖", "╔════════╗", "██████████", "+--------+"):
            self.assertIn(top, frames)
        self.assertIn("└────────┘", lines[5])
        self.assertIn("╚════════╝", lines[5])
        self.assertIn("╔═══════ Lower window ═══════╗", lines[7])
        self.assertIn("░░░├" + "─" * 19 + "│ Keys", lines[12])
        # The shadow of the lower window: the cell right of its frame in the
        # second row has attribute 07h (light grey on black).
        coloured = self.t.screen(escapes=True)[8]
        self.assertIn("\x1b[37m\x1b[40m", coloured)
        self.assertEqual(lines[24].strip(), "", "the last line is not used")

    def test_function_keys_reach_getkey(self):
        for n in range(1, 11):
            self.t.send("F%d" % n)
            self.last_input("key F%d (0x%03X)" % (n, 0x10F + n))

    def test_modified_keys_reach_getkey(self):
        cases = [
            ("S-F1", "key F11 (0x11A)"),
            ("S-F10", "key F20 (0x123)"),
            ("C-F1", "key ^F1 (0x12E)"),
            ("M-F2", "key AltF2 (0x125)"),
            ("C-Home", "key ^Home (0x162)"),
            ("C-End", "key ^End (0x161)"),
            ("C-PageUp", "key ^PgUp (0x164)"),
            ("C-Left", "key ^Left (0x15E)"),
            ("M-x", "key AltX (0x14F)"),
            ("M-1", "key Alt1 (0x152)"),
            ("C-a", "key ^A (0x165)"),
            ("C-j", "key Enter (0x101)"),
            ("C-h", "key Bs (0x104)"),
            ("BSpace", "key Bs (0x104)"),
            ("Tab", "key Tab (0x102)"),
            ("BTab", "key Tab (0x102)"),
            ("Enter", "key Enter (0x101)"),
            ("Home", "key Home (0x10C)"),
            ("PageDown", "key PgDn (0x10F)"),
            ("IC", "key Ins (0x10A)"),
            ("DC", "key Del (0x10B)"),
        ]
        for key, shown in cases:
            self.t.send("F9")   # a different line in between, so that each wait sees the new one
            self.last_input("key F9 (0x118)")
            self.t.send(key)
            self.last_input(shown)

    def test_characters_reach_getkey(self):
        self.t.type("a")
        self.last_input("character 97")
        self.t.type("é")
        self.last_input("character 130")

    def test_a_click_gives_press_and_release(self):
        self.t.click(10, 5)
        self.last_input("M_Press at row 5 column 10 (0x17F)")
        self.last_input("M_Release at row 5 column 10 (0x181)")
        # A right click is Esc for the programs: the demonstration ends.
        self.t.click(3, 3, button=2)
        self.assertEqual(self.t.wait_exit(), 0)

    def test_arrows_move_the_window_and_repaint_what_it_uncovers(self):
        row = next(i for i, l in enumerate(self.t.screen()) if "Move me with the arrows" in l)
        before = self.t.screen()[row]
        col = before.index("┌")
        self.t.send("Right", "Right", "Down")
        lines = self.t.wait_until(lambda ls: "Move me with the arrows" in ls[row + 1], what="the move")
        self.assertEqual(lines[row + 1].index("┌"), col + 2)
        self.assertIn("░░░║ Partly covered by the      ║░", lines[row])

    def test_ctrl_c_repaints_and_a_size_change_keeps_the_screen(self):
        self.t.send("C-c")
        self.t.send("F3")
        self.last_input("key F3 (0x112)")
        self.t.resize(90, 30)
        self.t.send("F4")
        lines = self.last_input("key F4 (0x113)")
        self.assertTrue(any("╔════════╗" in l for l in lines))
        self.assertFalse(self.t.ended())

    def test_esc_ends_and_the_terminal_is_back(self):
        self.t.send("Escape")
        self.assertEqual(self.t.wait_exit(), 0)
        text = self.t.text()
        self.assertIn("screendemo ended.", text)
        self.assertNotIn("Screen layer demonstration", text)


if __name__ == "__main__":
    unittest.main()
