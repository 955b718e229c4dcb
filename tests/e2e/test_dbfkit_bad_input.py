"""End-to-end tests of dbfkit on damaged, truncated and foreign files: each
command fails with a message and exit code 1 (or, for damage the format lets
a reader tolerate, works on what can be read), never crashes, never hangs,
never waits for a key, and never changes the file it was given.
"""
import os
import struct
import tempfile
import unittest

import test_dbfkit as fx

GOOD = fx.dbf_bytes(fx.PEOPLE_FIELDS, fx.PEOPLE, fx.PEOPLE_DELETED)
HL = 33 + 32 * len(fx.PEOPLE_FIELDS)
RL = 1 + sum(f[2] for f in fx.PEOPLE_FIELDS)


def patched(data, offset, fmt, *values):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, *values)
    return bytes(out)


# Tables no reader can use: every command must refuse them.
UNUSABLE_TABLES = [
    ("empty file", b""),
    ("ten bytes", GOOD[:10]),
    ("header alone", GOOD[:32]),
    ("text file", b"These are my notes about the project.\n" * 8),
    ("header length past the end", patched(GOOD, 8, "<H", len(GOOD) + 100)),
    ("header length 0", patched(GOOD, 8, "<H", 0)),
    ("header length 65535", patched(GOOD, 8, "<H", 65535)),
    ("record length 0", patched(GOOD, 10, "<H", 0)),
    ("dBASE II table", patched(GOOD, 0, "<B", 0x02)),
    ("descriptors cut off", GOOD[:32 + 32 * 2 + 5]),
    ("zeros", bytes(4096)),
    ("all 0xFF", b"\xff" * 4096),
]

# Damage a reader may tolerate (using what can be read, or opening read-only):
# a command may succeed or fail, but never crashes or changes the file.
TOLERABLE_TABLES = [
    ("count larger than the file", patched(GOOD, 4, "<I", 1000)),
    ("count 0xFFFFFFFF", patched(GOOD, 4, "<I", 0xFFFFFFFF)),
    ("record length 65535", patched(GOOD, 10, "<H", 65535)),
    ("record length off by one", patched(GOOD, 10, "<H", RL + 1)),
    ("cut in the middle of a record", GOOD[:HL + 3 * RL + 7]),
    ("no end-of-file byte", GOOD[:-1]),
    ("bytes after the end", GOOD + b"garbage after the table"),
    ("memo flag without a memo file", patched(GOOD, 0, "<B", 0x83)),
    ("encrypted flag", patched(GOOD, 15, "<B", 1)),
    ("dBASE 7 version byte on a dBASE III header", patched(GOOD, 0, "<B", 0x04)),
    ("unknown field type", patched(GOOD, 32 + 11, "<c", b"X")),
    ("field width 0", patched(patched(GOOD, 32 + 16, "<B", 0), 10, "<H", RL - 10)),
    ("field width 255", patched(GOOD, 32 + 16, "<B", 255)),
    ("name without its NUL", patched(GOOD, 32, "<11s", b"ABCDEFGHIJK")),
    ("no terminator before the records", patched(GOOD, HL - 1, "<B", ord("Z"))),
    ("header length one too large", patched(GOOD, 8, "<H", HL + 1)),
]


def people_index():
    """A sound two-level index on NAME: a root over three leaves."""
    return fx.ndx_bytes("NAME", 0, 10, False, fx.expected_entries("NAME", 0), leaf_size=3)


def index_case(offset, fmt, *values):
    return patched(people_index(), offset, fmt, *values)


G = fx.group_len(10)
# Index files whose header no reader can use: opening them fails, so that
# nothing (not even a pack's rebuild) touches them. The sound index has its
# leaves in blocks 1 to 3 and its root in block 4.
UNUSABLE_INDEXES = [
    ("empty file", b""),
    ("short header", people_index()[:100]),
    ("root 0", index_case(0, "<I", 0)),
    ("root past the end", index_case(0, "<I", 99)),
    ("key length 0", index_case(12, "<H", 0)),
    ("key length 400", index_case(12, "<H", 400)),
    ("group length too small", index_case(18, "<H", 8)),
    ("key type 7", index_case(16, "<H", 7)),
    ("expression without its NUL", patched(people_index(), 24, "<488s", b"A" * 488)),
    ("expression malformed", patched(people_index(), 24, "<8s", b"NAME+((\0")),
    ("text file", b"not an index\n" * 100),
    ("all 0xFF", b"\xff" * 2048),
]

# Damage inside the tree, or a header that disagrees with the tree: a walk
# may not notice all of it, but check must, and nothing may crash or hang.
# (The header's expression is intact, so a pack may rebuild these.)
DAMAGED_TREES = [
    ("header alone", people_index()[:512]),
    ("cut before the root", people_index()[:512 * 3 + 200]),
    ("block count huge", index_case(4, "<I", 0xFFFFFFFF)),
    ("leaf count 1000", index_case(512 * 1, "<I", 1000)),
    ("root count 1000", index_case(512 * 4, "<I", 1000)),
    ("root points at itself", index_case(512 * 4 + 4, "<I", 4)),
    ("root points at the header", index_case(512 * 4 + 4 + G, "<I", 0)),
    ("root points past the end", index_case(512 * 4 + 4 + 2 * G, "<I", 77)),
    ("two children share a leaf", index_case(512 * 4 + 4 + G, "<I", 1)),
]


class BadInput(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_unchanged(self, name, argv):
        """Runs dbfkit; asserts the named file is left as it was and no crash."""
        path = self.path(name)
        before = fx.read_file(path)
        mtime = os.stat(path).st_mtime_ns
        code, out, err = fx.run(self.dir, *argv, timeout=30)
        fx.assert_no_sanitizer_report(self, err)
        self.assertIn(code, (0, 1), err)
        self.assertEqual(fx.read_file(path), before, f"{argv} changed {name}")
        self.assertEqual(os.stat(path).st_mtime_ns, mtime)
        return code, out, err

    def fresh(self, name, data):
        """Starts a case afresh: the named file as given, no index I.NDX, and
        the people table as written."""
        for old in ("I.NDX", "PEOPLE.DBF"):
            if os.path.exists(self.path(old)):
                os.remove(self.path(old))
        fx.write_people(self.dir)
        fx.write_file(self.path(name), data)

    def test_unusable_tables_are_refused_by_every_command(self):
        for label, data in UNUSABLE_TABLES:
            for argv in (["info", "BAD"], ["list", "BAD"], ["index", "BAD", "I", "NAME"],
                         ["check", "BAD", "I"], ["pack", "BAD"]):
                with self.subTest(table=label, command=argv[0]):
                    self.fresh("BAD.DBF", data)
                    code, out, err = self.run_unchanged("BAD.DBF", argv)
                    self.assertEqual(code, 1)
                    self.assertIn("dbfkit: cannot open table BAD", err)
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertFalse(os.path.exists(self.path("I.NDX")))

    def test_tolerable_damage_never_crashes_or_changes_the_table(self):
        for label, data in TOLERABLE_TABLES:
            for argv in (["info", "ODD"], ["list", "ODD"]):
                with self.subTest(table=label, command=argv[0]):
                    self.fresh("ODD.DBF", data)
                    code, out, err = self.run_unchanged("ODD.DBF", argv)
                    if code == 1:
                        self.assertIn("dbfkit: ", err)

    def test_a_count_beyond_the_file_lists_only_the_whole_records(self):
        fx.write_file(self.path("ODD.DBF"), patched(GOOD, 4, "<I", 1000))
        code, out, err = self.run_unchanged("ODD.DBF", ["list", "ODD"])
        if code == 0:
            self.assertEqual(fx.listed_records(out), list(range(1, len(fx.PEOPLE) + 1)))

    def test_unusable_indexes_are_refused_and_left_alone(self):
        table = fx.dbf_bytes(fx.PEOPLE_FIELDS, fx.PEOPLE, fx.PEOPLE_DELETED)
        for label, data in UNUSABLE_INDEXES:
            for argv in (["list", "PEOPLE", "BAD"], ["check", "PEOPLE", "BAD"],
                         ["pack", "PEOPLE", "BAD"]):
                with self.subTest(index=label, command=argv[0]):
                    self.fresh("BAD.NDX", data)
                    code, out, err = self.run_unchanged("BAD.NDX", argv)
                    self.assertEqual(code, 1, out)
                    self.assertRegex(out + err, r"\bBAD\b")
                    self.assertEqual(fx.read_file(self.path("PEOPLE.DBF")), table)

    def test_damaged_trees_fail_the_check_and_never_hang_a_walk(self):
        for label, data in DAMAGED_TREES:
            self.fresh("BAD.NDX", data)
            with self.subTest(index=label, command="check"):
                code, out, err = self.run_unchanged("BAD.NDX", ["check", "PEOPLE", "BAD"])
                self.assertEqual(code, 1, out)
            with self.subTest(index=label, command="list"):
                self.run_unchanged("BAD.NDX", ["list", "PEOPLE", "BAD"])

    def test_the_sound_index_of_the_damage_cases_passes(self):
        # The corrupt cases above are damage to this index, which is sound.
        fx.write_people(self.dir)
        fx.write_file(self.path("GOOD.NDX"), people_index())
        code, out, err = fx.run(self.dir, "check", "PEOPLE", "GOOD")
        self.assertEqual(code, 0, out + err)
        code, out, err = fx.run(self.dir, "list", "PEOPLE", "GOOD")
        self.assertEqual(code, 0, err)
        self.assertEqual(fx.listed_records(out),
                         [r for _, r in fx.expected_entries("NAME", 0)])


if __name__ == "__main__":
    unittest.main()
