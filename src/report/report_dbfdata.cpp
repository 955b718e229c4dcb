// The report program's description of DBFDATA.
#include "report/report_dbfdata.h"

#include "dict/dict_record.h"
#include "records/fileset.h"

#include <cstring>

namespace {

// The table must exist; the report program never creates the dictionary.
constexpr int kOpenMode = 17;
constexpr int kKitType = 1;

void fill(ReportDbDesc& d) {
    for (int i = 0; i < DICT_FIELD_COUNT; ++i) {
        const DictFieldDesc& f = dict_fields[i];
        std::strncpy(d.names[i], f.name, sizeof d.names[i] - 1);
        d.fields[i] = {d.names[i], int16_t(f.type), int16_t(f.length), int16_t(f.offset), f.picture};
    }
    d.fields[DICT_FIELD_COUNT] = FIELD_END;
    for (int k = 0; k < DICT_KEY_COUNT; ++k) {
        const DictKeyDesc& key = dict_keys[k];
        d.keys[k] = {1, int16_t(key.duplicates), {int16_t(key.offset)}, {int16_t(key.length)}, {int16_t(key.field)}};
    }
    d.keys[DICT_KEY_COUNT] = KEY_END;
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
