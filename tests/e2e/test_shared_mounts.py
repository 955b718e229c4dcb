"""Several machines on one shared directory, end to end: the warning that a
mount keeps its locks on this machine (a box in koral and kor_lst, a line on
standard error from the batch import and dbfkit), given through the testing
aid KORAL_TEST_MOUNTINFO / KORAL_TEST_FSTYPE and on a real FUSE mount
(sshfs to this machine); and an input/output error injected with strace at
a write under a held lock, which stops the import (exit 1) and a Create with
a message that says the lock was lost, leaving files that check."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import dbfread

import tmuxh
from require import have_command, in_ci, require_tool

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")
EXAMPLES = os.path.join(SOURCE, "examples")
ASAN = {"ASAN_OPTIONS": "detect_leaks=0"}
WARNING = "other machines will not see this one's locks"
SCREEN_SKIPPED = "koral: no terminal: the command line's work is done, the full-screen phase was skipped\n"


class SharedCase(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="koral_shared_"))
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.s = None
        for name in ("CUSTOMER.DBF", "PARTS.DBF"):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir)

    def tearDown(self):
        if self.s:
            self.s.close()

    def path(self, name):
        return os.path.join(self.dir, name)

    def seam(self, options, fstype="nfs", mtype="nfs", source="srv:/export/data"):
        """The testing aid: this directory mounted from source with options."""
        info = self.path("mountinfo.txt")
        with open(info, "w") as f:
            f.write("22 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n")
            f.write("40 22 0:50 / %s rw,relatime - %s %s %s\n" % (self.dir.replace(" ", "\\040"), mtype, source, options))
        return {"KORAL_TEST_MOUNTINFO": info, "KORAL_TEST_FSTYPE": fstype}

    def run_prog(self, argv, env=None, cwd=None):
        e = dict(os.environ, **ASAN)
        e.pop("KORAL_SINGLE_MACHINE", None)
        e.update(env or {})
        p = subprocess.run(argv, cwd=cwd or self.dir, env=e, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        # koral run without a terminal says that it skipped the screen:
        # true here, and no part of what these tests look at.
        err = p.stderr.decode("latin-1").replace(SCREEN_SKIPPED, "")
        return p.returncode, p.stdout.decode("latin-1"), err

    def check_dictionary(self, cwd=None):
        rc, out, err = self.run_prog([DBFKIT, "check", "DBFDATA", "DBFDAT1", "DBFDAT2", "DBFDAT3"], cwd=cwd)
        self.assertEqual(rc, 0, out + err)
        return dbfread.DBF(os.path.join(cwd or self.dir, "DBFDATA.DBF"), load=True).records


class Warning(SharedCase):
    def test_batch_import_and_dbfkit_print_one_line(self):
        env = self.seam("rw,vers=3,nolock,proto=tcp,local_lock=all")
        rc, out, err = self.run_prog([KORAL, "*.DBF"], env)
        self.assertEqual(rc, 0, err)
        self.assertEqual(err.count(WARNING), 1, err)
        self.assertIn("Locks stay on this machine: %s (nfs srv:/export/data) is mounted with nolock" % self.dir, err)
        self.assertEqual(len(self.check_dictionary()), 8 + 6)
        rc, out, err = self.run_prog([DBFKIT, "info", "CUSTOMER"], env)
        self.assertEqual(rc, 0, err)
        self.assertEqual(err.count(WARNING), 1, err)
        self.assertIn("CUSTOMER", out)
        # The user who knows that only this machine uses the share.
        rc, out, err = self.run_prog([DBFKIT, "info", "CUSTOMER"], dict(env, KORAL_SINGLE_MACHINE="1"))
        self.assertEqual((rc, err), (0, ""))

    def test_nothing_for_working_locks_or_a_local_disk(self):
        for env in (self.seam("rw,vers=4.2,local_lock=none"),
                    self.seam("rw,vers=3.1.1,cache=strict", fstype="smb2", mtype="cifs", source="//srv/share"),
                    {}):
            rc, out, err = self.run_prog([KORAL, "CUSTOMER.DBF"], env)
            self.assertEqual(rc, 0, err)
            self.assertNotIn(WARNING, err, env)

    def test_box_before_the_first_screen(self):
        env = dict(ASAN, **self.seam("rw,nobrl,vers=3.0", fstype="cifs", mtype="cifs", source="//srv/share"))
        self.run_prog([KORAL, "CUSTOMER.DBF"], env)
        for argv, screen in (([KORAL], "entries"), ([KOR_LST], "KOR_LST - database structure")):
            self.s = tmuxh.Session(argv, cwd=self.dir, env=env)
            self.s.wait_for("Locks stay on this machine", timeout=10)
            text = self.s.text()
            self.assertIn(self.dir, text)
            self.assertIn("(cifs //srv/share)", text)
            self.assertIn("is mounted with nobrl", text)
            self.assertIn("will not see this one's locks", text)
            self.assertNotIn(screen, text)   # the box comes first
            self.s.send("Enter")
            self.s.wait_gone("Locks stay on this machine", timeout=10)
            self.s.wait_for(screen, timeout=10)
            self.s.close()
            self.s = None
        # Silenced: the entry screen comes at once.
        self.s = tmuxh.Session([KORAL], cwd=self.dir, env=dict(env, KORAL_SINGLE_MACHINE="1"))
        self.s.wait_for("entries", timeout=10)
        self.assertNotIn("Locks stay", self.s.text())
        self.s.send("Escape")
        self.assertEqual(self.s.wait_exit(10), 0)


@unittest.skipUnless(os.path.exists("/dev/fuse"), "no /dev/fuse on this machine: no FUSE mount")
class RealFuse(SharedCase):
    """sshfs to this machine through the SFTP server run directly (no ssh
    daemon), and bindfs of a local directory."""

    def mount(self, argv, point):
        os.mkdir(point)
        self.addCleanup(os.rmdir, point)
        p = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if p.returncode != 0:
            if in_ci():
                raise AssertionError("mount failed: %s" % p.stdout.decode())
            self.skipTest("this machine refuses FUSE mounts: %s" % p.stdout.decode().strip())
        self.addCleanup(subprocess.run, ["fusermount3", "-u", "-z", point], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return point

    def test_sshfs_warns_and_works(self):
        server = "/usr/lib/openssh/sftp-server"
        require_tool(have_command("sshfs") and os.path.exists(server), "sshfs with openssh-sftp-server")
        sshfs = shutil.which("sshfs")
        ssh = self.path("ssh.sh")
        with open(ssh, "w") as f:
            f.write("#!/bin/sh\nexec %s\n" % server)
        os.chmod(ssh, 0o755)
        point = os.path.join(tempfile.gettempdir(), "koral_sshfs_%d" % os.getpid())
        self.mount([sshfs, "-o", "ssh_command=" + ssh, "localhost:" + self.dir, point], point)
        rc, out, err = self.run_prog([KORAL, "*.DBF"], cwd=point)
        self.assertEqual(rc, 0, err)
        self.assertEqual(err.count(WARNING), 1, err)
        self.assertIn("(fuse.sshfs localhost:%s) keeps no locks of its own (sshfs)" % self.dir, err)
        self.assertEqual(len(self.check_dictionary(cwd=point)), 14)
        rc, out, err = self.run_prog([KORAL, "CUSTOMER.DBF"], {"KORAL_SINGLE_MACHINE": "1"}, cwd=point)
        self.assertEqual((rc, err), (0, ""))
        self.assertEqual(len(self.check_dictionary(cwd=point)), 22)

    def test_bindfs_of_a_local_directory_is_quiet(self):
        require_tool(have_command("bindfs"), "bindfs")
        bindfs = shutil.which("bindfs")
        point = os.path.join(tempfile.gettempdir(), "koral_bindfs_%d" % os.getpid())
        self.mount([bindfs, self.dir, point], point)
        rc, out, err = self.run_prog([KORAL, "*.DBF"], cwd=point)
        self.assertEqual(rc, 0, err)
        self.assertNotIn(WARNING, err)
        self.assertEqual(len(self.check_dictionary(cwd=point)), 14)


class LostLock(SharedCase):
    def setUp(self):
        require_tool(have_command("strace"), "strace")
        super().setUp()

    def strace(self, when, argv, call="pwrite64", error="EIO"):
        return ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                "-e", "inject=%s:error=%s:when=%s" % (call, error, when), *argv]

    def test_a_file_system_without_locks_is_named(self):
        rc, out, err = self.run_prog(self.strace("1+", [DBFKIT, "info", "CUSTOMER"], "fcntl", "ENOLCK"))
        self.assertEqual(rc, 1, err)
        self.assertIn("open CUSTOMER.DBF: the file system takes no locks (on NFSv3: is the server's lock daemon running?)", err)

    def test_failed_sync_at_the_release_stops_the_import(self):
        self.run_prog([KORAL, "CUSTOMER.DBF"])
        # A local disk is not synced: a failing fdatasync is never met.
        rc, out, err = self.run_prog(self.strace("1+", [KORAL, "PARTS.DBF"], "fdatasync"))
        self.assertEqual((rc, err), (0, ""))
        # On a network mount the sync at the table lock's release fails.
        rc, out, err = self.run_prog(self.strace("1+", [KORAL, "PARTS.DBF"], "fdatasync"), self.seam("rw,vers=4.2"))
        self.assertEqual(rc, 1, err)
        self.assertIn("sync before a lock's release: lock lost (the file server gave an I/O error)", err)
        self.assertIn("The import stopped before its end.", err)
        self.assertEqual(len(self.check_dictionary()), 8 + 6 + 6)

    def test_import_stops_and_exits_1(self):
        rc, out, err = self.run_prog([KORAL, "CUSTOMER.DBF"])
        self.assertEqual(rc, 0, err)
        before = self.check_dictionary()
        # The record of PARTS' first field and its count go through; the
        # write of the second record fails.
        for env, says in ((self.seam("rw,vers=4.2"), "lock lost (the file server gave an I/O error)"),
                          ({}, "append to DBFDATA.DBF: write error")):
            rc, out, err = self.run_prog(self.strace(3, [KORAL, "PARTS.DBF"]), env)
            self.assertEqual(rc, 1, out + err)
            self.assertIn(says, err)
            self.assertIn("The import stopped before its end.", err)
            after = self.check_dictionary()
            self.assertEqual(after[:len(before)], before)
            before = after
        # Each run appended the first field of PARTS and stopped at the second.
        self.assertEqual([r["FIELDNAME"] for r in before[8:]], ["PARTNO", "PARTNO"])
        self.assertEqual([r["ENTRYNUM"] for r in before], list(range(1, 11)))

    def test_create_stops_and_keeps_the_old_table(self):
        self.run_prog([KORAL, "CUSTOMER.DBF"])
        with open(self.path("CUSTOMER.DBF"), "rb") as f:
            original = f.read()
        before = self.check_dictionary()
        env = dict(ASAN, **self.seam("rw,vers=4.2"))
        # Every write fails from the start: browsing writes nothing, the
        # Create's first write is the new table's header.
        self.s = tmuxh.Session(self.strace("1+", [KORAL]), cwd=self.dir, env=env)
        self.s.wait_for("entries", timeout=20)
        self.s.wait_for("CUSTOMER", timeout=10)
        self.s.send("F6")
        self.s.wait_for("Create the selected .dbf", timeout=10)
        self.s.type("c")
        self.s.wait_for("Create CUSTOMER.DBF from its 8 entries?", timeout=10)
        self.s.type("y")
        self.s.wait_for("lock lost", timeout=20)
        shown = self.s.text()
        self.assertIn("create CUSTOMER.DBF: lock lost (the file server gave an", shown)
        self.assertIn("I/O error): the operation stopped", shown)
        deadline = time.time() + 10
        while "Error creating database" not in self.s.text() and time.time() < deadline:
            self.s.send("Enter")
            time.sleep(0.3)
        self.assertIn("Error creating database", self.s.text())
        self.s.close()
        self.s = None
        # The old table whole under its backup name, no new table named as
        # if it had been made, no work file left, the dictionary as it was.
        with open(self.path("CUSTOMER.DBK"), "rb") as f:
            self.assertEqual(f.read(), original)
        self.assertFalse(os.path.exists(self.path("CUSTOMER.DBF")))
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".") or n.endswith(".tmp")], [])
        self.assertEqual(self.check_dictionary(), before)
        self.assertEqual([f.name for f in dbfread.DBF(self.path("CUSTOMER.DBK")).fields],
                         [r["FIELDNAME"] for r in before if r["DBFNAME"] == "CUSTOMER"])


if __name__ == "__main__":
    unittest.main()
