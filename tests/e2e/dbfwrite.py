"""A small dBASE III table writer for test fixtures that need many tables
or names no other writer takes (a field name like "<script>", a file name
holding markup): fields as (name, type, width, decimals), records as
tuples of text already formatted (padded by the writer)."""
import struct

DICTIONARY_FIELDS = [("ENTRYNUM", "N", 5, 0), ("DBFNAME", "C", 13, 0), ("FIELDNAME", "C", 10, 0),
                     ("FIELDTYPE", "C", 1, 0), ("WIDTH", "N", 3, 0), ("DECIMALS", "N", 2, 0)]


def table_bytes(fields, records=(), codepage_id=0):
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIHH", 0x03, 126, 12, 30, len(records), header_length, record_length))
    out += bytes(17) + bytes([codepage_id]) + bytes(2)
    for name, kind, width, decimals in fields:
        raw = name.encode("latin-1")[:10]
        out += raw + bytes(11 - len(raw)) + kind.encode() + bytes(4) + bytes([width, decimals]) + bytes(14)
    out += b"\r"
    for rec in records:
        out += b" "
        for (name, kind, width, decimals), value in zip(fields, rec):
            text = str(value).encode("latin-1")
            out += text.rjust(width) if kind == "N" else text.ljust(width)
    out += b"\x1a"
    return bytes(out)


def write_table(path, fields, records=(), codepage_id=0):
    with open(path, "wb") as f:
        f.write(table_bytes(fields, records, codepage_id))


def write_dictionary(path, entries):
    """entries: (database, field, type, width, decimals), numbered from 1."""
    write_table(path, DICTIONARY_FIELDS, [(n,) + tuple(e) for n, e in enumerate(entries, 1)])
