"""dbfkit's output of text from files: code page 437 bytes reach the
terminal as UTF-8, control bytes as "?", for field names and for values."""
import os
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")


def table(fields, rows):
    """A dBASE III table from raw bytes: fields (name bytes, type, width)."""
    hl = 33 + 32 * len(fields)
    rl = 1 + sum(f[2] for f in fields)
    out = bytearray(struct.pack("<BBBBIHH20x", 3, 126, 1, 5, len(rows), hl, rl))
    for name, ftype, width in fields:
        out += name.ljust(11, b"\0") + ftype.encode() + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    out += b"\r"
    for row in rows:
        out += b" " + b"".join(v.ljust(f[2]) for v, f in zip(row, fields))
    return bytes(out + b"\x1a")


class TextOutput(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_kit(self, *args):
        p = subprocess.run([DBFKIT, *args], cwd=self.dir.name, capture_output=True, timeout=60)
        return p.returncode, p.stdout, p.stderr

    def test_names_and_values_in_cp437_come_out_as_utf8_without_control_bytes(self):
        # "Größe" as a field name (0x94 ö, 0xE1 ß), a value holding ESC and
        # "ä" (0x84), and a box corner (0xC9).
        with open(os.path.join(self.dir.name, "T.DBF"), "wb") as f:
            f.write(table([(b"GR\x94\xe1E", "C", 8)], [(b"\x1b[2J\x84\xc9",)]))
        rc, out, err = self.run_kit("info", "T")
        self.assertEqual(rc, 0, err)
        text = out.decode("utf-8")
        self.assertIn("GRößE", text)
        rc, out, err = self.run_kit("list", "T")
        self.assertEqual(rc, 0, err)
        self.assertNotIn(b"\x1b", out)
        self.assertIn("?[2Jä╔", out.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
