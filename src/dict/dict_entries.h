// The entries of the open dictionary table read as a whole, for the
// operations that work on one database's run of entries (create, excise).
#pragma once

#include <string>
#include <vector>

struct DictEntry {
    long recno = 0;
    long entrynum = 0;
    std::string dbfname;     // as stored, trailing blanks removed
    std::string fieldname;   // as stored, trailing blanks removed
    char fieldtype = ' ';
    long width = 0;
    long decimals = 0;
};

// Every active entry of DBFDATA (which must be open in the kit; -1 results
// leave the list empty): deleted records and records whose fields are all
// blank are passed over. In entry-number order, record order among equal
// numbers. The kit's current table and that table's position are as before.
std::vector<DictEntry> read_dict_entries();

// The name under which an entry's DBFNAME (or a selected name) is compared:
// no drive, directory or extension, at most 8 characters, cut at the first
// blank. Case is kept.
std::string entry_base(const std::string& name);

// The positions in entries of the first unbroken run of entries of the
// database base (compared case-sensitively), in entry-number order: entries
// of one database imported twice make two runs, and only the first counts.
std::vector<size_t> first_run(const std::vector<DictEntry>& entries, const std::string& base);
