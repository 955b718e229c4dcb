"""kor_lst's printed output meeting device failures for real in tmux: a
full device (KOR_LPT1=/dev/full) shows the device-error box over the
screen, which comes back after Enter; a print command behind a "|" override
receives the alignment page; an output file that cannot be opened gives a
box that says why and the prompt comes back, a typed path is written as
typed, a port that cannot be opened ends the program with "Unable to open
device." and exit code 1, the terminal restored; the start-up check leaves a file "File" and a link under that name
alone."""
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

    def test_port_that_cannot_be_opened_ends_the_program(self):
        with self.session(KOR_LPT1=os.path.join(self.cwd, "nodir", "lp")) as s:
            self.choose_lpt1(s)
            s.wait_gone("Device Selection")
            s.send("F4")
            self.assertEqual(s.wait_exit(timeout=10), 1)
            text = s.text()
            self.assertIn("Unable to open device.", text)
            self.assertNotIn("KOR_LST - database structure", text)   # full-screen mode left

    def type_output_file(self, s, name):
        s.send("F6")
        s.wait_for("Device Selection")
        s.send("Enter")                  # File
        s.wait_for("Output file")
        for _ in range(12):
            s.send("Delete")
        s.type(name)
        s.send("Enter")

    def test_output_file_that_cannot_be_opened_gives_a_box_and_the_prompt_again(self):
        os.makedirs(os.path.join(self.cwd, "ADIR"))
        with self.session() as s:
            s.wait_for("KOR_LST - database structure")
            for name, reason in (("..", ".. is a directory"), ("ADIR", "ADIR is a directory"),
                                 ("nodir/x", "The directory of nodir/x does not exist")):
                self.type_output_file(s, name)
                s.wait_for(reason)
                s.send("Enter")
                s.wait_gone(reason)
                s.wait_for("Output file")          # the prompt comes back
                s.send("Escape")
                s.wait_gone("Output file")
                self.assertFalse(s.ended(), name)
            # A path with a blank, in a directory, taken as typed.
            self.type_output_file(s, "ADIR/my report")
            s.wait_gone("Output file")
            s.send("F4")
            target = os.path.join(self.cwd, "ADIR", "my report")
            s.wait_until(lambda l: os.path.exists(target) and os.path.getsize(target) > 0, timeout=10,
                         what="the alignment page in ADIR/my report")
            self.assertFalse(s.ended())
        with open(target, "rb") as f:
            self.assertIn(b" TOF ", f.read())

    def test_start_up_leaves_the_file_File_and_a_link_under_its_name_alone(self):
        with open(os.path.join(self.cwd, "victim"), "w") as f:
            f.write("precious")
        os.symlink("victim", os.path.join(self.cwd, "File"))
        with self.session() as s:
            s.wait_for("File is a symbolic link")
            s.send("Enter")
            s.wait_for("KOR_LST - database structure")
            s.send("F4")                           # Align onto it: refused again
            s.wait_for("File is a symbolic link")
            s.send("Enter")
            s.wait_gone("File is a symbolic link")
            self.assertFalse(s.ended())
            s.send("Escape")
        with open(os.path.join(self.cwd, "victim")) as f:
            self.assertEqual(f.read(), "precious")
        os.remove(os.path.join(self.cwd, "File"))
        with open(os.path.join(self.cwd, "File"), "w") as f:
            f.write("another user's report")
        with self.session() as s:
            s.wait_for("KOR_LST - database structure")
            s.send("Escape")
        with open(os.path.join(self.cwd, "File")) as f:
            self.assertEqual(f.read(), "another user's report")

if __name__ == "__main__":
    unittest.main()
