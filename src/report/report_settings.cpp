// The report program's settings.
#include "report/report_settings.h"

// Keeps the single settings object, created on first use and reset by assigning defaults.
const char* const range_names[3] = {"Entry #", "Database", "Fieldname"};

ReportSettings& report_settings() {
    static ReportSettings s;
    return s;
}
void report_settings_reset() { report_settings() = ReportSettings{}; }
