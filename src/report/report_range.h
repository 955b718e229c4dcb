// The ranges of the structure report: which records a range lets through,
// where an ordered report starts and where it stops.
#pragma once

#include "report/report_settings.h"
#include "records/dbfdata.h"

#include <string_view>

// The name texts of a record as the ranges compare them: up to the first
// NUL (the record holds no trailing blanks).
std::string_view rec_dbname(const DictRecord& r);
std::string_view rec_fieldname(const DictRecord& r);

// A name range: with To empty only names equal to From pass; else with
// From empty only names equal to To; else names from From to To. Texts
// compare byte by byte, a text that ends first ranking lower.
bool name_in_range(std::string_view name, std::string_view from, std::string_view to);

// True when the record passes all three ranges (a range that is off passes
// everything).
bool range_pass(const ReportSettings& s, const DictRecord& r);

// True when the record read lies beyond the end of the ordered range, so
// the report ends there. Always false without an ordered range.
bool range_stop(const ReportSettings& s, const DictRecord& r);

// Fills the search record of an ordered report's first read: the entry
// number, database name and field name From values.
void range_seek_record(const ReportSettings& s, DictRecord& r);
