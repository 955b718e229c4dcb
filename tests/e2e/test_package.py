"""The Debian package: cpack makes it from the build tree, its control data
has the version of the project and dependencies computed from the shared
libraries, its files lie under /usr as a packaged program's do, and
unpacked into a scratch root (dpkg -x) its dbfkit reads an example table
from another directory; lintian finds no error in it."""
import gzip
import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from require import have_command, require_tool

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", "."))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(koral VERSION (\S+)", f.read()).group(1)


def out(*argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True, timeout=240,
                          **kw).stdout


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="koral-deb-")
        out("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
            "-B", os.path.join(cls.tmp, "pkg"))
        debs = glob.glob(os.path.join(cls.tmp, "pkg", "koral_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.tmp, "root")
        out("dpkg", "-x", cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return out("dpkg-deb", "-f", self.deb, name).strip()

    def test_control_data(self):
        self.assertEqual(self.field("Package"), "koral")
        self.assertEqual(self.field("Version"), project_version())
        self.assertEqual(self.field("Architecture"), out("dpkg", "--print-architecture").strip())
        self.assertRegex(os.path.basename(self.deb),
                         r"^koral_%s_%s\.deb$" % (re.escape(project_version()),
                                                  self.field("Architecture")))
        depends = [d.strip().split()[0] for d in self.field("Depends").split(",")]
        # Computed from the programs: the C and C++ runtimes and the terminal library.
        for lib in ("libc6", "libstdc++6"):
            self.assertIn(lib, depends)
        self.assertTrue(any(re.match(r"libncursesw?\d", d) or re.match(r"libtinfo\d", d)
                            for d in depends), depends)
        # Every dependency carries a lower version bound, as shlibdeps writes them.
        self.assertRegex(self.field("Depends"), r"libc6 \(>= [\d.]+\)")

    def test_files_under_usr(self):
        listing = out("dpkg-deb", "-c", self.deb)
        paths = set(re.findall(r"\s\.(/\S+)$", listing, re.M))
        for p in ("/usr/bin/koral", "/usr/bin/kor_lst", "/usr/bin/dbfkit",
                  "/usr/share/koral/prtcap",
                  "/usr/share/man/man1/koral.1.gz", "/usr/share/man/man1/kor_lst.1.gz",
                  "/usr/share/man/man1/dbfkit.1.gz",
                  "/usr/share/doc/koral/README.md",
                  "/usr/share/doc/koral/examples/CUSTOMER.DBF",
                  "/usr/share/doc/koral/examples/ORDERS.DBT"):
            self.assertIn(p, paths)
        files = [p for p in paths if not p.endswith("/")]
        self.assertTrue(all(p.startswith("/usr/") for p in files), files)
        for prog in ("koral", "kor_lst", "dbfkit"):
            mode = os.stat(os.path.join(self.root, "usr", "bin", prog)).st_mode
            self.assertEqual(mode & 0o777, 0o755, prog)

    def test_unpacked_dbfkit_reads_an_example_from_another_directory(self):
        work = os.path.join(self.tmp, "home")
        os.makedirs(work, exist_ok=True)
        dbfkit = os.path.join(self.root, "usr", "bin", "dbfkit")
        table = os.path.join(self.root, "usr", "share", "doc", "koral", "examples", "ORDERS.DBF")
        p = subprocess.run([dbfkit, "info", table], cwd=work, capture_output=True, text=True,
                           timeout=60, env={"PATH": "/usr/bin:/bin"})
        self.assertEqual(p.returncode, 0, p.stderr)
        for f in ("ORDERNO", "CUSTNO", "PARTNO", "NOTES"):
            self.assertRegex(p.stdout, r"\b%s\b" % f)
        v = subprocess.run([dbfkit, "--version"], capture_output=True, text=True, timeout=30)
        self.assertEqual(v.stdout, "dbfkit (koral) %s\n" % project_version())

    def test_unpacked_manual_page_renders(self):
        page = os.path.join(self.root, "usr", "share", "man", "man1", "kor_lst.1.gz")
        p = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                           timeout=60, env=dict(os.environ, MANPAGER="cat", PAGER="cat",
                                                MANWIDTH="80"))
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        self.assertIn("KOR_LPT1", p.stdout)

    def test_lintian_finds_no_error(self):
        require_tool(have_command("lintian"), "lintian")
        p = subprocess.run(["lintian", "--no-tag-display-limit", self.deb], capture_output=True,
                           text=True, timeout=240)
        errors = [l for l in p.stdout.splitlines() if l.startswith("E:")]
        self.assertEqual(errors, [], p.stdout)

    def test_copyright_and_changelog_of_this_version(self):
        doc = os.path.join(self.root, "usr", "share", "doc", "koral")
        with open(os.path.join(doc, "copyright")) as f:
            self.assertTrue(f.read().startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                                "copyright-format/1.0/"))
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
            first = f.readline()
        self.assertTrue(first.startswith("koral (%s) " % project_version()), first)
        self.assertNotRegex(self.field("Maintainer"), r"@localhost\b")


if __name__ == "__main__":
    unittest.main()
