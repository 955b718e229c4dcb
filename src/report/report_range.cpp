// The ranges of the structure report.
#include "report/report_range.h"

#include <algorithm>
#include <cstring>

// Decides which dictionary records a report shows and where an ordered read begins and ends.
// range_seek_record supplies the starting key, range_pass judges each record read, and range_stop
// ends the read once the key has gone past the upper end, which relies on records arriving in the
// order of that range's key.
std::string_view rec_dbname(const DictRecord& r) {
    return std::string_view(r.dbfname, strnlen(r.dbfname, sizeof r.dbfname));
}
std::string_view rec_fieldname(const DictRecord& r) {
    return std::string_view(r.fieldname, strnlen(r.fieldname, sizeof r.fieldname));
}

bool name_in_range(std::string_view name, std::string_view from, std::string_view to) {
    if (to.empty()) return name == from;
    if (from.empty()) return name == to;
    return name >= from && name <= to;
}

namespace {

std::string_view cut(const std::string& s, int n) {
    return std::string_view(s).substr(0, size_t(n));
}

// The upper end of a name range as the stop test uses it: To, or From when
// To is empty.
std::string_view upper(const std::string& from, const std::string& to, int n) {
    return to.empty() ? cut(from, n) : cut(to, n);
}

}  // namespace

// Both ends of the entry range are included. The test is needed in an ordered read too: with only
// To given, reading starts at an empty name, yet only names equal to To pass.
bool range_pass(const ReportSettings& s, const DictRecord& r) {
    if (!s.range_off[RANGE_ENTRY] && (r.entrynum < s.entry_from || r.entrynum > s.entry_to)) return false;
    if (!s.range_off[RANGE_DBNAME] &&
        !name_in_range(rec_dbname(r), cut(s.db_from, RANGE_DBNAME_LEN), cut(s.db_to, RANGE_DBNAME_LEN)))
        return false;
    if (!s.range_off[RANGE_FIELD] &&
        !name_in_range(rec_fieldname(r), cut(s.field_from, RANGE_FIELD_LEN), cut(s.field_to, RANGE_FIELD_LEN)))
        return false;
    return true;
}

// Entry numbers have no fallback to From, unlike names: entry_to is used as it stands, even when
// 0.
bool range_stop(const ReportSettings& s, const DictRecord& r) {
    switch (s.ordered_range) {
    case RANGE_ENTRY: return r.entrynum > s.entry_to;
    case RANGE_DBNAME: return rec_dbname(r) > upper(s.db_from, s.db_to, RANGE_DBNAME_LEN);
    case RANGE_FIELD: return rec_fieldname(r) > upper(s.field_from, s.field_to, RANGE_FIELD_LEN);
    default: return false;
    }
}

void range_seek_record(const ReportSettings& s, DictRecord& r) {
    r.entrynum = s.entry_from;
    std::memset(r.dbfname, 0, sizeof r.dbfname);
    // Clearing first leaves NULs after a shorter name, so "CUST" is not followed by bytes of the
    // record the buffer held before.
    std::memset(r.fieldname, 0, sizeof r.fieldname);
    const std::string_view db = cut(s.db_from, RANGE_DBNAME_LEN), field = cut(s.field_from, RANGE_FIELD_LEN);
    std::memcpy(r.dbfname, db.data(), db.size());
    std::memcpy(r.fieldname, field.data(), field.size());
}
