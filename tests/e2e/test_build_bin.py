"""The programs as the build leaves them in build/bin: koral started there,
with nothing of the build tree on PATH, finds kor_lst for Reports, kor_lst
finds its printer and help files beside itself, and koral again when it
ends."""
import os
import shutil
import tempfile
import unittest

import tmuxh

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", "build-test"))
SOURCE = os.path.abspath(os.environ.get("KORAL_SOURCE", "."))
BIN = os.path.join(BUILD, "bin")


class BuildBin(unittest.TestCase):
    def test_round_trip_from_build_bin(self):
        for name in ("koral", "kor_lst", "dbfkit", "prtcap", "kor_al.hlp", "kor_al.ndx",
                     "kor_lst.hlp", "kor_lst.ndx"):
            self.assertTrue(os.path.exists(os.path.join(BIN, name)), name)
        with tempfile.TemporaryDirectory() as d:
            for f in os.listdir(os.path.join(SOURCE, "examples")):
                shutil.copy2(os.path.join(SOURCE, "examples", f), d)
            env = dict(os.environ, PATH="/usr/bin:/bin")
            with tmuxh.Session([os.path.join(BIN, "koral"), "*.DBF"], cwd=d, env=env) as s:
                s.wait_for("22 entries", timeout=10)
                s.send("F6")
                s.wait_for("Reports")
                s.send("r")
                s.wait_for("KOR_LST - database structure", timeout=10)
                s.send("F7")   # the printers of the prtcap beside kor_lst
                s.wait_for("PostScript")
                self.assertNotIn("No printer file found", s.text())
                s.send("Escape")
                s.wait_gone("Printer Selection")
                s.send("F1")   # the help file beside kor_lst
                s.wait_for("KOR_LST - structure report")
                s.send("Escape")
                s.wait_gone("KOR_LST - structure report")
                s.send("Escape")   # kor_lst ends and starts koral again
                s.wait_gone("KOR_LST - database structure", timeout=10)
                s.wait_for(" entries", timeout=10)


if __name__ == "__main__":
    unittest.main()
