// The dictionary DBFDATA as the report program opens it through the file
// set: the field and key entries of its 32-byte record, built from the
// dictionary's own layout.
#pragma once

#include "records/dbfdata.h"

struct ReportDbDesc {
    char names[DICT_FIELD_COUNT][12] = {};   // writable: the kit adaptor upper-cases them in place
    FieldEntry fields[DICT_FIELD_COUNT + 1] = {};
    KeyEntry keys[DICT_KEY_COUNT + 1] = {};
};

struct ReportDbState {
    ReportDbDesc desc;
    bool filled = false;   // desc filled in (on first use)
};
ReportDbState& report_db_state();
// Forgets the description (no table of the file set may still use it).
void report_db_reset();

// The description, filled in on first use.
ReportDbDesc& report_db_desc();

// Opens DBFDATA for reading as the report program does (it must exist);
// returns the DbId or the file set's negative code.
int open_report_db();
