"""The CSV that dbfkit csv writes, written with python3-dbfread and the csv
module: python3 dbfread_csv.py TABLE OUT."""
import csv
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding="cp437")
decimals = [f.decimal_count if f.type in "NF" else None for f in table.fields]


def text(value, dec):
    if value is None:
        return ""
    if value is True:
        return "T"
    if value is False:
        return "F"
    if dec is not None:
        return f"{value:.{dec}f}"
    if hasattr(value, "isoformat"):
        return value.isoformat()
    return value


with open(sys.argv[2], "w", newline="", encoding="utf-8") as out:
    w = csv.writer(out)
    w.writerow(table.field_names)
    for record in table:
        w.writerow([text(v, d) for v, d in zip(record.values(), decimals)])
