// Test helper: opens DBFDATA in the given directory through the file set,
// reads the record with the given entry number under its lock and holds the
// lock until a line (or the end) arrives on standard input.
// Usage: lockholder <directory> <entry number>
// Writes "locked" when it holds the lock, "failed <code>" otherwise.
#include "dbfdata.h"
#include "records/fileset.h"
#include "records/kitdb.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lockholder <directory> <entry number>\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    kitdb_install(1);
    init_file("dbfdef", "", "", 1);
    test::DictDesc desc;
    const int db = open_file("DBFDATA", sizeof(test::DictRec), desc.keys, desc.fields, 0, 1);
    if (db < 0) {
        std::printf("failed %d\n", db);
        return 1;
    }
    set_access(db, 1, 0, 1);
    test::DictRec rec{};
    rec.entrynum = std::atoi(argv[2]);
    const int r = find_rec(db, &rec);
    std::printf(r == 0 ? "locked\n" : "failed %d\n", r);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    unlock_rec(db, &rec);
    close_file(db);
    return r == 0 ? 0 : 1;
}
