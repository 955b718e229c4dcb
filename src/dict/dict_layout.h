// Whether the DBFDATA.DBF of the current directory is a dictionary at all:
// a table of other fields (a copy of some other table under that name) is
// neither imported into, emptied, indexed nor shown.
#pragma once

#include <string>

// "" when DBFDATA.DBF is missing, cannot be read (the open's own checks
// report that) or has the dictionary's six fields; otherwise the message
// that says what the file is and that it was left alone.
std::string dict_layout_problem();
