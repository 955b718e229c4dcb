#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_open into the directory given: sound tables
(with and without memo files) and sound indexes on the fields of the fuzz
target's fixed table, each prefixed with the byte that selects its mode.
The files are built from the file format by the writers of the end-to-end
tests."""
import datetime
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import test_dbfkit as fx  # noqa: E402


def memo_file(texts):
    """A dBASE III PLUS memo file holding the texts; returns (bytes, blocks)."""
    blocks = []
    data = bytearray()
    next_block = 1
    for text in texts:
        blocks.append(next_block)
        body = text.encode("latin-1") + b"\x1a\x1a"
        body += bytes(-len(body) % 512)
        data += body
        next_block += len(body) // 512
    header = bytearray(512)
    struct.pack_into("<I", header, 0, next_block)
    header[16] = 3
    return bytes(header) + bytes(data), blocks


def seeds():
    people = fx.dbf_bytes(fx.PEOPLE_FIELDS, fx.PEOPLE, fx.PEOPLE_DELETED)
    yield "table-people", bytes([0]) + people
    yield "table-empty", bytes([0]) + fx.dbf_bytes(fx.PEOPLE_FIELDS, [])
    many = [(f"N{i:05d}", i * 1.25 - 40) for i in range(200)]
    yield "table-many", bytes([0]) + fx.dbf_bytes([("NAME", "C", 10, 0), ("V", "N", 8, 2)], many)
    wide = [("F" + str(i), "C", 254, 0) for i in range(3)]
    yield "table-wide", bytes([0]) + fx.dbf_bytes(wide, [("a", "b", "c")])

    dbt, blocks = memo_file(["short memo", "line one\r\nline two\r\n" * 40, ""])
    memo_fields = [("NAME", "C", 8, 0), ("NOTES", "M", 10, 0)]
    dbf = fx.dbf_bytes(memo_fields, [("one", blocks[0]), ("two", blocks[1]), ("none", None),
                                     ("three", blocks[2])])
    yield "memo-table", bytes([1]) + struct.pack("<H", len(dbf)) + dbf + dbt

    names = ["Miller", "adams", "Zeller", "Miller", "Baker", "", "ADAMS", "Young"]
    recs = range(1, 41)
    by_name = sorted((fx.char_key(names[(r - 1) % 8], 10), r) for r in recs)
    amounts = sorted((((r - 1) * 37 % 101 - 50), r) for r in recs)
    by_amount = [(fx.num_key(a), r) for a, r in amounts]
    born = fx.julian(datetime.date(1992, 3, 4))
    by_born = sorted(((0 if (r - 1) % 5 == 0 else born), r) for r in recs)
    by_born = [(fx.num_key(v), r) for v, r in by_born]
    cities = sorted((fx.char_key(("Bonn" if (r - 1) % 3 else "Aachen").ljust(12)
                                 + names[(r - 1) % 8], 22), r) for r in recs)
    indexes = [
        ("name", fx.ndx_bytes("NAME", 0, 10, False, by_name)),
        ("name-deep", fx.ndx_bytes("NAME", 0, 10, False, by_name, leaf_size=4, fanout=3)),
        ("name-rootfirst", fx.ndx_bytes("NAME", 0, 10, False, by_name, leaf_size=5,
                                        reverse_blocks=True)),
        ("amount", fx.ndx_bytes("AMOUNT", 1, 8, False, by_amount, leaf_size=6)),
        ("born", fx.ndx_bytes("BORN", 1, 8, False, by_born)),
        ("city-name", fx.ndx_bytes("CITY+NAME", 0, 22, False, cities, leaf_size=7)),
        ("upper-unique", fx.ndx_bytes("UPPER(NAME)", 0, 10, True, by_name[:8])),
        ("empty", fx.ndx_bytes("NAME", 0, 10, False, [])),
    ]
    for name, data in indexes:
        yield "kit-index-" + name, bytes([2]) + data
        yield "ndx-" + name, bytes([3]) + data
    # The shipped printer capability file, and the first line naming an entry.
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(top, "data", "prtcap"), "rb") as f:
        prtcap = f.read()
    yield "prtcap", bytes([4]) + prtcap
    yield "prtcap-named", bytes([4]) + b"BEGIN(Epson-ESCP)\n" + prtcap


def help_seeds():
    """Sound help file sets: two messages, one superseded version."""
    def header(n):
        return ("0c01500c0110400" + "0" * 21 + "%04x" % (n & 0xffff)).encode()
    v1 = header(1) + b"first\r\nline two\r\n\x0c"
    old = header(-1) + b"old\r\n\x0c"
    v2 = header(2) + b"^two^\tx\r\n\x0c"
    hlp = v1 + old + v2
    ndx = struct.pack("<IH", 0, 5) + struct.pack("<IH", 0, 16) + struct.pack("<IH", len(v1) + len(old), 8)
    for sel in range(2):
        yield "help-shown-%d" % sel, bytes([5, len(hlp) & 0xff, len(hlp) >> 8, sel]) + hlp + ndx
        yield "help-rebuilt-%d" % sel, bytes([6, len(hlp) & 0xff, len(hlp) >> 8, sel]) + hlp + ndx


def expression_seeds():
    """Index expressions on the fixed table's fields (NAME C10, CITY C12,
    AMOUNT N9.2, BORN D, OK L), sound and broken; the byte after the mode
    asks for UNIQUE when odd."""
    texts = ["NAME", "UPPER(NAME)+CITY", "STR(AMOUNT,9,2)", "DTOS(BORN)+NAME", "SUBSTR(CITY,2,3)",
             "AMOUNT", "BORN", "CITY+STR(AMOUNT)", "UPPER(SUBSTR(NAME,1,4))", "NAME+", "STR(", "OK",
             "\"x\"+NAME", "SUBSTR(NAME,0,200)", "(((NAME)))"]
    for i, text in enumerate(texts):
        yield "expr-%d" % i, bytes([7, i & 1]) + text.encode("latin-1")


def export_seeds():
    """Field bytes and texts for the export value writers: numbers, dates,
    logicals, binary fields and texts with quotes and carriage returns."""
    import struct as st
    values = [b"  12.50", b"-.5", b"5.", b"+7", b"19920304", b"20000229", b"T", b"?", b"   ",
              st.pack("<d", 1e300), st.pack("<q", -123456789), st.pack("<ii", 2448686, 43200000),
              b"it's", b"\r\nline\r", b"'||char(13)||'", b'a"b', b""]
    for i, v in enumerate(values):
        yield "export-%d" % i, bytes([8]) + v


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in list(seeds()) + list(help_seeds()) + list(expression_seeds()) + list(export_seeds()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
