// The report program's description of DBFDATA.
#include "report/report_dbfdata.h"

#include "records/dbfdata.h"
#include "records/fileset.h"

#include <cstring>

namespace {

// The table must exist; the report program never creates the dictionary.
constexpr int kOpenMode = 17;
constexpr int kKitType = 1;

// The names are kept here because the adaptor upper-cases them in place.
void fill(ReportDbDesc& d) { dict_describe(d.names, d.fields, d.keys); }

}  // namespace

ReportDbState& report_db_state() {
    static ReportDbState s;
    return s;
}

void report_db_reset() { report_db_state() = ReportDbState{}; }

ReportDbDesc& report_db_desc() {
    ReportDbState& s = report_db_state();
    if (!s.filled) {
        fill(s.desc);
        s.filled = true;
    }
    return s.desc;
}

int open_report_db() {
    ReportDbDesc& d = report_db_desc();
    return open_file(DICT_NAME, int(sizeof(DictRecord)), d.keys, d.fields, kOpenMode, kKitType);
}
