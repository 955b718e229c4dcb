// The selection screen's output actions on the print layer: the printer
// list, the start-up check of the device, the alignment page and the
// printed report.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The printer names of the capability file (empty without one).
const std::vector<std::string>& report_printers();
// Reads the printer list; the first printer becomes the current one.
void load_printer_list();
// Opens and closes the current device once, so that a problem shows before
// any report is asked for (and the default output file exists). An output
// file that is there already is left exactly as it was.
void check_device();

// Opens the current device for the current printer; afterwards a port's
// name reads as the device layer upper-cased it. An output file that cannot
// be opened gives a box that says why and false; a port that cannot be
// opened ends the program with "Unable to open device.".
bool open_report_device();

// Runs one report onto the current device: a note while it is built, the
// device opened around `build`, and the viewer offered when it went to a
// file.
void run_report(const std::function<void()>& build);
