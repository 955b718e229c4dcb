"""The manual pages: groff -ww and man -l render each without a warning,
each has the sections a reader looks for, the pages of the full-screen
programs name every variable they read, and dbfkit's page shows every
command of dbfkit's own usage text."""
import os
import re
import subprocess
import unittest

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", "."))
MAN = os.path.join(SOURCE, "man")
PAGES = ("koral.1", "kor_lst.1", "dbfkit.1")


def page_text(name):
    with open(os.path.join(MAN, name)) as f:
        return f.read()


def sections(text):
    return re.findall(r"^\.SH (.+)$", text, re.M)


class ManPages(unittest.TestCase):
    def test_groff_and_man_render_without_warnings(self):
        for name in PAGES:
            path = os.path.join(MAN, name)
            with self.subTest(page=name, by="groff"):
                p = subprocess.run(["groff", "-ww", "-man", "-z", path], capture_output=True,
                                   text=True, timeout=60)
                self.assertEqual((p.returncode, p.stdout, p.stderr), (0, "", ""))
            with self.subTest(page=name, by="man"):
                p = subprocess.run(["man", "--warnings", "-l", path], capture_output=True,
                                   text=True, timeout=60,
                                   env=dict(os.environ, MANPAGER="cat", PAGER="cat",
                                            MANWIDTH="80", LC_ALL="C.UTF-8"))
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual(p.stderr, "")
                self.assertIn("SYNOPSIS", p.stdout)

    def test_sections(self):
        wanted = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
                  "EXIT STATUS", "SEVERAL USERS", "SEVERAL MACHINES", "EXAMPLES", "SEE ALSO"]
        for name in PAGES:
            with self.subTest(page=name):
                self.assertEqual(sections(page_text(name)), wanted)

    def test_full_screen_pages_name_their_files_and_variables(self):
        common = ["PATH", "ED", "EDITOR", "TMP", "TERM", "NO_COLOR", "DBFDATA.DBF",
                  "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX", "share/koral"]
        own = {
            "koral.1": ["SHELL", "kor_al.hlp", ".DBK", ".DB2", ".DB3", ".BAK", "\\-zap",
                        "\\-i", "@"],
            "kor_lst.1": ["KOR_LPT1", "KOR_COM1", "prtcap", "kor_lst.hlp", "File"],
        }
        for name, words in own.items():
            # Roman and bold words alike: the escapes and fonts taken out.
            text = re.sub(r"\\f[BIRP]", "", page_text(name))
            for w in common + words:
                with self.subTest(page=name, word=w):
                    self.assertIn(w, text)

    def test_dbfkit_page_shows_every_command(self):
        p = subprocess.run([os.path.join(BUILD, "src", "dbfkit", "dbfkit"), "--help"],
                           capture_output=True, text=True, timeout=30)
        self.assertEqual(p.returncode, 0)
        commands = set(re.findall(r"dbfkit (\w+)", p.stdout))
        self.assertGreaterEqual(commands, {"info", "list", "csv", "compare"})
        synopsis = page_text("dbfkit.1").split(".SH DESCRIPTION")[0]
        for c in sorted(commands):
            with self.subTest(command=c):
                self.assertRegex(synopsis, r"\.B dbfkit %s\b" % c)
        self.assertIn("\\-\\-version", synopsis)

    def test_installed_pages_are_the_compressed_sources(self):
        import gzip
        for name in PAGES:
            with self.subTest(page=name):
                with gzip.open(os.path.join(BUILD, "man", name + ".gz"), "rt") as f:
                    self.assertEqual(f.read(), page_text(name))


if __name__ == "__main__":
    unittest.main()
