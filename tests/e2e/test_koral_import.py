"""koral's batch phase end to end: wildcard and response-file imports,
-zap, -h, failures, on tables made by python3-dbf and checked with
python3-dbfread."""
import os
import pty
import shutil
import struct
import subprocess
import tempfile
import unittest

import dbf
import dbfread

BUILD = os.environ.get("KORAL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
KORAL = os.path.abspath(os.path.join(BUILD, "src", "dict", "koral"))
DBFKIT = os.path.abspath(os.path.join(BUILD, "src", "dbfkit", "dbfkit"))

USAGE = ("\n\tUsage:\tKORAL  [-i -zap *.dbf @respfile -h /h -?]"
         "\n\n\t\t-i        to reindex.\t"
         "\n\t\t-zap      to empty the system to restart.\t"
         "\n\t\t*.dbf     to import all of the local .dbf files.\t"
         "\n\t\t@afile    to import .dbfs via a response file.\t"
         "\n\t\t          add a '&' in the leftmost column to void input lines."
         "\n\t\t-h /h -?  for this help.  See the manual for more help.\t"
         "\n\tVersion 1.00    Compiled Jun 04 1992.\t\t\t\n")

# Said on standard error when arguments were worked off without a terminal.
SKIPPED = "koral: no terminal: the command line's work is done, the full-screen phase was skipped\n"

UNABLE = "\nUnable to open the specified file.  Press a key to continue."


class KoralCase(unittest.TestCase):
    """Each test runs in its own empty directory."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="koral_e2e_")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def make_table(self, name, layout, rows=()):
        """A dBASE III table written by python3-dbf; returns its fields as
        python3-dbfread reads them back."""
        t = dbf.Table(self.path(name), layout, dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for r in rows:
            t.append(r)
        t.close()
        return self.fields_of(name)

    def fields_of(self, name):
        return [(f.name, f.type, f.length, f.decimal_count)
                for f in dbfread.DBF(self.path(name), load=False).fields]

    def write(self, name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(self.path(name), mode) as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def koral(self, *args, stdin=subprocess.DEVNULL):
        """Runs koral in the scratch directory; standard input is not a
        terminal, so key waits must not hang. The closing note that the
        full-screen phase was skipped (checked by the Terminal tests) is
        taken off standard error."""
        p = subprocess.run([KORAL, *args], cwd=self.dir, stdin=stdin,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        err = p.stderr.decode("latin-1")
        if err.endswith(SKIPPED):
            err = err[:-len(SKIPPED)]
        return p.returncode, p.stdout.decode("latin-1"), err

    def entries(self):
        """The dictionary as (entrynum, dbfname, fieldname, type, width,
        decimals) tuples in record order, read by python3-dbfread."""
        t = dbfread.DBF(self.path("DBFDATA.DBF"), load=True)
        layout = [(f.name, f.type, f.length, f.decimal_count) for f in t.fields]
        self.assertEqual(layout, [("ENTRYNUM", "N", 5, 0), ("DBFNAME", "C", 13, 0),
                                  ("FIELDNAME", "C", 10, 0), ("FIELDTYPE", "C", 1, 0),
                                  ("WIDTH", "N", 3, 0), ("DECIMALS", "N", 2, 0)])
        self.assertEqual(t.deleted, [])
        return [(r["ENTRYNUM"], r["DBFNAME"], r["FIELDNAME"], r["FIELDTYPE"],
                 r["WIDTH"], r["DECIMALS"]) for r in t.records]

    def expected(self, tables):
        """Entries for the tables in import order: (dictionary name, fields)."""
        out = []
        for name, fields in tables:
            for f in fields:
                out.append((len(out) + 1, name, f[0], f[1], f[2], f[3]))
        return out

    def assertIndexesAgree(self):
        """The three dictionary indexes hold exactly the table's entries."""
        p = subprocess.run([DBFKIT, "check", "DBFDATA", "DBFDAT1", "DBFDAT2", "DBFDAT3"], cwd=self.dir,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(p.returncode, 0, p.stdout.decode("latin-1"))

    def assertNoEscapes(self, *texts):
        for t in texts:
            self.assertNotIn("\x1b", t)


class WildcardImport(KoralCase):
    def setUp(self):
        super().setUp()
        self.orders = self.make_table(
            "ORDERS.DBF", "ordnum N(6,0); cust C(20); odate D; paid L; note M; amount N(9,2)",
            [(1, "Smith", None, True, "a memo", 12.5)])
        self.customer = self.make_table("customer.dbf", "custno N(5,0); name C(30); city C(25)")
        self.items = self.make_table("Items.dbf", "code C(8); qty N(4,0)")
        # Reserved name: must be skipped, never opened.
        self.write("DBFNAMES.DBF", b"not a table")

    def test_every_table_every_field_once_in_name_order(self):
        rc, out, err = self.koral("*.dbf")
        self.assertEqual(rc, 0)
        self.assertEqual(err, "")
        order = sorted(["ORDERS.DBF", "customer.dbf", "Items.dbf"])
        fields = {"ORDERS.DBF": self.orders, "customer.dbf": self.customer, "Items.dbf": self.items}
        want = self.expected([(n.split(".")[0].upper(), fields[n]) for n in order])
        self.assertEqual(self.entries(), want)
        self.assertEqual(out, "\n\tEntry # 1\t*.dbf" + "".join(" %s " % n for n in order)
                         + "\n\t %d entries.\t" % len(want) + USAGE)
        self.assertNoEscapes(out, err)
        # The import made the three indexes and kept them current.
        self.assertIndexesAgree()

    def test_second_run_numbers_on_and_skips_the_dictionary(self):
        self.koral("ORDERS*")
        rc, out, err = self.koral("*.DBF")
        self.assertEqual(rc, 0)
        order = sorted(["ORDERS.DBF", "customer.dbf", "Items.dbf"])
        fields = {"ORDERS.DBF": self.orders, "customer.dbf": self.customer, "Items.dbf": self.items}
        want = self.expected([("ORDERS", self.orders)] +
                             [(n.split(".")[0].upper(), fields[n]) for n in order])
        self.assertEqual(self.entries(), want)
        self.assertTrue(out.startswith("\n\tEntry # %d\t*.DBF " % len(self.orders)))
        self.assertNotIn("DBFDATA", out)

    def test_zap_then_import_starts_from_one(self):
        self.koral("*.dbf")
        for n in ("DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"):
            self.write(n, b"old index")
        rc, out, err = self.koral("-zap", "Items*")
        self.assertEqual(rc, 0)
        self.assertEqual(err, "")
        self.assertEqual(self.entries(), self.expected([("ITEMS", self.items)]))
        # The old indexes went with the old table; the new ones hold the new entries.
        self.assertIndexesAgree()
        self.assertEqual(out, "\n\tEntry # 1\tItems* Items.dbf \n\t 2 entries.\t" + USAGE)

    def test_zap_alone_leaves_an_empty_dictionary(self):
        self.koral("*.dbf")
        rc, out, err = self.koral("-zap")
        self.assertEqual((rc, out, err), (0, USAGE, ""))
        self.assertEqual(self.entries(), [])

    def test_help_after_other_arguments(self):
        rc, out, err = self.koral("-i", "Items*", "-h", "-zap", "ORDERS*")
        self.assertEqual(rc, 0)
        self.assertEqual(out, "\n\tEntry # 1\tItems* Items.dbf \n\t 2 entries.\t" + USAGE)
        self.assertEqual(self.entries(), self.expected([("ITEMS", self.items)]))

    def test_help_spellings_and_ignored_arguments(self):
        for args in (["-h"], ["/h"], ["-?"], ["-I", "-ZAP", "-H", "nothing"]):
            rc, out, err = self.koral(*args)
            self.assertEqual((rc, out, err), (0, USAGE, ""), args)
        self.assertFalse(os.path.exists(self.path("DBFDATA.DBF")))

    def test_lower_case_paths_find_upper_case_files(self):
        # A table named without extension, as an expanded shell wildcard names
        # tables one by one.
        rc, out, err = self.koral("orders", "items.dbf")
        self.assertEqual(rc, 0)
        self.assertEqual(self.entries(), self.expected([("ORDERS", self.orders), ("ITEMS", self.items)]))
        self.assertEqual(out, "\n\tEntry # 1\torders\n\tEntry # %d\titems.dbf" % len(self.orders) + USAGE)

    def test_no_match(self):
        rc, out, err = self.koral("*.xyz")
        self.assertEqual(rc, 0)
        self.assertEqual(err, "\n*.xyz was not found.  Tap a key to continue. ")
        self.assertEqual(out, USAGE)

    def test_corrupt_and_truncated_tables_among_good_ones(self):
        good = self.read("Items.dbf")
        bad = {"BAD.DBF": b"this is a text file, not a table\n" * 3,
               "CUT.DBF": good[:45],
               "ZERO.DBF": b""}
        for n, data in bad.items():
            self.write(n, data)
        rc, out, err = self.koral("*.DBF")
        self.assertEqual(rc, 0)
        self.assertEqual(err.count(UNABLE), 3)
        for n, data in bad.items():
            self.assertEqual(self.read(n), data, n)
        order = sorted(["ORDERS.DBF", "customer.dbf", "Items.dbf"])
        fields = {"ORDERS.DBF": self.orders, "customer.dbf": self.customer, "Items.dbf": self.items}
        self.assertEqual(self.entries(),
                         self.expected([(n.split(".")[0].upper(), fields[n]) for n in order]))
        for n in sorted(list(bad) + order):
            self.assertIn(" %s " % n, out)

    def test_table_without_fields_and_table_with_records_cut_short(self):
        # A header that declares no field at all: a valid, empty structure.
        header = bytes([3, 92, 2, 19]) + struct.pack("<IHH", 0, 33, 1) + bytes(20) + b"\r"
        self.write("NOFIELDS.DBF", header + b"\x1a")
        # A table whose record area ends early: its structure is complete.
        t = dbf.Table(self.path("SHORT.DBF"), "code C(10); qty N(5,0)", dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for i in range(40):
            t.append(("c%d" % i, i))
        t.close()
        short_fields = self.fields_of("SHORT.DBF")
        cut = self.read("SHORT.DBF")[:-250]
        self.write("SHORT.DBF", cut)
        rc, out, err = self.koral("NOFIELDS*", "SHORT*")
        self.assertEqual(rc, 0)
        self.assertEqual(self.entries(), self.expected([("SHORT", short_fields)]))
        self.assertEqual(self.read("NOFIELDS.DBF"), header + b"\x1a")
        self.assertEqual(self.read("SHORT.DBF"), cut)
        self.assertEqual(out, "\n\tEntry # 1\tNOFIELDS* NOFIELDS.DBF \n\t 0 entries.\t"
                         "\n\tEntry # 1\tSHORT* SHORT.DBF \n\t 2 entries.\t" + USAGE)

    def test_key_waits_read_a_pipe_and_go_on(self):
        self.write("BAD.DBF", b"junk")
        p = subprocess.run([KORAL, "BAD*", "*.none", "Items*"], cwd=self.dir, input=b"\n",
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(self.entries(), self.expected([("ITEMS", self.items)]))

    def test_other_type_letters_are_stored_as_c(self):
        self.make_table("ODD.DBF", "a C(8); b C(4); c N(3,0)")
        data = bytearray(self.read("ODD.DBF"))
        data[32 + 11] = ord("B")   # first field: a type no dBASE III table has
        data[64 + 11] = ord("I")
        self.write("ODD.DBF", bytes(data))
        rc, out, err = self.koral("ODD*")
        self.assertEqual(rc, 0)
        self.assertEqual([e[2:4] for e in self.entries()], [("A", "C"), ("B", "C"), ("C", "N")])


class ResponseFiles(KoralCase):
    def setUp(self):
        super().setUp()
        self.alpha = self.make_table("ALPHA.DBF", "a1 C(4); a2 N(5,1)")
        self.beta = self.make_table("beta.dbf", "b1 D")
        self.gamma = self.make_table("GAMMA.DBF", "g1 L; g2 M")

    def test_lines_voided_lines_and_the_bak_rename(self):
        self.write("LIST.BAK", "older response file\n")
        text = ("alpha\r\n"
                "&beta\r\n"
                "gamma & a comment after a blank\r\n"
                "BETA\r\n"
                "*.DBF &\r\n"
                "gamma")          # last line without a line end
        self.write("list.rsp", text)
        rc, out, err = self.koral("@list.rsp")
        self.assertEqual(rc, 0)
        amp = "no table name holds \"&\" (one in the first column voids a line).\t\n"
        self.assertEqual(err, "\n\tUsing the response file: list.rsp\t\n"
                              "\n\tLine 3 skipped: " + amp + "\n\tLine 5 skipped: " + amp)
        self.assertEqual(self.entries(), self.expected(
            [("ALPHA", self.alpha), ("BETA", self.beta), ("GAMMA", self.gamma)]))
        self.assertFalse(os.path.exists(self.path("list.rsp")))
        self.assertEqual(self.read("LIST.BAK"), text.encode())
        self.assertEqual(out, "\n\tEntry # 1\tALPHA\n\tEntry # 2\tBETA\n\tEntry # 3\tGAMMA" + USAGE)

    def test_wildcard_line_in_lower_case(self):
        self.write("r.txt", "*.dbf\n")
        rc, out, err = self.koral("@r.txt")
        self.assertEqual(rc, 0)
        self.assertEqual(self.entries(), self.expected(
            [("ALPHA", self.alpha), ("GAMMA", self.gamma), ("BETA", self.beta)]))
        self.assertTrue(os.path.exists(self.path("r.BAK")))

    def test_over_long_line(self):
        text = "alpha\n" + "x" * 121 + "\nbeta\n"
        self.write("long.lst", text)
        rc, out, err = self.koral("@long.lst", "-i")
        self.assertEqual(rc, 0)
        self.assertTrue(err.endswith("\nError:  pathname over 120 characters.  Press a key to continue."
                                     "\n\tRebuilding DBFDATA indices.  Please wait ...\t\n\tDBFDAT1 \tDBFDAT2 \tDBFDAT3 \t\n"),
                        err)
        self.assertEqual(self.read("long.lst"), text.encode())
        self.assertFalse(os.path.exists(self.path("long.BAK")))
        self.assertEqual(self.entries(), self.expected([("ALPHA", self.alpha)]))

    def test_line_of_120_characters(self):
        sub = "S" * (120 - len("/ALPHA.DBF"))
        os.mkdir(self.path(sub))
        os.rename(self.path("ALPHA.DBF"), self.path(sub + "/ALPHA.DBF"))
        self.write("r", sub + "/alpha.dbf\n")
        rc, out, err = self.koral("@r")
        self.assertEqual((rc, err), (0, "\n\tUsing the response file: r\t\n"))
        self.assertEqual(self.entries(), self.expected([("ALPHA", self.alpha)]))

    def test_missing_response_file(self):
        rc, out, err = self.koral("@nosuch.lst", "ALPHA*")
        self.assertEqual(rc, 0)
        self.assertEqual(err, "Couldn't open the response file: nosuch.lst.  Press Enter.\n")
        self.assertEqual(out, "\n\tEntry # 1\tALPHA* ALPHA.DBF \n\t 2 entries.\t" + USAGE)
        rc, out, err = self.koral("@a_response_file_name_too_long.lst")
        self.assertEqual(err, "Couldn't open the response file: (oversize).  Press Enter.\n")


class Terminal(KoralCase):
    def test_without_a_terminal(self):
        # No arguments: nothing to do without a screen; status 1, no usage.
        p = subprocess.run([KORAL], cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=60)
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stdout, b"")
        self.assertIn(b"koral: the dictionary screen needs a terminal", p.stderr)
        self.assertFalse(os.path.exists(self.path("DBFDATA.DBF")))
        # Arguments: their work, the note on standard error, status 0.
        fields = self.make_table("PARTS.DBF", "partno C(8); price N(8,2)")
        p = subprocess.run([KORAL, "*.dbf"], cwd=self.dir, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertTrue(p.stderr.decode().endswith(SKIPPED), p.stderr)
        self.assertEqual(self.entries(), self.expected([("PARTS", fields)]))

    def test_a_dbfdata_of_other_fields_is_refused_and_left_alone(self):
        self.make_table("DBFDATA.DBF", "invno N(6,0); amount N(9,2)", [(1, 9.5)])
        self.make_table("PARTS.DBF", "partno C(8)")
        before = self.read("DBFDATA.DBF")
        for args in (["PARTS.DBF"], ["-zap"], ["-i"], ["@list"]):
            p = subprocess.run([KORAL, *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
            self.assertEqual(p.returncode, 1, args)
            self.assertEqual(p.stdout, b"", args)
            self.assertIn(b"DBFDATA.DBF is not a koral dictionary: it holds INVNO N(6,0), AMOUNT N(9,2) where",
                          p.stderr, args)
            self.assertEqual(self.read("DBFDATA.DBF"), before, args)
            self.assertEqual(sorted(os.listdir(self.dir)), ["DBFDATA.DBF", "PARTS.DBF"], args)

    def test_usage_clears_the_screen_only_on_a_terminal(self):
        master, slave = pty.openpty()
        p = subprocess.Popen([KORAL, "-h"], cwd=self.dir, stdin=subprocess.DEVNULL,
                             stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)
        data = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
        os.close(master)
        self.assertEqual(p.wait(timeout=60), 0)
        p.stderr.close()
        text = data.decode("latin-1")
        self.assertTrue(text.startswith("\x1b[H\x1b[2J"), repr(text[:20]))
        # The terminal turns each line feed into CR LF.
        self.assertEqual(text[len("\x1b[H\x1b[2J"):].replace("\r\n", "\n"), USAGE)



class SeveralAtOnce(KoralCase):
    """Real koral processes started together on one directory."""

    def test_first_runs_and_imports_at_once_keep_every_entry_once(self):
        tables = {}
        for i in range(4):
            name = "T%d.DBF" % i
            tables[name] = self.make_table(name, "; ".join("T%dF%d C(%d)" % (i, k, k + 1) for k in range(3 + i)))
        for rnd in range(10):
            for n in ("DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"):
                if os.path.exists(self.path(n)):
                    os.remove(self.path(n))
            procs = [subprocess.Popen([KORAL, name], cwd=self.dir, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                     for name in tables for _ in range(2)]
            errs = [p.communicate(timeout=60)[1] for p in procs]
            self.assertEqual([p.returncode for p in procs], [0] * len(procs))
            self.assertEqual(errs, [SKIPPED.encode()] * len(procs))
            got = self.entries()
            numbers = [e[0] for e in got]
            self.assertEqual(sorted(numbers), list(range(1, len(got) + 1)), "round %d" % rnd)
            want = sorted((name.split(".")[0], f[0]) for name, fields in tables.items() for f in fields for _ in range(2))
            self.assertEqual(sorted((e[1], e[2]) for e in got), want, "round %d" % rnd)
            self.assertIndexesAgree()

if __name__ == "__main__":
    unittest.main()
