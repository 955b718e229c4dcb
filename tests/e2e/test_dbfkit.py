"""End-to-end tests of dbfkit: its commands on tables written by an
independent dBASE writer and by hand, the index files it writes read back
by a reader written here from the file format, and `check` on index files
built here in shapes other tools produce, sound and damaged.

The helpers at the top (table and index writers, the index reader) are also
used by test_dbfkit_bad_input.py.
"""
import datetime
import os
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("KORAL_BUILD", "")
DBFKIT = os.path.join(BUILD, "src", "dbfkit", "dbfkit")


# --- running the tool -----------------------------------------------------------

def run(cwd, *args, stdin=subprocess.DEVNULL, timeout=60):
    """Runs dbfkit in cwd; returns (exit code, stdout, stderr) as text."""
    p = subprocess.run([DBFKIT, *args], cwd=cwd, stdin=stdin, capture_output=True,
                       timeout=timeout)
    return (p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1"))


def assert_no_sanitizer_report(test, err):
    test.assertNotIn("Sanitizer", err)
    test.assertNotIn("runtime error:", err)


# --- tables, written from the file format ----------------------------------------

def field_bytes(ftype, width, dec, value):
    if value is None:
        return b" " * width
    if ftype == "C":
        return value.encode("latin-1").ljust(width)[:width]
    if ftype in "NF":
        text = f"{value:.{dec}f}" if dec else str(int(value))
        assert len(text) <= width
        return text.rjust(width).encode()
    if ftype == "D":
        return value.strftime("%Y%m%d").encode()
    if ftype == "L":
        return b"T" if value else b"F"
    if ftype == "M":
        return str(value).rjust(width).encode()
    raise ValueError(ftype)


def dbf_bytes(fields, records, deleted=(), version=None):
    """A dBASE III PLUS table: fields are (name, type, width, decimals), records
    tuples of Python values (None = empty), deleted a set of record numbers."""
    if version is None:
        version = 0x83 if any(f[1] == "M" for f in fields) else 0x03
    hl = 33 + 32 * len(fields)
    rl = 1 + sum(f[2] for f in fields)
    out = bytearray(struct.pack("<BBBBIHH20x", version, 126, 1, 5, len(records), hl, rl))
    for name, ftype, width, dec in fields:
        out += name.encode().ljust(11, b"\0") + ftype.encode() + b"\0" * 4
        out += bytes([width, dec]) + b"\0" * 14
    out += b"\r"
    for number, rec in enumerate(records, 1):
        out += b"*" if number in deleted else b" "
        for (name, ftype, width, dec), value in zip(fields, rec):
            out += field_bytes(ftype, width, dec, value)
    out += b"\x1a"
    return bytes(out)


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


# The table most tests use: duplicates in NAME and CITY, negative and empty
# amounts, empty dates, deleted records, mixed case.
PEOPLE_FIELDS = [("NAME", "C", 10, 0), ("CITY", "C", 12, 0), ("AMOUNT", "N", 9, 2),
                 ("BORN", "D", 8, 0), ("OK", "L", 1, 0)]
D = datetime.date
PEOPLE = [
    ("Miller", "Bonn", 12.5, D(1970, 1, 1), True),
    ("adams", "Aachen", -3.0, D(1992, 3, 4), False),
    ("Zeller", "Bonn", 0.0, None, True),
    ("Miller", "Cologne", 1234.56, D(1969, 12, 31), False),
    ("Baker", "Aachen", -250.75, D(2000, 1, 1), True),
    ("", "Essen", None, D(1850, 6, 30), None),
    ("ADAMS", "Bonn", 99.99, D(1992, 3, 4), True),
    ("Young", "Dortmund", -3.0, D(2026, 2, 28), False),
]
PEOPLE_DELETED = {3, 6}


def julian(d):
    return d.toordinal() + 1721425 if d else 0


def write_people(directory, name="PEOPLE.DBF"):
    write_file(os.path.join(directory, name), dbf_bytes(PEOPLE_FIELDS, PEOPLE, PEOPLE_DELETED))


# --- index files ----------------------------------------------------------------

def char_key(text, length):
    return text.encode("latin-1").ljust(length)[:length]


def num_key(value):
    v = float(value or 0.0)
    return struct.pack("<d", v + 0.0)


def group_len(key_len):
    return (8 + key_len + 3) // 4 * 4


def ndx_bytes(expr, key_type, key_len, unique, entries, leaf_size=None, fanout=None,
              reverse_blocks=False, tail_blocks=0, empty_leaf_after=None):
    """An index file holding entries [(key bytes, record)] in the given order,
    as a tree of leaves of leaf_size entries and interior nodes of fanout
    children; reverse_blocks puts the root in block 1 and the leaves last;
    empty_leaf_after=i adds a leaf with no entries (as deletions leave it,
    its separator the last key before it) after leaf i."""
    G = group_len(key_len)
    M = 504 // G
    leaf_size = leaf_size or M
    fanout = fanout or M + 1
    chunks = lambda seq, n: [seq[i:i + n] for i in range(0, len(seq), n)]
    level = [{"entries": c} for c in chunks(entries, leaf_size)] or [{"entries": []}]
    if empty_leaf_after is not None:
        i = empty_leaf_after
        level.insert(i + 1, {"entries": [], "stale": level[i]["entries"][-1][0]})
    nodes = list(level)
    while len(level) > 1:
        level = [{"children": c} for c in chunks(level, fanout)]
        nodes += level
    root = level[0]
    order = list(reversed(nodes)) if reverse_blocks else nodes
    for number, node in enumerate(order, 1):
        node["block"] = number

    def max_key(node):
        if "stale" in node:
            return node["stale"]
        return node["entries"][-1][0] if "entries" in node else max_key(node["children"][-1])

    blocks = []
    for node in order:
        data = bytearray(512)
        if "entries" in node:
            struct.pack_into("<I", data, 0, len(node["entries"]))
            for i, (key, rec) in enumerate(node["entries"]):
                struct.pack_into("<II", data, 4 + i * G, 0, rec)
                data[4 + i * G + 8:4 + i * G + 8 + key_len] = key
        else:
            kids = node["children"]
            struct.pack_into("<I", data, 0, len(kids) - 1)
            for i, child in enumerate(kids):
                struct.pack_into("<I", data, 4 + i * G, child["block"])
                if i < len(kids) - 1:
                    data[4 + i * G + 8:4 + i * G + 8 + key_len] = max_key(child)
        blocks.append(bytes(data))
    header = bytearray(512)
    struct.pack_into("<IIIHHHHHBB", header, 0, root["block"], len(blocks) + 1, 0, key_len, M,
                     key_type, G, 0, 0, 1 if unique else 0)
    header[24:24 + len(expr)] = expr.encode()
    return bytes(header) + b"".join(blocks) + bytes(512) * tail_blocks


def read_ndx(path):
    """Reads an index file by the format alone: its header fields and its
    entries in tree order; fails the caller's assertions on a bad layout."""
    data = read_file(path)
    root, nblocks, _, K, M, key_type, G = struct.unpack_from("<IIIHHHH", data, 0)
    header = {"root": root, "blocks": nblocks, "K": K, "M": M, "type": key_type, "G": G,
              "unique": data[23], "expr": data[24:data.index(b"\0", 24)].decode("latin-1"),
              "size": len(data)}
    out = []
    visited = set()

    def walk(block):
        assert 0 < block < nblocks and block not in visited, f"bad child block {block}"
        visited.add(block)
        node = data[512 * block:512 * block + 512]
        n = struct.unpack_from("<I", node, 0)[0] & 0xFFFF
        assert n <= M, f"block {block} holds {n} keys"
        first_child = struct.unpack_from("<I", node, 4)[0]
        if first_child == 0 and n >= 0:
            for i in range(n):
                child, rec = struct.unpack_from("<II", node, 4 + i * G)
                out.append((node[4 + i * G + 8:4 + i * G + 8 + K], rec))
        else:
            for i in range(n + 1):
                walk(struct.unpack_from("<I", node, 4 + i * G)[0])

    walk(root)
    return header, out


# Keys of the people table for the expressions the tests use, in Python.
def people_key(expr, rec):
    name, city, amount, born, ok = rec
    if expr == "NAME":
        return char_key(name, 10)
    if expr == "UPPER(NAME)":
        return char_key(name.upper(), 10)
    if expr == "CITY+NAME":
        return char_key(city.ljust(12) + name, 22)
    if expr == "SUBSTR(NAME,2,3)":
        return char_key(name[1:4], 3)
    if expr == "STR(AMOUNT,10,2)":
        return char_key(f"{amount or 0:10.2f}", 10)
    if expr == "DTOS(BORN)":
        return char_key(born.strftime("%Y%m%d") if born else "", 8)
    if expr == "AMOUNT":
        return num_key(amount)
    if expr == "BORN":
        return num_key(julian(born))
    raise ValueError(expr)


def sort_value(key_type, key):
    return struct.unpack("<d", key)[0] if key_type == 1 else key


def expected_entries(expr, key_type, unique=False):
    """(key, record) pairs of the people table in index order."""
    pairs = [(people_key(expr, rec), number) for number, rec in enumerate(PEOPLE, 1)]
    pairs.sort(key=lambda p: (sort_value(key_type, p[0]), p[1]))
    if unique:
        kept = []
        for key, number in pairs:
            if not kept or sort_value(key_type, kept[-1][0]) != sort_value(key_type, key):
                kept.append((key, number))
        pairs = kept
    return pairs


def listed_records(out):
    """Record numbers of a `dbfkit list` output, in the order shown."""
    lines = out.splitlines()
    return [int(line[:7]) for line in lines[1:]]


# --- tests ------------------------------------------------------------------------

class DbfkitTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def dbfkit(self, *args, **kw):
        code, out, err = run(self.dir, *args, **kw)
        assert_no_sanitizer_report(self, err)
        return code, out, err


class InfoAndList(DbfkitTest):
    def test_info_shows_header_and_fields_of_independent_writers_table(self):
        import dbf
        t = dbf.Table(self.path("STAFF.DBF"), "name C(20); salary N(10,2); hired D; "
                      "active L; notes M", dbf_type="db3")
        t.open(dbf.READ_WRITE)
        t.append(("Smith", 1500.25, D(2001, 2, 3), True, "a memo"))
        t.append(("Jones", 99.0, None, False))
        t.close()
        code, out, err = self.dbfkit("info", "staff")
        self.assertEqual(code, 0, err)
        self.assertRegex(out, r"Version:\s+0x83")
        self.assertRegex(out, r"Records:\s+2\n")
        self.assertRegex(out, r"Record bytes:\s+50\n")
        self.assertRegex(out, r"Fields:\s+5\n")
        self.assertRegex(out, r"Header bytes:\s+193\n")
        for number, (name, letter, width, dec) in enumerate(
                [("NAME", "C", 20, 0), ("SALARY", "N", 10, 2), ("HIRED", "D", 8, 0),
                 ("ACTIVE", "L", 1, 0), ("NOTES", "M", 10, 0)], 1):
            self.assertRegex(out, rf"\n\s*{number}\s+{name}\s+{letter} \w+\s+{width}\s+{dec}\n")
        code, out, err = self.dbfkit("list", "staff")
        self.assertEqual(code, 0, err)
        rows = out.splitlines()[1:]
        self.assertRegex(rows[0], r"^\s+1  Smith\s+1500\.25 20010203 T\s+Memo$")
        self.assertRegex(rows[1], r"^\s+2  Jones\s+99\.00\s+F\s+memo$")

    def test_info_names_other_variants(self):
        level7 = bytearray(68)
        struct.pack_into("<BBBBIHH", level7, 0, 0x04, 126, 1, 5, 1, 68 + 48 + 1, 11)
        desc = bytearray(48)
        desc[0:4], desc[32], desc[33] = b"CODE", ord("C"), 10
        level7 = bytes(level7) + bytes(desc) + b"\r" + b" ABCDEFGHIJ" + b"\x1a"
        foxpro = bytearray(dbf_bytes([("CODE", "C", 10, 0)], [("ABCDEFGHIJ",)]))
        foxpro[0] = 0xFB
        for name, data, label in [("L7", level7, "0x04 (dBASE level 7)"),
                                  ("FOX", bytes(foxpro), "0xFB (FoxPro)")]:
            with self.subTest(table=name):
                write_file(self.path(name + ".DBF"), data)
                code, out, err = self.dbfkit("info", name)
                self.assertEqual(code, 0, err)
                self.assertIn("Version:       " + label, out)
                self.assertRegex(out, r"\n\s+1\s+CODE\s+C Character\s+10\s+0\n")
                code, out, err = self.dbfkit("list", name)
                self.assertEqual(code, 0, err)
                self.assertIn("      1  ABCDEFGHIJ", out)

    def test_list_shows_every_record_in_record_order_with_deletion_marks(self):
        write_people(self.dir)
        code, out, err = self.dbfkit("list", "PEOPLE")
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        self.assertRegex(lines[0], r"^Record#\s+NAME\s+CITY\s+AMOUNT\s+BORN\s+OK$")
        self.assertEqual(listed_records(out), list(range(1, len(PEOPLE) + 1)))
        for number, line in enumerate(lines[1:], 1):
            self.assertEqual(line[8], "*" if number in PEOPLE_DELETED else " ", line)
        self.assertIn("Cologne", lines[4])
        self.assertIn("1234.56", lines[4])
        self.assertIn("19691231", lines[4])
        self.assertIn(" -250.75", lines[5])

    def test_list_of_an_empty_table_is_the_heading_alone(self):
        write_file(self.path("EMPTY.DBF"), dbf_bytes(PEOPLE_FIELDS, []))
        code, out, err = self.dbfkit("list", "EMPTY")
        self.assertEqual(code, 0, err)
        self.assertEqual(len(out.splitlines()), 1)

    def test_control_bytes_in_a_field_are_not_sent_to_the_terminal(self):
        write_file(self.path("ESC.DBF"),
                   dbf_bytes([("TEXT", "C", 12, 0)], [("a\x1b[2Jb\x07",)]))
        code, out, err = self.dbfkit("list", "ESC")
        self.assertEqual(code, 0, err)
        self.assertNotIn("\x1b", out)
        self.assertNotIn("\x07", out)
        self.assertIn("a?[2Jb?", out)


class IndexCommand(DbfkitTest):
    EXPRESSIONS = [  # (expression, key type, key length)
        ("NAME", 0, 10), ("UPPER(NAME)", 0, 10), ("CITY+NAME", 0, 22),
        ("SUBSTR(NAME,2,3)", 0, 3), ("STR(AMOUNT,10,2)", 0, 10), ("DTOS(BORN)", 0, 8),
        ("AMOUNT", 1, 8), ("BORN", 1, 8),
    ]

    def test_index_file_matches_the_format_and_lists_in_key_order(self):
        write_people(self.dir)
        for expr, key_type, key_len in self.EXPRESSIONS:
            for unique in (False, True):
                with self.subTest(expr=expr, unique=unique):
                    args = ["index", "PEOPLE", "BYKEY", expr] + (["--unique"] if unique else [])
                    code, out, err = self.dbfkit(*args)
                    self.assertEqual(code, 0, err)
                    header, entries = read_ndx(self.path("BYKEY.NDX"))
                    G = group_len(key_len)
                    self.assertEqual((header["K"], header["type"], header["G"], header["M"]),
                                     (key_len, key_type, G, 504 // G))
                    self.assertEqual(header["unique"], 1 if unique else 0)
                    self.assertEqual(header["expr"].upper(), expr)
                    self.assertEqual(header["size"], 512 * header["blocks"])
                    want = expected_entries(expr, key_type, unique)
                    self.assertEqual(entries, want)
                    code, out, err = self.dbfkit("list", "PEOPLE", "BYKEY")
                    self.assertEqual(code, 0, err)
                    self.assertEqual(listed_records(out), [rec for _, rec in want])
                    code, out, err = self.dbfkit("check", "PEOPLE", "BYKEY")
                    self.assertEqual(code, 0, out + err)
                    self.assertIn(": ok", out)

    def test_large_index_has_a_sound_multi_level_tree(self):
        names = [f"N{(i * 7919) % 3001:05d}" for i in range(3000)]
        write_file(self.path("BIG.DBF"),
                   dbf_bytes([("NAME", "C", 10, 0)], [(n,) for n in names]))
        code, out, err = self.dbfkit("index", "BIG", "BIG", "NAME")
        self.assertEqual(code, 0, err)
        header, entries = read_ndx(self.path("BIG.NDX"))
        self.assertEqual(entries, sorted((char_key(n, 10), i) for i, n in enumerate(names, 1)))
        code, out, err = self.dbfkit("check", "BIG", "BIG")
        self.assertEqual(code, 0, out + err)

    def test_replacing_an_index_rewrites_it_on_the_new_expression(self):
        write_people(self.dir)
        self.assertEqual(self.dbfkit("index", "PEOPLE", "I", "NAME")[0], 0)
        self.assertEqual(self.dbfkit("index", "PEOPLE", "I", "AMOUNT")[0], 0)
        header, entries = read_ndx(self.path("I.NDX"))
        self.assertEqual(header["expr"].upper(), "AMOUNT")
        self.assertEqual(entries, expected_entries("AMOUNT", 1))

    def test_a_bad_expression_fails_and_leaves_no_index(self):
        write_people(self.dir)
        for expr in ["NOSUCH", "UPPER(AMOUNT)", "NAME+", "SUBSTR(NAME,", ""]:
            with self.subTest(expr=expr):
                code, out, err = self.dbfkit("index", "PEOPLE", "BAD", expr)
                self.assertEqual(code, 1)
                self.assertIn("dbfkit: cannot create index BAD", err)
                self.assertFalse(os.path.exists(self.path("BAD.NDX")))

    def test_a_file_that_is_not_an_index_is_never_replaced(self):
        write_people(self.dir)
        write_file(self.path("NOTES.NDX"), b"my notes, not an index\n")
        before = read_file(self.path("PEOPLE.DBF"))
        for target in ["NOTES", "PEOPLE.DBF"]:
            with self.subTest(target=target):
                code, out, err = self.dbfkit("index", "PEOPLE", target, "NAME")
                self.assertEqual(code, 1)
                self.assertIn("not replaced", err)
        self.assertEqual(read_file(self.path("NOTES.NDX")), b"my notes, not an index\n")
        self.assertEqual(read_file(self.path("PEOPLE.DBF")), before)


class PackCommand(DbfkitTest):
    def test_pack_drops_deleted_records_and_rebuilds_named_indexes(self):
        write_people(self.dir)
        for name, expr in [("BYNAME", "NAME"), ("BYAMT", "AMOUNT")]:
            self.assertEqual(self.dbfkit("index", "PEOPLE", name, expr)[0], 0)
        code, out, err = self.dbfkit("pack", "PEOPLE", "BYNAME", "BYAMT")
        self.assertEqual(code, 0, err)
        self.assertIn("6 records kept, 2 deleted records removed", out)
        import dbfread
        kept = [r for n, r in enumerate(PEOPLE, 1) if n not in PEOPLE_DELETED]
        got = list(dbfread.DBF(self.path("PEOPLE.DBF"), char_decode_errors="replace"))
        self.assertEqual([r["NAME"] for r in got], [r[0] for r in kept])
        self.assertEqual([r["AMOUNT"] for r in got], [r[2] for r in kept])
        data = read_file(self.path("PEOPLE.DBF"))
        self.assertEqual(len(data), 33 + 32 * 5 + 6 * 41 + 1)
        code, out, err = self.dbfkit("check", "PEOPLE", "BYNAME", "BYAMT")
        self.assertEqual(code, 0, out + err)
        code, out, err = self.dbfkit("list", "PEOPLE")
        self.assertEqual(listed_records(out), list(range(1, 7)))
        self.assertNotIn("*", "".join(line[8] for line in out.splitlines()[1:]))

    def test_pack_with_a_missing_index_changes_nothing(self):
        write_people(self.dir)
        before = read_file(self.path("PEOPLE.DBF"))
        code, out, err = self.dbfkit("pack", "PEOPLE", "NOSUCH")
        self.assertEqual(code, 1)
        self.assertIn("cannot open index NOSUCH", err)
        self.assertEqual(read_file(self.path("PEOPLE.DBF")), before)


class CommandLine(DbfkitTest):
    def test_bad_command_lines_give_usage_and_exit_2(self):
        cases = [[], ["frob"], ["info"], ["info", "A", "B"], ["list"], ["list", "A", "B", "C"],
                 ["index", "T", "I"], ["index", "T", "I", "E", "X"], ["check", "T"],
                 ["list", "T", "--unique"], ["info", "-x"], ["pack"]]
        for argv in cases:
            with self.subTest(argv=argv):
                code, out, err = self.dbfkit(*argv)
                self.assertEqual(code, 2)
                self.assertIn("usage: dbfkit", err)
                self.assertEqual(out, "")

    def test_output_that_cannot_be_written_is_a_failure(self):
        write_people(self.dir)
        with open("/dev/full", "w") as full:
            p = subprocess.run([DBFKIT, "list", "PEOPLE"], cwd=self.dir, stdout=full,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(p.returncode, 1)
        self.assertIn(b"dbfkit: cannot write the output", p.stderr)

    def test_help_goes_to_stdout_with_exit_0(self):
        code, out, err = self.dbfkit("--help")
        self.assertEqual(code, 0)
        self.assertIn("usage: dbfkit", out)

    def test_missing_table_fails_with_a_message_and_never_waits_for_a_key(self):
        # stdin is an open pipe that never delivers anything: a key wait
        # would hang here until the timeout.
        p = subprocess.Popen([DBFKIT, "info", "NOSUCH"], cwd=self.dir, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = p.communicate(timeout=20)
        finally:
            if p.poll() is None:
                p.kill()
            p.stdin.close()
        self.assertEqual(p.returncode, 1)
        self.assertIn(b"dbfkit: cannot open table NOSUCH", err)
        self.assertEqual(err.count(b"\n"), 1, err)
        self.assertFalse(os.path.exists(self.path("NOSUCH.DBF")))


# --- check on index files built here --------------------------------------------

class CheckCommand(DbfkitTest):
    def write_index(self, name, expr, key_type, key_len, unique, entries, **shape):
        write_file(self.path(name + ".NDX"),
                   ndx_bytes(expr, key_type, key_len, unique, entries, **shape))

    def test_sound_indexes_of_other_shapes_pass(self):
        write_people(self.dir)
        date_text = [(char_key(r[3].strftime("%Y%m%d") if r[3] else "", 8), n)
                     for n, r in enumerate(PEOPLE, 1)]
        date_text.sort()
        cases = [  # name, expr, type, K, unique, entries, tree shape
            ("ONELEAF", "NAME", 0, 10, False, expected_entries("NAME", 0), {}),
            ("DEEP", "NAME", 0, 10, False, expected_entries("NAME", 0),
             {"leaf_size": 2, "fanout": 2}),
            ("ROOTFIRST", "CITY+NAME", 0, 22, False, expected_entries("CITY+NAME", 0),
             {"leaf_size": 3, "fanout": 2, "reverse_blocks": True}),
            ("EMPTYLEAF", "SUBSTR(NAME,2,3)", 0, 3, False, expected_entries("SUBSTR(NAME,2,3)", 0),
             {"leaf_size": 3, "empty_leaf_after": 1}),
            ("NUMBERS", "AMOUNT", 1, 8, False, expected_entries("AMOUNT", 1), {"leaf_size": 3}),
            ("UNIQUE", "CITY", 0, 12, True,
             [(char_key(c, 12), n) for c, n in
              [("Aachen", 2), ("Bonn", 1), ("Cologne", 4), ("Dortmund", 8), ("Essen", 6)]], {}),
            ("LOWER", "upper(name)", 0, 10, False, expected_entries("UPPER(NAME)", 0), {}),
            ("DATETEXT", "BORN", 0, 8, False, date_text, {"leaf_size": 4}),
        ]
        for name, expr, key_type, key_len, unique, entries, shape in cases:
            with self.subTest(index=name):
                self.write_index(name, expr, key_type, key_len, unique, entries, **shape)
                before = read_file(self.path(name + ".NDX"))
                code, out, err = self.dbfkit("check", "PEOPLE", name)
                self.assertEqual(code, 0, out + err)
                self.assertRegex(out, rf"{name}\.NDX: key .*, {len(entries)} entries, "
                                      rf"{len(PEOPLE)} records: ok")
                self.assertEqual(read_file(self.path(name + ".NDX")), before)

    # Readers must ignore blocks past the header's block count, which some
    # writers leave.
    def test_blocks_past_the_tree_are_ignored(self):
        write_people(self.dir)
        self.write_index("TAIL", "NAME", 0, 10, False, expected_entries("NAME", 0),
                         tail_blocks=2)
        code, out, err = self.dbfkit("check", "PEOPLE", "TAIL")
        self.assertEqual(code, 0, out + err)

    def test_faults_are_found_and_named(self):
        write_people(self.dir)
        good = expected_entries("NAME", 0)
        amount = expected_entries("AMOUNT", 1)

        def swapped(e, i, j):
            e = list(e)
            e[i], e[j] = e[j], e[i]
            return e

        wrong_key = list(good)
        wrong_key[3] = (char_key("Millea", 10), good[3][1])   # still in order
        cases = [  # name, expr, type, K, unique, entries, expected phrase
            ("ORDER", "NAME", 0, 10, False, swapped(good, 1, 5), "sorts before the previous"),
            ("NUMORDER", "AMOUNT", 1, 8, False, swapped(amount, 0, 7),
             "sorts before the previous"),
            ("RECORDER", "NAME", 0, 10, False,
             [(char_key("", 10), 6)] + [(char_key(n, 10), r) for n, r in
                                         [("ADAMS", 7), ("Baker", 5), ("Miller", 4),
                                          ("Miller", 1), ("Young", 8), ("Zeller", 3),
                                          ("adams", 2)]],
             "equal keys out of record order"),
            ("KEY", "NAME", 0, 10, False, wrong_key, "the index holds key \"Millea\""),
            ("MISSING", "NAME", 0, 10, False, good[:4] + good[5:],
             f"record {good[4][1]} is missing from the index"),
            ("TWICE", "NAME", 0, 10, False, good[:3] + [good[2]] + good[3:],
             f"record {good[2][1]} appears 2 times"),
            ("NORECORD", "NAME", 0, 10, False, good + [(char_key("zz", 10), 9)],
             "(record 9): no such record"),
            ("NOTFIRST", "CITY", 0, 12, True,
             [(char_key(c, 12), n) for c, n in
              [("Aachen", 5), ("Bonn", 1), ("Cologne", 4), ("Dortmund", 8), ("Essen", 6)]],
             "record 5 is in the unique index, but record 2 has the same key first"),
            ("UNIQUEDUP", "CITY", 0, 12, True,
             [(char_key(c, 12), n) for c, n in
              [("Aachen", 2), ("Bonn", 1), ("Bonn", 3), ("Cologne", 4), ("Dortmund", 8),
               ("Essen", 6)]], "repeats record 1's key in a unique index"),
            ("OTHERTABLE", "SURNAME", 0, 10, False, good, "does not fit the table"),
            ("LENGTH", "NAME", 0, 12, False, [(k + b"  ", r) for k, r in good],
             "does not fit the table"),
        ]
        for name, expr, key_type, key_len, unique, entries, phrase in cases:
            with self.subTest(index=name):
                self.write_index(name, expr, key_type, key_len, unique, entries)
                code, out, err = self.dbfkit("check", "PEOPLE", name)
                self.assertEqual(code, 1, out + err)
                self.assertIn(phrase, out + err)

    def test_every_index_is_reported_and_one_bad_fails_the_run(self):
        write_people(self.dir)
        self.write_index("GOOD", "NAME", 0, 10, False, expected_entries("NAME", 0))
        self.write_index("BAD", "NAME", 0, 10, False, expected_entries("NAME", 0)[1:])
        code, out, err = self.dbfkit("check", "PEOPLE", "BAD", "GOOD", "NOSUCH")
        self.assertEqual(code, 1)
        self.assertRegex(out, r"GOOD\.NDX: .*: ok")
        self.assertRegex(out, r"BAD\.NDX: .*: 1 problem\n")
        self.assertIn("NOSUCH.NDX: no such index file", err)

    def test_many_problems_are_summed_up(self):
        write_people(self.dir)
        names = [(f"K{i:04d}",) for i in range(100)]
        write_file(self.path("MANY.DBF"), dbf_bytes([("NAME", "C", 10, 0)], names))
        self.write_index("EMPTY", "NAME", 0, 10, False, [])
        code, out, err = self.dbfkit("check", "MANY", "EMPTY")
        self.assertEqual(code, 1)
        self.assertIn("100 problems", out)
        self.assertIn("... and 80 more", out)
        self.assertEqual(out.count("is missing from the index"), 20)


if __name__ == "__main__":
    unittest.main()
