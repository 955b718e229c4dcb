// Printing from the selection screen: the alignment page and the report,
// each between the opening and the closing of the output device.
#include "report/report_print.h"

#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"
#include "report/report_build.h"
#include "report/report_settings.h"
#include "report/select_screen.h"
#include "report/viewer.h"
#include "screen/msgbox.h"

// Each output action here opens the current device, uses it and closes it again, with device and
// printer taken from the shared settings. run_report puts that frame around any builder it is
// given, so the structure and comparison reports take the same path. Opening also stores the
// device layer's form of the name back in the settings, where the viewer later finds it.
void open_report_device() {
    ReportSettings& s = report_settings();
    prt::open_dev(s.device_name, s.serial, s.printer_name);
    s.device_name = prt::dev_state().name;
}

const std::vector<std::string>& report_printers() { return prt::prtcap_state().printers; }

void load_printer_list() {
    ReportSettings& s = report_settings();
    s.printer_index = 0;
    // The list must be read before report_printers() is looked at; a failed read or an empty list
    // leaves the name empty.
    s.printer_name = prt::read_prtlist() == 0 && !report_printers().empty() ? report_printers()[0] : "";
}

void check_device() {
    open_report_device();
    prt::close_dev();
}

void act_align() {
    open_report_device();
    prt::align_page(prt::page_lines(), REPORT_WIDTH);
    prt::close_dev();
}

void run_report(const std::function<void()>& build) {
    ReportSettings& s = report_settings();
    const bool to_file = s.device_index == 0;
    msg_note("%s", to_file ? "Building Report. Please Wait..." : "Printing Report. Please Wait...");
    open_report_device();
    build();
    prt::close_dev();
    // The viewer comes after close_dev, so the report file is already closed when it is shown.
    if (to_file && ask_yes_no(0, " View Report ")) view(s.device_name.c_str(), REPORT_WIDTH);
}

void act_print() { run_report(build_report); }
