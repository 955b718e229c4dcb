// The entries of the open dictionary table read as a whole, for the
// operations that work on one database's entries (create, excise, display).
#pragma once

#include <string>
#include <vector>

#include "catalog/dict_read.h"

// Every active entry of DBFDATA (which must be open in the kit; else the
// list is empty), as dict_read_current reads them. The kit's current table
// and that table's position are as before.
std::vector<DictEntry> read_dict_entries();

// The database a selected name stands for: no directory, no ".DBF"
// extension, trailing blanks removed; case kept, nothing cut.
std::string entry_base(const std::string& name);
