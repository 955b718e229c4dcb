// The report program's description of DBFDATA.
#include "report/report_dbfdata.h"

#include "records/dbfdata.h"
#include "records/fileset.h"

#include <cstring>

namespace {

// The table must exist; the report program never creates the dictionary.
constexpr int kOpenMode = 17;
constexpr int kKitType = 1;

// A copy of the one description of DBFDATA (records/dbfdata.h), its names
// kept here because the adaptor upper-cases them in place.
void fill(ReportDbDesc& d) {
    const DictDesc desc;
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        std::strncpy(d.names[i], desc.names[i], sizeof d.names[i] - 1);
        d.fields[i] = desc.fields[i];
        d.fields[i].name = d.names[i];
    }
    d.fields[DICT_FIELD_COUNT] = FIELD_END;
    for (int k = 0; k <= DICT_KEY_COUNT; ++k) d.keys[k] = desc.keys[k];
}

}  // namespace

ReportDbDesc& report_db_desc() {
    static ReportDbDesc d;
    static bool filled = false;
    if (!filled) {
        fill(d);
        filled = true;
    }
    return d;
}

int open_report_db() {
    ReportDbDesc& d = report_db_desc();
    return open_file(DICT_NAME, int(sizeof(DictRecord)), d.keys, d.fields, kOpenMode, kKitType);
}
