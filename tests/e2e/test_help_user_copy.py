"""Help editing on a copy whose help files the user cannot write (as an
installed copy's share/koral): the first Choices (F2), whose every item
but Exit writes the help files, copies them
into $XDG_DATA_HOME/koral, the edit goes there and the shipped files stay
as they were; the next run finds the user's copy first. Where no copy can
be made either, the message says why. The user is "nobody" when the tests
run as root, whom permissions do not stop."""
import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import tmuxh  # noqa: E402

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
SOURCE = os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
KORAL = os.path.abspath(os.path.join(BUILD, "src", "dict", "koral"))
EXAMPLES = os.path.abspath(os.path.join(SOURCE, "examples"))
TITLE = "KORAL - the entry screen"


class UserCopy(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_help_user_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.chmod(self.dir, 0o777)
        self.work = os.path.join(self.dir, "work")
        self.shipped = os.path.join(self.dir, "share")
        self.home = os.path.join(self.dir, "home")
        for d in (self.work, self.shipped, self.home):
            os.mkdir(d)
            os.chmod(d, 0o777)
        for ext in (".hlp", ".ndx"):
            shutil.copy2(os.path.join(os.path.dirname(KORAL), "kor_al" + ext), self.shipped)
            os.chmod(os.path.join(self.shipped, "kor_al" + ext), 0o444)
        editor = os.path.join(self.shipped, "addline")
        with open(editor, "w") as f:
            f.write("#!/bin/sh\nprintf 'ADDED BY THE EDITOR\\n' >> \"$1\"\n")
        os.chmod(editor, 0o755)
        os.chmod(self.shipped, 0o555)
        shutil.copy(os.path.join(EXAMPLES, "CUSTOMER.DBF"), self.work)
        os.chmod(os.path.join(self.work, "CUSTOMER.DBF"), 0o666)
        self.before = self.shipped_bytes()
        self.s = None

    def tearDown(self):
        if self.s:
            self.s.close()

    def shipped_bytes(self):
        with open(os.path.join(self.shipped, "kor_al.hlp"), "rb") as f:
            return f.read()

    def start(self, **env):
        run_env = {"ASAN_OPTIONS": "detect_leaks=0", "ED": "", "EDITOR": "addline", "HOME": self.home,
                   "PATH": self.shipped + ":/usr/bin:/bin"}
        run_env.update(env)
        argv = [KORAL, "CUSTOMER.DBF"]
        if os.geteuid() == 0:
            argv = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + argv
        if self.s:
            self.s.close()
        self.s = tmuxh.Session(argv, cwd=self.work, env=run_env)
        self.s.wait_for("entries", timeout=10)

    def choices(self):
        self.s.send("F1")
        self.s.wait_for(TITLE, timeout=10)
        self.s.send("F2")

    def edit(self):
        self.s.wait_for("Edit text")
        self.s.type("E")

    def test_the_first_edit_makes_a_copy_of_ones_own(self):
        data = os.path.join(self.home, "data")
        self.start(XDG_DATA_HOME=data)
        self.choices()
        mine = os.path.join(data, "koral", "kor_al.hlp")
        self.s.wait_for("kept in a copy of your own", timeout=10)
        self.assertIn(mine, self.s.text().replace("\n", ""))
        self.s.send("Enter")
        self.edit()
        self.s.wait_for(TITLE, timeout=10)
        self.s.send("End")
        self.s.wait_for("ADDED BY THE EDITOR", timeout=10)
        self.assertNotIn("busy", self.s.text())
        self.s.send("Escape")
        self.s.wait_gone(TITLE, timeout=10)
        self.assertEqual(self.shipped_bytes(), self.before)
        with open(mine, "rb") as f:
            self.assertIn(b"ADDED BY THE EDITOR", f.read())
        self.assertTrue(os.path.exists(os.path.join(data, "koral", "kor_al.ndx")))
        # The next run finds the copy before the shipped files, and a second
        # edit goes into the copy without a word.
        self.start(XDG_DATA_HOME=data)
        self.s.send("F1")
        self.s.wait_for(TITLE, timeout=10)
        self.s.send("End")
        self.s.wait_for("ADDED BY THE EDITOR", timeout=10)
        self.s.send("F2")
        self.edit()
        def added():
            with open(mine, "rb") as f:
                return f.read().count(b"ADDED BY THE EDITOR")
        self.s.wait_until(lambda l: added() == 2, timeout=10, what="the second edit in the copy")
        self.assertNotIn("copy of your own", self.s.text())
        self.assertEqual(self.shipped_bytes(), self.before)

    def test_home_default_and_a_copy_that_cannot_be_made_says_why(self):
        # Without XDG_DATA_HOME the copy goes to ~/.local/share/koral; a
        # home that cannot be written gives the reasons, and no "busy".
        os.chmod(self.home, 0o555)
        self.start()
        self.choices()
        screen = "\n".join(self.s.wait_for("no copy could be made", timeout=10))
        self.assertIn("(Permission denied),", screen)
        self.assertIn(": Permission denied.", screen)
        self.assertIn(os.path.join(self.home, ".local", "share"), screen)
        self.assertNotIn("busy", screen)
        self.s.send("Enter")
        self.s.wait_gone("no copy could be made", timeout=10)
        self.assertEqual(self.shipped_bytes(), self.before)
        os.chmod(self.home, 0o777)
        self.start()
        self.choices()
        self.s.wait_for("kept in a copy of your own", timeout=10)
        self.s.send("Enter")
        self.s.wait_for("Edit text")
        self.assertTrue(os.path.exists(os.path.join(self.home, ".local", "share", "koral", "kor_al.hlp")))


if __name__ == "__main__":
    unittest.main()
