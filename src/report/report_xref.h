// The cross-reference report of the report program: every field name of
// the dictionary with the databases that hold it, printed through the same
// page buffer, devices, printers and viewer as the structure report, with
// its header, rule, footer and page numbers, headed "Field cross-reference".
// The field name range of the report's ranges chooses the names shown.
#pragma once

#include "catalog/xref.h"

// The names that the field name range lets through, counted again.
CrossReference xref_in_range(const CrossReference& all);

// Lays the cross-reference out in pages onto the open device. Esc stops it
// as it stops the structure report.
void build_xref_report(const CrossReference& c);

// The selection screen's "Field cross-reference": reads the dictionary,
// prints or builds the report (a message box says why when the dictionary
// cannot be read) and offers the viewer when it went to a file.
void act_xref();
