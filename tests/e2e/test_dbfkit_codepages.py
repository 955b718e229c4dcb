"""dbfkit reads each table's text in the table's own code page: tables in
866, 1251, 852 and 1252 written by python3-dbf read the same through
python3-dbfread and through dbfkit csv, list and sql (loaded by sqlite3);
a .cpg file beside the table names the page first, --encoding overrides
everything, KORAL_CODEPAGE stands in for a table that states none, and a
byte the page has no character for is replaced and counted, never dropped
(exit 1 under --strict)."""
import csv
import io
import os
import sqlite3
import subprocess
import tempfile
import unittest

import dbf
import dbfread

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")

# Per page: a field name and texts that use its own letters.
SAMPLES = {
    "cp866": ("ИМЯ", ["Съешь же ещё этих мягких", "французских булок, да выпей"]),
    "cp1251": ("NAME", ["амбулаторно-поликлиническое", "Ёлка, «кавычки» №5"]),
    "cp852": ("NAZWA", ["Zażółć gęślą jaźń", "Příliš žluťoučký kůň"]),
    "cp1252": ("NAME", ["Café Müller – “quoted” €5", "Ærø; São Paulo, œuvre"]),
}


def plain_table(path, idbyte, rows, width=30):
    """A dBASE III table of one C field NAME with raw bytes and the given id byte."""
    hl = 33 + 32
    head = bytearray(32)
    head[0], head[1], head[2], head[3] = 3, 126, 1, 5
    head[4:8] = len(rows).to_bytes(4, "little")
    head[8:10] = hl.to_bytes(2, "little")
    head[10:12] = (1 + width).to_bytes(2, "little")
    head[29] = idbyte
    field = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    body = b"".join(b" " + r.ljust(width) for r in rows)
    with open(path, "wb") as f:
        f.write(bytes(head) + field + b"\r" + body + b"\x1a")


class CodePages(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.env = {k: v for k, v in os.environ.items() if k != "KORAL_CODEPAGE"}

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def kit(self, *args, env=None):
        p = subprocess.run([DBFKIT, *args], cwd=self.dir.name, capture_output=True, timeout=60,
                           env=dict(self.env, **(env or {})))
        return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")

    def make(self, codepage):
        name, texts = SAMPLES[codepage]
        t = dbf.Table(self.path(codepage), "%s C(40); N N(3,0)" % name, codepage=codepage, dbf_type="db3")
        t.open(mode=dbf.READ_WRITE)
        for i, text in enumerate(texts):
            t.append((text, i))
        t.close()
        return codepage + ".dbf"

    def test_tables_of_four_pages_read_as_dbfread_reads_them(self):
        for codepage in SAMPLES:
            with self.subTest(codepage=codepage):
                file = self.make(codepage)
                theirs = dbfread.DBF(self.path(file))
                self.assertEqual(theirs.encoding, codepage)
                want_names = [f.name for f in theirs.fields]
                want = [[r[n] for n in want_names] for r in theirs]
                # dbfread reads what was written: the writer is independent.
                self.assertEqual([w[0] for w in want], SAMPLES[codepage][1])

                rc, out, err = self.kit("csv", file)
                self.assertEqual((rc, err), (0, ""))
                rows = list(csv.reader(io.StringIO(out, newline="")))
                self.assertEqual([n.upper() for n in rows[0]], [n.upper() for n in want_names])
                self.assertEqual([[r[0], int(r[1])] for r in rows[1:]], want)

                rc, out, err = self.kit("list", file)
                self.assertEqual((rc, err), (0, ""))
                for text in SAMPLES[codepage][1]:
                    self.assertIn(text, out)
                lines = out.splitlines()
                # Columns line up by characters, not bytes.
                self.assertEqual(lines[1].index(" 0"), lines[2].index(" 1"))

                rc, out, err = self.kit("info", file)
                self.assertEqual(rc, 0, err)
                self.assertIn("Code page:     %s" % codepage[2:], out)
                self.assertIn("(from the code-page byte", out)

                rc, sql, err = self.kit("sql", file)
                self.assertEqual((rc, err), (0, ""))
                db = self.path(codepage + ".db")
                subprocess.run(["sqlite3", db], input=sql.encode("utf-8"), check=True, timeout=60)
                con = sqlite3.connect(db)
                got = con.execute('SELECT * FROM "%s" ORDER BY 2' % codepage).fetchall()
                con.close()
                self.assertEqual([list(r) for r in got], want)

    def test_a_cpg_file_names_the_page_before_the_byte(self):
        # 1251 bytes in a table whose byte says 866: the .cpg wins.
        plain_table(self.path("T.DBF"), 0x65, ["Привет".encode("cp1251")])
        rc, out, _ = self.kit("csv", "T")
        self.assertIn("Привет".encode("cp1251").decode("cp866"), out)
        for cpg in ("ANSI 1251", "1251", "CP1251\r\n", "windows-1251"):
            with self.subTest(cpg=cpg):
                with open(self.path("T.cpg"), "w") as f:
                    f.write(cpg)
                rc, out, err = self.kit("csv", "T")
                self.assertEqual((rc, err), (0, ""))
                self.assertEqual(out, "NAME\r\nПривет\r\n")
                rc, out, _ = self.kit("info", "T")
                self.assertIn("1251 Windows Cyrillic (from T.cpg", out)
        # A .cpg that names nothing known is passed over, with a warning.
        with open(self.path("T.cpg"), "w") as f:
            f.write("EBCDIC-XYZ")
        rc, out, err = self.kit("csv", "T")
        self.assertEqual(rc, 0)
        self.assertIn("T.cpg names no code page", err)
        self.assertIn("Привет".encode("cp1251").decode("cp866"), out)
        # UTF-8 in a .cpg, as shapefile writers leave it.
        plain_table(self.path("U.DBF"), 0x00, ["Grüße ✓".encode("utf-8")])
        for cpg in (b"UTF-8", b"\xef\xbb\xbfUTF-8\r\n"):
            with open(self.path("U.cpg"), "wb") as f:
                f.write(cpg)
            self.assertEqual(self.kit("csv", "U")[1], "NAME\r\nGrüße ✓\r\n")

    def test_encoding_overrides_and_koral_codepage_is_the_default(self):
        plain_table(self.path("T.DBF"), 0x00, ["Привет".encode("cp866")])
        rc, out, _ = self.kit("csv", "T")
        self.assertEqual(out, "NAME\r\n" + "Привет".encode("cp866").decode("cp437") + "\r\n")
        rc, out, _ = self.kit("csv", "T", env={"KORAL_CODEPAGE": "866"})
        self.assertEqual(out, "NAME\r\nПривет\r\n")
        rc, out, _ = self.kit("info", "T", env={"KORAL_CODEPAGE": "866"})
        self.assertIn("866 Russian DOS (from KORAL_CODEPAGE)", out)
        rc, out, _ = self.kit("info", "T")
        self.assertIn("437 US DOS (from the default: the table does not state one)", out)
        # --encoding beats a stated byte.
        plain_table(self.path("W.DBF"), 0x01, ["Привет".encode("cp866")])
        self.assertEqual(self.kit("csv", "--encoding", "866", "W")[1], "NAME\r\nПривет\r\n")
        self.assertEqual(self.kit("list", "--encoding=cp866", "W")[1].splitlines()[1].split()[1], "Привет")
        rc, _, err = self.kit("csv", "--encoding", "nonsense", "W")
        self.assertEqual(rc, 2)
        self.assertIn("unknown code page", err)

    def test_a_byte_without_a_character_is_replaced_counted_and_fails_under_strict(self):
        # 0x81 has no character in 1252.
        plain_table(self.path("T.DBF"), 0x03, [b"a\x81b", b"ok"])
        rc, out, err = self.kit("csv", "T")
        self.assertEqual(rc, 0)
        self.assertEqual(out, "NAME\r\na\ufffdb\r\nok\r\n")
        self.assertIn("1 byte has no character in code page 1252 Windows ANSI", err)
        rc, out, err = self.kit("csv", "--strict", "T")
        self.assertEqual(rc, 1)
        self.assertIn("a\ufffdb", out)
        self.assertIn("1 byte has no character", err)
        rc, out, err = self.kit("list", "--strict", "T")
        self.assertEqual(rc, 1)
        self.assertIn("a\ufffdb", out)
        # sql --strict ends without COMMIT: sqlite3 loads nothing.
        rc, sql, err = self.kit("sql", "--strict", "T")
        self.assertEqual(rc, 1)
        self.assertTrue(sql.endswith("ROLLBACK;\n"), sql[-40:])
        db = self.path("t.db")
        subprocess.run(["sqlite3", db], input=sql.encode("utf-8"), check=True, timeout=60)
        con = sqlite3.connect(db)
        self.assertEqual(con.execute("SELECT name FROM sqlite_master").fetchall(), [])
        con.close()
        rc, sql, err = self.kit("sql", "T")
        self.assertEqual(rc, 0)
        self.assertTrue(sql.endswith("COMMIT;\n"))


if __name__ == "__main__":
    unittest.main()
