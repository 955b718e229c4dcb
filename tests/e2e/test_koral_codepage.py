"""The screens in the dictionary's code page, end to end in tmux: under
KORAL_CODEPAGE=866 koral imports a table of code page 866 and shows its
Cyrillic field names on the entry screen; typed Cyrillic goes back as the
page's bytes, and a typed character the page cannot hold is refused, never
stored as something else; the new DBFDATA carries the id
byte of 866, so the next start needs no setting; kor_lst's report preview
shows the names too while the report file keeps the bytes."""
import os
import shutil
import tempfile
import time
import unittest

import tmuxh

BUILD = os.path.abspath(os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test")))
KORAL = os.path.join(BUILD, "src", "dict", "koral")
KOR_LST = os.path.join(BUILD, "src", "report", "kor_lst")


def table_866(path, names):
    """A dBASE III table with C fields of the given names (code page 866 bytes) and id byte 0x65."""
    hl = 33 + 32 * len(names)
    head = bytearray(32)
    head[0], head[1], head[2], head[3] = 3, 126, 1, 5
    head[8:10] = hl.to_bytes(2, "little")
    head[10:12] = (1 + 10 * len(names)).to_bytes(2, "little")
    head[29] = 0x65
    fields = b"".join(n.encode("cp866").ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([10, 0]) + b"\0" * 14
                      for n in names)
    with open(path, "wb") as f:
        f.write(bytes(head) + fields + b"\r\x1a")


class Cyrillic(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_cp_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        table_866(os.path.join(self.dir, "SKLAD.DBF"), ["ИМЯ", "ГОРОД", "ЦЕНА_1"])

    def session(self, argv, env):
        s = tmuxh.Session(argv, cwd=self.dir, env=env)
        self.addCleanup(s.close)
        return s

    def dbfdata(self):
        with open(os.path.join(self.dir, "DBFDATA.DBF"), "rb") as f:
            return f.read()

    def test_cyrillic_names_show_are_typed_and_keep_their_bytes(self):
        s = self.session([KORAL, "*.DBF"], {"KORAL_CODEPAGE": "866"})
        s.wait_for("3 entries")
        # The import's count shows before the entry screen is drawn: the
        # names are looked for on the entry screen, once it is there.
        names = ("ИМЯ", "ГОРОД", "ЦЕНА_1")
        s.wait_until(lambda lines: all(any(n in l for l in lines) for n in names), what="the three names")
        # Change the first entry's field name: the Cyrillic letter is taken,
        # the euro sign (not in code page 866) typed among them is refused.
        s.send("Home", "F3")
        time.sleep(0.2)
        s.send("Enter")
        for _ in range(10):
            s.send("DC")
        s.type("DOЖM€A")
        s.send("F3")
        s.wait_for("Update : Save Changes ?")
        s.type("y")
        s.wait_for("DOЖMA")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        data = self.dbfdata()
        self.assertEqual(data[29], 0x65)
        self.assertIn(b"DO" + "Ж".encode("cp866") + b"MA     ", data)
        self.assertIn("ГОРОД".encode("cp866"), data)
        self.assertNotIn(b"\xe2\x82\xac", data)

        # DBFDATA's own byte decides from now on: no setting needed.
        s = self.session([KORAL], {})
        s.wait_for("3 entries")
        s.wait_for("ГОРОД")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

        # kor_lst shows the names in the report preview; the file keeps the bytes.
        s = self.session([KOR_LST], {})
        s.wait_for("KOR_LST - database structure and comparison reports")
        s.send("F2")
        s.wait_for("View Report", timeout=20)
        s.type("y")
        s.wait_for("Scroll Down")
        s.wait_for("ГОРОД")
        s.wait_for("ЦЕНА_1")
        with open(os.path.join(self.dir, "File"), "rb") as f:
            report = f.read()
        self.assertIn("ГОРОД".encode("cp866"), report)


if __name__ == "__main__":
    unittest.main()
