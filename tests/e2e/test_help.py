"""Context help end to end in tmux (80x25): F1 on koral's entry screen (its
action bar, which asks for message 7) shows the message in its window from
the shipped help files; the window is moved
and the setup saved, and the next F1 shows it at the new place; "Edit text"
with EDITOR set to a small script that appends a line stores the new text
and shows it; an editor that fails leaves the text as it was. Each test
works on a copy of the shipped help files, found first along PATH."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import tmuxh  # noqa: E402

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
SOURCE = os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
KORAL = os.path.abspath(os.path.join(BUILD, "src", "dict", "koral"))
KOR_LST = os.path.abspath(os.path.join(BUILD, "src", "report", "kor_lst"))
EXAMPLES = os.path.abspath(os.path.join(SOURCE, "examples"))
DICTADD = os.path.abspath(os.path.join(BUILD, "tests", "records", "dictadd"))
ASAN = {"ASAN_OPTIONS": "detect_leaks=0"}

BOX_TOP_LEFT = "\u250c"


def frame_at(lines):
    """(row, column), both 0-based, of the first top-left box corner."""
    for r, line in enumerate(lines):
        c = line.find(BOX_TOP_LEFT)
        if c >= 0:
            return r, c
    return None


class HelpCase(unittest.TestCase):
    program = KORAL
    module = "kor_al"
    first_screen = "entries"
    help_title = "KORAL - the entry screen"   # F1 in the action bar: message 7
    help_key = "F1"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_help_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.helpdir = os.path.join(self.dir, "helpfiles")
        os.mkdir(self.helpdir)
        shipped = os.path.dirname(self.program)
        for ext in (".hlp", ".ndx"):
            shutil.copy2(os.path.join(shipped, self.module + ext), self.helpdir)
        self.s = None

    def tearDown(self):
        if self.s:
            self.s.close()

    def help_bytes(self):
        with open(os.path.join(self.helpdir, self.module + ".hlp"), "rb") as f:
            return f.read()

    def editor(self, name, body):
        path = os.path.join(self.helpdir, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, stat.S_IRWXU)
        return name

    def start(self, **env):
        run_env = dict(ASAN, ED="", EDITOR="")   # none from the caller's environment
        run_env["PATH"] = self.helpdir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        run_env.update(env)
        self.prepare()
        self.s = tmuxh.Session([self.program], cwd=self.dir, env=run_env)
        self.s.wait_for(self.first_screen, timeout=10)
        return self.s

    def prepare(self):
        for name in ("CUSTOMER.DBF",):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir)

    def open_help(self):
        self.s.send(self.help_key)
        return self.s.wait_for(self.help_title, timeout=10)

    def close_help(self):
        self.s.send("Escape")
        self.s.wait_gone(self.help_title, timeout=10)

    def test_f1_shows_the_message_and_a_moved_window_is_saved(self):
        self.start()
        lines = self.open_help()
        self.assertIn("Choices", lines[23])   # the help window's key bar, on the last managed row
        at = frame_at(lines)
        self.assertEqual(at, (2, 5))          # the shipped place: row 3, column 6
        # Choices, Move window, two right, one down, accept, Save setup.
        self.s.send("F2")
        self.s.wait_for("Move window")
        self.s.type("M")
        # The key bar of moving, not the menu's left behind.
        self.s.wait_until(lambda l: "Right Move" in l[23] and "Save setup" not in "".join(l), 10,
                          "the key bar of moving")
        self.s.send("Right", "Right", "Down", "Enter")
        self.s.wait_for("Save setup")
        self.s.type("S")
        self.s.wait_gone("Save setup")
        self.close_help()
        lines = self.open_help()
        self.assertEqual(frame_at(lines), (3, 7))
        self.close_help()

    def program_pid(self):
        shell = self.s._tmux("display-message", "-p", "#{pane_pid}").strip()
        out = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
        self.assertEqual(len(out), 1, out)
        return int(out[0])

    def test_the_line_index_goes_when_a_signal_ends_the_program(self):
        import signal
        import time
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
            with self.subTest(sig=sig):
                tmp = tempfile.mkdtemp(prefix="koral_tmp_", dir=self.dir)
                self.start(TMP=tmp)
                self.open_help()
                self.assertEqual(len([n for n in os.listdir(tmp) if n.endswith(".tdx")]), 1, os.listdir(tmp))
                os.kill(self.program_pid(), sig)
                deadline = time.time() + 10
                while not self.s.ended() and time.time() < deadline:
                    time.sleep(0.05)
                self.assertTrue(self.s.ended())
                self.assertEqual(os.listdir(tmp), [])
                self.s.close()
                self.s = None
                self.prepare = lambda: None   # the files are there from the first start

    def test_edit_text_runs_the_editor_and_shows_the_new_text(self):
        name = self.editor("addline", "printf 'ADDED BY THE EDITOR\\n' >> \"$1\"")
        self.start(EDITOR=name)
        self.open_help()
        self.s.send("F2")
        self.s.wait_for("Edit text")
        self.s.type("E")
        self.s.wait_for(self.help_title, timeout=10)
        self.s.send("End")
        self.s.wait_for("ADDED BY THE EDITOR", timeout=10)
        self.close_help()
        # Kept in the help files: shown again by the next request.
        self.open_help()
        self.s.send("End")
        self.s.wait_for("ADDED BY THE EDITOR", timeout=10)
        self.close_help()
        self.assertEqual([f for f in os.listdir(self.dir) if f.startswith("PH")], [])

    def test_a_failing_editor_changes_nothing(self):
        before = self.help_bytes()
        name = self.editor("broken", "echo garbage > \"$1\"; exit 1")
        self.start(EDITOR=name)
        self.open_help()
        self.s.send("F2")
        self.s.wait_for("Edit text")
        self.s.type("E")
        self.s.wait_for("ended with an error", timeout=10)
        self.s.send("Enter")
        self.s.wait_for(self.help_title)
        self.close_help()
        self.assertEqual(self.help_bytes(), before)


class KorLstHelp(HelpCase):
    """The same in kor_lst's selection screen (its action bar asks for
    message 8)."""
    program = KOR_LST
    module = "kor_lst"
    first_screen = "Print the report"
    help_title = "KOR_LST - structure report"

    def prepare(self):
        subprocess.run([DICTADD, self.dir, "1:CUSTOMER:NAME:C:20:0", "2:CUSTOMER:CITY:C:15:0"],
                       check=True, timeout=60)

    def test_the_built_in_editor_name_leads_to_the_editor_selection(self):
        # No ED or EDITOR: kor_lst's own editor name "q" is not a program
        # here, so the editor is asked for; the name typed is used.
        name = self.editor("addline", "printf 'TYPED EDITOR RAN\\n' >> \"$1\"")
        self.start()
        self.open_help()
        self.s.send("F2")
        self.s.wait_for("Edit text")
        self.s.type("E")
        self.s.wait_for("Editor Selection")
        self.s.send("Delete")
        self.s.type(name)
        self.s.send("Enter")
        self.s.wait_for(self.help_title, timeout=10)
        self.s.send("End")
        self.s.wait_for("TYPED EDITOR RAN", timeout=10)
        self.close_help()


if __name__ == "__main__":
    unittest.main()
