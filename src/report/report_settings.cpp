// The report program's settings.
#include "report/report_settings.h"

namespace {
ReportSettings g_settings;
}

const char* const range_names[3] = {"Entry #", "Database", "Fieldname"};

ReportSettings& report_settings() { return g_settings; }
void reset_report_settings() { g_settings = ReportSettings{}; }
