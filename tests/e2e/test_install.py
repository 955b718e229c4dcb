"""An installed copy: `cmake --install` of the build tree into a scratch
prefix lays out bin/, share/koral/, share/man/man1/ and share/doc/koral/,
and the installed programs, started from another directory, find their
help and printer files in share/koral beside bin/. Also dbfkit's --help and
--version."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import tmuxh

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", "."))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(koral VERSION (\S+)", f.read()).group(1)


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)


# A PATH without the build tree and without the prefix, so that nothing is
# found along it and the search beside the executable is what is tested.
CLEAN_PATH = "/usr/bin:/bin"


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="koral-install-")
        cls.prefix = os.path.join(cls.tmp, "opt")
        install(cls.prefix)
        cls.work = os.path.join(cls.tmp, "elsewhere")   # a working directory of a user
        os.mkdir(cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def at(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_layout(self):
        for prog in ("koral", "kor_lst", "dbfkit"):
            path = self.at("bin", prog)
            self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK), path)
        self.assertTrue(os.path.isfile(self.at("share", "koral", "prtcap")))
        self.assertFalse(os.path.exists(self.at("bin", "prtcap")), "prtcap belongs in share/koral")
        for ex in ("CUSTOMER.DBF", "ORDERS.DBF", "ORDERS.DBT", "PARTS.DBF"):
            self.assertTrue(os.path.isfile(self.at("share", "doc", "koral", "examples", ex)), ex)
        self.assertTrue(os.path.isfile(self.at("share", "doc", "koral", "README.md")))
        # The shipped printer file is the one of the source tree, byte for byte.
        with open(self.at("share", "koral", "prtcap"), "rb") as a, \
                open(os.path.join(SOURCE, "data", "prtcap"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        # Help files go with the help texts: where the tree has them, so does
        # the installed copy.
        texts = os.path.join(SOURCE, "src", "help", "texts")
        for module in ("kor_al", "kor_lst"):
            if os.path.exists(os.path.join(texts, module + ".txt")):
                for ext in (".hlp", ".ndx"):
                    self.assertTrue(os.path.isfile(self.at("share", "koral", module + ext)),
                                    module + ext)

    def test_dbfkit_help_and_version(self):
        dbfkit = self.at("bin", "dbfkit")
        cases = [
            # argv, exit code, stdout must match, stderr must match
            (["--help"], 0, r"^usage: dbfkit info TABLE", r"^$"),
            (["-h"], 0, r"^usage: dbfkit info TABLE", r"^$"),
            (["--version"], 0, r"^dbfkit \(koral\) %s\n$" % re.escape(project_version()), r"^$"),
            (["--versions"], 2, r"^$", r"unknown command \"--versions\""),
            ([], 2, r"^$", r"no command given"),
        ]
        for argv, code, out_re, err_re in cases:
            with self.subTest(argv=argv):
                p = subprocess.run([dbfkit, *argv], cwd=self.work, capture_output=True,
                                   text=True, timeout=30, env={"PATH": CLEAN_PATH})
                self.assertEqual(p.returncode, code, p.stderr)
                self.assertRegex(p.stdout, out_re)
                self.assertRegex(p.stderr, err_re)
        # A closed output is still a failure for --help and --version.
        for argv in (["--help"], ["--version"]):
            with self.subTest(full=argv):
                with open("/dev/full", "w") as full:
                    p = subprocess.run([dbfkit, *argv], stdout=full, stderr=subprocess.PIPE,
                                       timeout=30)
                self.assertNotEqual(p.returncode, 0)

    def test_dbfkit_info_on_installed_example(self):
        table = self.at("share", "doc", "koral", "examples", "CUSTOMER.DBF")
        p = subprocess.run([self.at("bin", "dbfkit"), "info", table], cwd=self.work,
                           capture_output=True, text=True, timeout=30, env={"PATH": CLEAN_PATH})
        self.assertEqual(p.returncode, 0, p.stderr)
        for field in ("CUSTNO", "NAME", "CITY", "STATE", "PHONE", "SINCE", "CREDIT", "ACTIVE"):
            self.assertRegex(p.stdout, r"\b%s\b" % field)

    def test_installed_kor_lst_finds_its_printers_and_help_from_another_directory(self):
        # A dictionary of two entries in the user's directory; nothing of the
        # build tree on PATH, so prtcap and the help files can only come from
        # share/koral beside the installed bin/.
        work = os.path.join(self.tmp, "report-user")
        os.mkdir(work)
        subprocess.run([os.path.join(BUILD, "tests", "records", "dictadd"), work,
                        "1:CUSTOMER:NAME:C:20:0", "2:CUSTOMER:CITY:C:15:0"],
                       check=True, timeout=60)
        env = {"PATH": CLEAN_PATH, "HOME": work, "ED": "", "EDITOR": "",
               "ASAN_OPTIONS": "detect_leaks=0"}
        printers = re.findall(r"^BEGIN\((.+)\)", open(self.at("share", "koral", "prtcap")).read(),
                              re.M)
        self.assertGreaterEqual(len(printers), 2)
        # Started as koral's Reports choice starts it, so that it goes back
        # to koral when it ends.
        with tmuxh.Session([self.at("bin", "kor_lst"), "--from-koral"], cwd=work, env=env) as s:
            s.wait_for("Print the report", timeout=15)
            s.send("F7")
            screen = s.wait_for(printers[-1], timeout=10)
            for name in printers:
                self.assertTrue(any(name in line for line in screen), (name, "\n".join(screen)))
            self.assertFalse(any("No printer file found" in line for line in screen))
            s.send("Escape")
            s.wait_gone(printers[-1], timeout=10)
            help_title = self.kor_lst_help_title()
            if help_title:
                s.send("F1")
                s.wait_for(help_title, timeout=10)
                s.send("Escape")
                s.wait_gone(help_title, timeout=10)
            # Leaving starts the installed koral beside it, on the same dictionary.
            s.send("Escape")
            s.wait_for("2 entries", timeout=15)

    @staticmethod
    def kor_lst_help_title():
        """The heading of the selection screen's help (message 8) in the help
        texts of the tree, "" while the tree has no help texts."""
        path = os.path.join(SOURCE, "src", "help", "texts", "kor_lst.txt")
        if not os.path.exists(path):
            return ""
        text = open(path, encoding="latin-1").read()
        return re.search(r"^@8\s*\n\s*\^([^^]+)\^", text, re.M).group(1)


if __name__ == "__main__":
    unittest.main()
