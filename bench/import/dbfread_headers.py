"""Reads the header (field list) of every .DBF file of a directory with
python3-dbfread and prints the field count and the seconds the reading took,
interpreter start and module import left out."""
import glob
import os
import sys
import time

import dbfread


def main():
    names = sorted(glob.glob(os.path.join(sys.argv[1], "*.DBF")))
    start = time.perf_counter()
    fields = 0
    for n in names:
        for f in dbfread.DBF(n, load=False).fields:
            fields += 1
            (f.name, f.type, f.length, f.decimal_count)
    print(fields, time.perf_counter() - start)


main()
