"""The example tables: make_examples writes valid dBASE III PLUS files that
an independent reader (dbfread) opens, with every field type, and the copies
committed in examples/ are its current output (apart from the header date)."""
import os
import subprocess
import tempfile
import unittest

import dbfread

from require import require_tool

BUILD = os.environ.get("KORAL_BUILD", "build")
SOURCE = os.environ.get("KORAL_SOURCE", ".")
TOOL = os.path.join(BUILD, "tools", "make_examples", "make_examples")


def without_date(data):
    return data[:1] + b"\0\0\0" + data[4:]


class ExampleTables(unittest.TestCase):
    def setUp(self):
        require_tool(os.path.exists(TOOL), "make_examples (built with the tests)")
        self.dir = tempfile.mkdtemp()
        subprocess.run([TOOL, self.dir], check=True)

    def test_tables_open_elsewhere_with_every_field_type(self):
        types = set()
        for name in ("CUSTOMER", "PARTS", "ORDERS"):
            path = os.path.join(self.dir, name + ".DBF")
            table = dbfread.DBF(path, load=True)
            self.assertTrue(5 <= len(table.records) <= 20, name)
            types |= {f.type for f in table.fields}
            data = open(path, "rb").read()
            hl = int.from_bytes(data[8:10], "little")
            rl = int.from_bytes(data[10:12], "little")
            count = int.from_bytes(data[4:8], "little")
            self.assertEqual(hl, 33 + 32 * len(table.fields))
            self.assertEqual(len(data), hl + count * rl + 1)
            self.assertEqual(data[-1], 0x1A)
            self.assertEqual(data[0], 0x83 if name == "ORDERS" else 0x03)
        self.assertEqual(types, set("CNFDLM"))
        # CUSTOMER is in code page 850 and says so; dbfread reads its letters.
        customers = dbfread.DBF(os.path.join(self.dir, "CUSTOMER.DBF"), load=True)
        self.assertEqual(customers.encoding, "cp850")
        names = [r["NAME"] for r in customers.records]
        self.assertIn("Øresund Værktøj ApS", names)
        self.assertIn("Fábrica São João Ltda.", names)
        orders = dbfread.DBF(os.path.join(self.dir, "ORDERS.DBF"), load=True)
        notes = [r["NOTES"] for r in orders.records if r["NOTES"]]
        self.assertTrue(any("\r\n" in n for n in notes))

    def test_committed_examples_are_current(self):
        for name in ("CUSTOMER.DBF", "PARTS.DBF", "ORDERS.DBF", "ORDERS.DBT"):
            made = open(os.path.join(self.dir, name), "rb").read()
            kept = open(os.path.join(SOURCE, "examples", name), "rb").read()
            if name.endswith(".DBF"):
                made, kept = without_date(made), without_date(kept)
            self.assertEqual(made, kept, name + ": run make_examples examples")


if __name__ == "__main__":
    unittest.main()
