// The import dialog: asks, on the kit windows, which table (or, with "@",
// which response file) to import. F1 on the field pops up the .DBF files of
// the current directory, the dictionary's own files left out; without any
// .DBF file a notice says so and a plain "File Name" field is asked.
#pragma once

#include <string>
#include <vector>

// The names the pick list offers: every match of "*.DBF" in the current
// directory except those beginning with "DBFNAME" or "DBFDATA" (any case).
std::vector<std::string> import_choices();

// Runs the dialog; returns the answer upper case, without trailing blanks,
// at most 74 characters; "" for Esc or an empty field.
std::string import_dialog();
