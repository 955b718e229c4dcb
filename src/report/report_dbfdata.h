// The dictionary DBFDATA as the report program opens it through the file
// set: the field and key entries of its 32-byte record, built from the
// dictionary's own layout.
#pragma once

#include "records/dbdesc.h"

struct ReportDbDesc {
    char names[6][12] = {};   // writable: the kit adaptor upper-cases them in place
    FieldEntry fields[7] = {};
    KeyEntry keys[4] = {};
};

// The description, filled in on first use.
ReportDbDesc& report_db_desc();

// Opens DBFDATA for reading as the report program does (it must exist);
// returns the DbId or the file set's negative code.
int open_report_db();
