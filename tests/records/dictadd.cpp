// Test helper: writes DBFDATA in the given directory through the file set
// and the kit adaptor, for the end-to-end tests that read the files with
// independent dBASE tools.
// Usage: dictadd <directory> ITEM...
//   ITEM "entry:dbf:field:type:width:decimals" adds a record;
//   ITEM "-entry" deletes the record with that entry number;
//   ITEM "=entry:dbf:field" gives that entry another table and field name.
#include "dbfdata.h"
#include "records/fileset.h"
#include "records/kitdb.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dictadd <directory> ITEM...\n");
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    kitdb_install(1);
    init_file("dbfdef", "", "", 1);
    test::DictDesc desc;
    const int db = open_file("DBFDATA", sizeof(test::DictRec), desc.keys, desc.fields, 20, 1);
    if (db < 0) return 1;
    for (int i = 2; i < argc; ++i) {
        const std::string item = argv[i];
        test::DictRec r{};
        if (item[0] == '-') {
            r.entrynum = std::atoi(item.c_str() + 1);
            if (find_rec(db, &r) != 0 || del_rec(db, &r) != 0) return 1;
            continue;
        }
        std::vector<std::string> p;
        std::stringstream in(item[0] == '=' ? item.substr(1) : item);
        for (std::string s; std::getline(in, s, ':');) p.push_back(s);
        if (item[0] == '=') {
            if (p.size() != 3) return 2;
            r.entrynum = std::atoi(p[0].c_str());
            if (find_rec(db, &r) != 0 || lock_rec(db, &r) != 0) return 1;
            const test::DictRec now = test::dict_rec(r.entrynum, p[1].c_str(), p[2].c_str(), r.fieldtype, r.width,
                                                     r.decimals);
            if (upd_rec(db, const_cast<test::DictRec*>(&now)) != 0) return 1;
            unlock_rec(db, &r);
            continue;
        }
        if (p.size() != 6) return 2;
        r = test::dict_rec(std::atoi(p[0].c_str()), p[1].c_str(), p[2].c_str(), p[3].empty() ? ' ' : p[3][0],
                           std::atoi(p[4].c_str()), std::atoi(p[5].c_str()));
        if (add_rec(db, &r) != 0) return 1;
    }
    return close_file(db) == 0 ? 0 : 1;
}
