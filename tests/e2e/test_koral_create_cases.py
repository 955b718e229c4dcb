"""Create, Excise, Zap and the menu's import end to end in tmux (80x25), as
a table of cases: each case gives the files, the keys, and what must then
be on disk (read back by python3-dbfread, ogrinfo and dbfkit). The
database line names the table the operations act on; Create keeps a
lower-case shapefile's table name; a long name never stands for a shorter
table; every entry of a database counts; the entry screen refuses widths a
table cannot hold and Create lists what it would change; Zap, Excise and
Create ask first; a re-import asks whether to replace or add."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from test_koral_menu import BUILD, KORAL, MenuCase  # noqa: E402
from require import optional_tool  # noqa: E402
import tmuxh  # noqa: E402

import dbf  # noqa: E402
import dbfread  # noqa: E402

DBFKIT = os.path.abspath(os.path.join(BUILD, "src", "dbfkit", "dbfkit"))
ASAN = {"ASAN_OPTIONS": "detect_leaks=0"}
DICT_FILES = {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}


class Cases(MenuCase):
    def start(self, *args, wait="entries"):
        self.s = tmuxh.Session([KORAL, *args], cwd=self.dir, env=ASAN)
        self.s.wait_for(wait, timeout=10)
        return self.s

    def back(self):
        self.s.wait_gone("Create the selected .dbf", timeout=10)
        self.s.wait_for(" entries", timeout=10)

    def entries(self, name="DBFDATA.DBF"):
        return sorted(((r["ENTRYNUM"], r["DBFNAME"], r["FIELDNAME"]) for r in dbfread.DBF(self.path(name))))

    def records(self, name):
        return len(dbfread.DBF(self.path(name)))

    def files(self):
        return set(os.listdir(self.dir)) - DICT_FILES

    def dictionary(self, rows):
        """DBFDATA written by python3-dbf with the rows (entry, table, field, type, width, dec)."""
        t = dbf.Table(self.path("DBFDATA.DBF"),
                      "ENTRYNUM N(5,0); DBFNAME C(13); FIELDNAME C(10); FIELDTYPE C(1); WIDTH N(3,0); DECIMALS N(2,0)",
                      dbf_type="db3")
        t.open(dbf.READ_WRITE)
        for r in rows:
            t.append(r)
        t.close()

    # 1. The database line shows the highlighted row's table from the first screen on.
    def test_first_screen_names_the_table_the_menu_acts_on(self):
        self.copy_example("CUSTOMER.DBF")
        s = self.start("CUSTOMER.DBF")
        self.assertEqual(s.screen()[3][:34], " " * 21 + "CUSTOMER     ")
        s.send("Escape")
        self.assertEqual(s.wait_exit(10), 0)

    # 6. Each of Zap, Excise and Create asks first, No preselected: Enter keeps everything.
    def test_zap_excise_and_create_ask_and_enter_answers_no(self):
        self.copy_example("CUSTOMER.DBF")
        self.start("CUSTOMER.DBF")
        with open(self.path("CUSTOMER.DBF"), "rb") as f:
            table = f.read()
        before = self.entries()
        for letter, question in (("z", "Zap: remove all 8 entries of the dictionary?"),
                                 ("e", "Excise CUSTOMER: remove its 8 entries?"),
                                 ("c", "Create CUSTOMER.DBF from its 8 entries?")):
            self.menu(letter)
            self.s.wait_for(question, timeout=10)
            if letter == "c":
                self.s.wait_for("The table there now, with its 10 records, becomes CUSTOMER.DBK.")
            self.s.send("Enter")
            self.back()
            self.assertEqual(self.entries(), before, letter)
            self.assertEqual(self.files(), {"CUSTOMER.DBF"}, letter)
            with open(self.path("CUSTOMER.DBF"), "rb") as f:
                self.assertEqual(f.read(), table, letter)
        # Yes to Zap: the emptied dictionary stays as DBFDATA.DBK.
        self.menu("z")
        self.s.wait_for("Zap: remove all 8 entries", timeout=10)
        self.s.type("y")
        self.s.wait_for("No entries", timeout=10)
        self.assertEqual(self.entries(), [])
        self.assertEqual(self.entries("DBFDATA.DBK"), before)

    # 2. and 5. A lower-case shapefile's table: Create lists the fields it
    # changes, keeps the name parcels.dbf, names its backup parcels.dbk,
    # and ogrinfo still finds the attributes.
    def test_lower_case_shapefile_keeps_its_table(self):
        ogr2ogr, ogrinfo = optional_tool("ogr2ogr"), optional_tool("ogrinfo")
        if not ogr2ogr or not ogrinfo:
            self.skipTest("gdal-bin is not installed")
        with open(self.path("in.geojson"), "w") as f:
            f.write('{"type":"FeatureCollection","features":['
                    '{"type":"Feature","properties":{"name":"north","area":12.5},'
                    '"geometry":{"type":"Point","coordinates":[1,2]}}]}')
        subprocess.run([ogr2ogr, "-f", "ESRI Shapefile", "parcels.shp", "in.geojson"], cwd=self.dir, check=True,
                       capture_output=True, timeout=60)
        os.unlink(self.path("in.geojson"))
        before = self.fields_of("parcels.dbf")
        self.assertIn(("area", "N", 24, 15), [(n.lower(), t, w, d) for n, t, w, d in before])
        self.start("parcels.dbf")
        self.s.wait_for("PARCELS")
        self.menu("c")
        self.s.wait_for("becomes AREA N(19,15)", timeout=10)
        self.s.type("y")
        self.s.wait_for("Create parcels.dbf from its 2 entries?", timeout=10)
        self.s.type("y")
        self.back()
        self.s.wait_until(lambda _: os.path.exists(self.path("parcels.dbk")), what="the backup")
        names = self.files()
        self.assertIn("parcels.dbf", names)
        self.assertNotIn("PARCELS.DBF", names)
        self.assertNotIn("PARCELS.DBK", names)
        self.assertEqual(self.fields_of("parcels.dbk"), before)
        self.assertEqual(self.fields_of("parcels.dbf"), [("NAME", "C", 80, 0), ("AREA", "N", 19, 15)])
        out = subprocess.run([ogrinfo, "-so", "-al", "parcels.shp"], cwd=self.dir, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("NAME: String (80.0)", out.stdout)
        self.assertIn("AREA: Real (19.15)", out.stdout)

    # 3. A 13-character name acts on its own table, never on the shorter one.
    def test_long_name_creates_its_own_table_only(self):
        self.copy_example("CUSTOMER.DBF")
        shutil.copy(self.path("CUSTOMER.DBF"), self.path("customer_accounts.dbf"))
        with open(self.path("CUSTOMER.DBF"), "rb") as f:
            customer = f.read()
        self.start("customer_accounts.dbf")
        self.s.wait_for("CUSTOMER_ACCO")
        self.menu("c")
        self.s.wait_for("Create customer_accounts.dbf from its 8 entries?", timeout=10)
        self.s.type("y")
        self.back()
        self.s.wait_until(lambda _: os.path.exists(self.path("customer_accounts.dbk")), what="the backup")
        with open(self.path("CUSTOMER.DBF"), "rb") as f:
            self.assertEqual(f.read(), customer)
        self.assertEqual(self.records("customer_accounts.dbf"), 0)
        self.assertEqual(self.records("customer_accounts.dbk"), 10)
        self.assertEqual(self.files(), {"CUSTOMER.DBF", "customer_accounts.dbf", "customer_accounts.dbk"})

    # 4. An entry added after another database's counts in Create, compare and sql.
    def test_every_entry_of_a_database_counts(self):
        self.copy_example("CUSTOMER.DBF")
        fields = self.fields_of("CUSTOMER.DBF")
        rows = [(i + 1, "CUSTOMER", n, t, w, d) for i, (n, t, w, d) in enumerate(fields)]
        rows += [(len(rows) + 1, "OTHER", "X", "C", 1, 0), (len(rows) + 2, "CUSTOMER", "EMAIL", "C", 40, 0)]
        self.dictionary(rows)
        out = subprocess.run([DBFKIT, "compare"], cwd=self.dir, capture_output=True, text=True, timeout=60)
        self.assertEqual(out.returncode, 1, out.stdout)
        self.assertIn("CUSTOMER: field EMAIL C(40) only in the dictionary", out.stdout)
        out = subprocess.run([DBFKIT, "sql", "--dictionary", "CUSTOMER"], cwd=self.dir, capture_output=True,
                             text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn('"EMAIL" TEXT', out.stdout)
        self.start(wait="10 entries")
        self.s.wait_for("CUSTOMER")
        self.menu("c")
        self.s.wait_for("from its 9 entries?", timeout=10)
        self.s.type("y")
        self.back()
        self.s.wait_until(lambda _: os.path.exists(self.path("CUSTOMER.DBK")), what="the backup")
        self.assertEqual(self.fields_of("CUSTOMER.DBF"), fields + [("EMAIL", "C", 40, 0)])

    # 5. The entry screen refuses a C wider than 254 and decimals that do not fit.
    def test_entry_screen_refuses_what_a_table_cannot_hold(self):
        self.copy_example("PARTS.DBF")
        s = self.start("PARTS.DBF")
        before = self.entries()
        for field_type, width, dec, message in (("C", "300", None, "Valid Responses are 1 thru 254"),
                                                ("N", "3", "5", "Valid Responses are 0 thru 1")):
            s.send("F2")
            s.wait_for("Esc Exit")
            s.type("NEWTAB")
            s.send("Enter")
            s.type("F")
            s.send("Enter")
            s.wait_for("\u2502C\u2502")
            s.type(field_type)
            s.send("DC", "DC", "DC")
            s.type(width)
            s.send("Enter")
            if dec is not None:
                s.send("DC", "DC")
                s.type(dec)
                s.send("Enter")
            s.wait_for(message, timeout=10)
            s.send("Enter")
            s.wait_gone(message)
            s.send("Escape")
            s.wait_for("F2 Add.  ESCape exits")
        self.assertEqual(self.entries(), before)

    # 7. The menu's import of a table that has entries asks: replace, add again or cancel.
    def test_reimport_asks_replace_add_or_cancel(self):
        self.copy_example("CUSTOMER.DBF")
        self.start("CUSTOMER.DBF")
        first = self.entries()
        self.assertEqual(len(first), 8)
        for key, count in (("c", 8), ("r", 8), ("a", 16)):
            self.menu("i")
            self.s.wait_for("Database Name, Press <F1> for a list of choices")
            self.s.type("customer")
            self.s.send("Enter")
            self.s.wait_for("CUSTOMER has 8 entries already.", timeout=10)
            self.s.type(key)
            if key != "c":
                self.s.wait_for("Please press Enter.", timeout=10)
                self.s.send("Enter")
            self.back()
            now = self.entries()
            self.assertEqual(len(now), count, key)
            self.assertEqual({e[1] for e in now}, {"CUSTOMER"})
            if key == "c":
                self.assertEqual(now, first)
            first = now if key != "r" else first


if __name__ == "__main__":
    unittest.main()
