// The selection screen's choices of report key, output device, output file
// and printer.
#include "report/report_print.h"
#include "report/report_settings.h"
#include "report/select_screen.h"

#include "screen/draw.h"
#include "screen/field.h"
#include "screen/msgbox.h"
#include "screen/picklist.h"
#include "screen/video.h"
#include "screen/window.h"

#include <cstring>
#include <vector>

namespace {

// The pick lists of this screen ask no type of match.
int no_match = -1;

// The longest output file name typed.
constexpr int kFileNameLen = 8;

std::vector<const char*> pointers(const std::vector<std::string>& names) {
    std::vector<const char*> v;
    for (const std::string& n : names) v.push_back(n.c_str());
    return v;
}

}  // namespace

void act_key() {
    ReportSettings& s = report_settings();
    no_match = -1;
    s.report_key = pick_list(range_names, 3, " Report Key Selection ", s.report_key - 1, &no_match);
    // An ordered range starts and stops the read in its own key's order: in
    // another order it would end the report early. The range itself still
    // restricts the report.
    if (s.ordered_range != RANGE_NONE && s.ordered_range != s.report_key) {
        msg_box("New key: the %s range no longer orders the report;\nit still limits it.",
                range_names[s.ordered_range - 1]);
        s.ordered_range = RANGE_NONE;
    }
}

void ask_output_file() {
    ReportSettings& s = report_settings();
    creat_w(9, 30, 3, 20);
    box_w(BOX_SINGLE, 5);
    printf_wc(1, 1, 5, 20, "%s", " Output file ");
    char text[kFileNameLen + 1] = {};
    std::strncpy(text, s.device_name.c_str(), kFileNameLen);
    InputField f;
    f.row = 2;
    f.col = 7;
    f.buffer = text;
    f.picture = "Cccccccc";
    f.width = kFileNameLen;
    f.type = IT_CHAR;
    f.edit_colour = 2;
    f.display_colour = 1;
    f.editor = edit_field;
    const KeyCode exits[] = {Enter, Down, Esc, 0};
    run_field(&f, exits);
    s.device_name.assign(text, strnlen(text, kFileNameLen));
    delete_w();
}

void act_device() {
    ReportSettings& s = report_settings();
    const std::vector<const char*> list = pointers(s.devices);
    no_match = -1;
    const int chosen = pick_list(list.data(), int(list.size()), " Device Selection ", s.device_index, &no_match);
    s.device_index = chosen - 1;
    if (s.device_index < 0 || s.device_index >= int(s.devices.size())) s.device_index = 0;
    if (s.device_index == 0) ask_output_file();
    else s.device_name = s.devices[size_t(s.device_index)];
}

void act_printer() {
    ReportSettings& s = report_settings();
    const std::vector<std::string>& printers = report_printers();
    if (printers.empty()) {
        msg_box(" No printer file found!  Using defaults ");
        return;
    }
    const std::vector<const char*> list = pointers(printers);
    no_match = -1;
    const int chosen = pick_list(list.data(), int(list.size()), " Printer Selection ", s.printer_index, &no_match);
    if (chosen < 1 || chosen > int(printers.size())) return;
    s.printer_index = chosen - 1;
    s.printer_name = printers[size_t(s.printer_index)];
}
