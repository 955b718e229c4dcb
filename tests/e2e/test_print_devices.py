"""kor_lst's printed output meeting device failures for real in tmux: a
full device (KOR_LPT1=/dev/full) shows the device-error box over the
screen, which comes back after Enter; a print command behind a "|" override
receives the alignment page; an output file that cannot be opened ends the
program with "Unable to open device." and exit code 1, the terminal
restored."""
import os
import shutil
import subprocess
import tempfile
import unittest

import tmuxh

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")
KORAL = os.path.join(BUILD, "src", "dict", "koral")
DICTADD = os.path.join(BUILD, "tests", "records", "dictadd")


class PrintDevices(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        top = os.path.realpath(self.dir.name)
        self.cwd = os.path.join(top, "work")
        self.bin = os.path.join(top, "bin")
        os.makedirs(self.cwd)
        os.makedirs(self.bin)
        # No printer capability file beside the copies: the built-in printer.
        shutil.copy2(KOR_LST, self.bin)
        shutil.copy2(KORAL, self.bin)
        subprocess.run([DICTADD, self.cwd, "1:DB1:F1:C:10:0", "2:DB1:F2:N:5:2"], check=True, timeout=60)

    def tearDown(self):
        self.dir.cleanup()

    def session(self, **env):
        e = {"HOME": self.cwd, "PATH": "/usr/bin:/bin"}
        e.update(env)
        return tmuxh.Session([os.path.join(self.bin, "kor_lst")], cwd=self.cwd, env=e)

    def choose_lpt1(self, s):
        s.wait_for("KOR_LST - database structure")
        s.send("F6")
        s.wait_for("Device Selection")
        s.type("L")

    def test_full_device_shows_the_box_and_the_screen_comes_back(self):
        with self.session(KOR_LPT1="/dev/full") as s:
            self.choose_lpt1(s)
            s.wait_gone("Device Selection")
            s.send("F4")
            s.wait_for("General Failure (Block device).")
            screen = s.screen()
            self.assertEqual(screen[9][20:60], "\u250c" + "\u2500" * 38 + "\u2510")
            self.assertEqual(screen[10][20:60].strip("\u2502 "), "General Failure (Block device).")
            self.assertEqual(screen[12][33:47], "Press ENTER...")
            s.type("x")        # other keys are thrown away
            s.send("Escape")
            s.wait_for("Press ENTER...")
            s.send("Enter")
            s.wait_gone("Press ENTER...")
            s.wait_for("seLect printer")
            self.assertFalse(s.ended())

    def test_print_command_receives_the_alignment_page(self):
        out = os.path.join(self.cwd, "queue.out")
        with self.session(KOR_LPT1="|cat > %s" % out) as s:
            self.choose_lpt1(s)
            s.wait_for("Check paper alignment")
            s.send("F4")
            s.wait_until(lambda l: os.path.exists(out) and os.path.getsize(out) > 0, timeout=10,
                         what="the alignment page in the queue")
            s.send("Escape")
        with open(out, "rb") as f:
            page = f.read()
        self.assertTrue(page.startswith(b"+" + b"-" * 36 + b" TOF "), page[:90])
        self.assertIn(b"\r\n12345678901234567890", page)

    def test_output_file_that_cannot_be_opened_ends_the_program(self):
        os.makedirs(os.path.join(self.cwd, "ADIR"))
        with self.session() as s:
            s.wait_for("KOR_LST - database structure")
            s.send("F6")
            s.wait_for("Device Selection")
            s.send("Enter")                  # File
            s.wait_for("Output file")
            for _ in range(12):
                s.send("Delete")
            s.type("ADIR")
            s.send("Enter")
            s.wait_gone("Output file")
            s.send("F4")
            self.assertEqual(s.wait_exit(timeout=10), 1)
            text = s.text()
            self.assertIn("Unable to open device.", text)
            self.assertNotIn("KOR_LST - database structure", text)   # full-screen mode left


if __name__ == "__main__":
    unittest.main()
