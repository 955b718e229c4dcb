// Printing from the selection screen: the alignment page and the report,
// each between the opening and the closing of the output device.
#include "report/report_print.h"

#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"
#include "platform/printer_port.h"
#include "report/output_file.h"
#include "report/report_build.h"
#include "report/report_settings.h"
#include "report/select_screen.h"
#include "report/viewer.h"
#include "screen/msgbox.h"
#include "util/fatal.h"

namespace {

bool is_port(const std::string& name) {
    bool serial = false;
    int n = 0;
    return plat::dos_device_name(name, serial, n);
}

// The device could not be opened: an output file gets a box that says why
// and the screen comes back; a port ends the program.
bool open_failed(const std::string& name) {
    if (is_port(name)) fatal("Unable to open device.");
    const plat::PortError& err = prt::dev_state().last_error;
    msg_box("%s", output_open_reason(name, err.sys_errno).c_str());
    return false;
}

bool open_device(bool check) {
    ReportSettings& s = report_settings();
    if (!prt::try_open_dev(s.device_name, s.serial, s.printer_name, check)) return open_failed(s.device_name);
    // A port's name reads as the device layer upper-cased it; a file keeps
    // its name as typed.
    if (is_port(s.device_name)) s.device_name = prt::dev_state().name;
    if (!check && (prt::page_lines() == 0 || prt::page_cols() == 0)) {
        // Every cell of a page of no lines or columns is dropped: an empty
        // report would come out without a word.
        prt::close_dev();
        msg_box("The printer %s has a page of %d lines by %d columns (NUM_LINES, NUM_COLS in %s): nothing can be "
                "printed.",
                s.printer_name.c_str(), prt::page_lines(), prt::page_cols(), prt::prtcap_state().file.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool open_report_device() { return open_device(false); }

const std::vector<std::string>& report_printers() { return prt::prtcap_state().printers; }

void load_printer_list() {
    ReportSettings& s = report_settings();
    s.printer_index = 0;
    // The list must be read before report_printers() is looked at; a failed read or an empty list
    // leaves the name empty.
    s.printer_name = prt::read_prtlist() == 0 && !report_printers().empty() ? report_printers()[0] : "";
}

void check_device() {
    if (open_device(true)) prt::close_dev();
}

void act_align() {
    if (!open_report_device()) return;
    prt::align_page(prt::page_lines(), REPORT_WIDTH);
    prt::close_dev();
}

void run_report(const std::function<void()>& build) {
    ReportSettings& s = report_settings();
    const bool to_file = s.device_index == 0;
    msg_note("%s", to_file ? "Building Report. Please Wait..." : "Printing Report. Please Wait...");
    if (!open_report_device()) return;
    build();
    if (prt::close_dev() != 0 && to_file) {
        // A cut report is not offered for viewing as if it were whole, nor
        // the old one as if it were the new.
        const plat::PortError& err = prt::dev_state().last_error;
        if (err.unplaced) msg_box("%s", output_unplaced_reason(s.device_name, err.sys_errno).c_str());
        else msg_box("%s", output_cut_reason(s.device_name, err.sys_errno).c_str());
        return;
    }
    if (to_file && ask_yes_no(0, " View Report ")) view(s.device_name.c_str(), REPORT_WIDTH);
}

void act_print() { run_report(build_report); }
