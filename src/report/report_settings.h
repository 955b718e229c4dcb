// The report program's settings for one run: the report key, the ranges and
// the range by which the report is ordered, the printer and the output
// device. Nothing of them is saved; every run starts from the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The three ranges, numbered as the report keys they go with.
enum ReportRange : int { RANGE_NONE = 0, RANGE_ENTRY = 1, RANGE_DBNAME = 2, RANGE_FIELD = 3 };

// Longest typed range values: a database name, a field name.
constexpr int RANGE_DBNAME_LEN = 13;
constexpr int RANGE_FIELD_LEN = 10;

struct ReportSettings {
    int report_key = 1;                 // 1 entry number, 2 database name, 3 field name
    int ordered_range = RANGE_NONE;     // the range the report starts and stops on
    int range_off[4] = {1, 1, 1, 1};    // by range number (entry 0 unused); 1 = no check
    int32_t entry_from = 0, entry_to = 0;
    std::string db_from, db_to;         // at most 13 characters, no trailing blanks
    std::string field_from, field_to;   // at most 10 characters
    int printer_index = 0;              // in the printer list
    std::string printer_name;           // "" = the built-in defaults
    int device_index = 0;               // in the device list; 0 is "File"
    std::string device_name = "File";   // the device, or the output file's name
    std::string serial;                 // serial-port settings, e.g. "9600N81"
    std::vector<std::string> devices;   // "File", then the ports present
};

ReportSettings& report_settings();
void report_settings_reset();

// The names of the three ranges and report keys, as the pick lists show them.
extern const char* const range_names[3];
