// The comparison report of the report program: the dictionary held against
// the tables of the current directory, printed through the same page
// buffer, devices, printers and viewer as the structure report, with the
// same header, rule, footer and page numbers, headed "Comparison report".
// The database range of the report's ranges chooses the databases shown.
#pragma once

#include "catalog/compare.h"

// The items of the comparison that the database range lets through, with
// the counts made again over them.
Comparison compare_in_range(const Comparison& all);

// Lays the comparison out in pages onto the open device. Esc stops it as
// it stops the structure report.
void build_compare_report(const Comparison& c);

// The selection screen's "cOmpare with the tables": compares, prints or
// builds the report (a message box says why when the comparison cannot be
// made), and offers the viewer when the report went to a file.
void act_compare();
