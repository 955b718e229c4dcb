// The selection screen's choices of report key, output device, output file
// and printer.
#include "print/prtcap.h"
#include "report/output_file.h"
#include "report/report_print.h"
#include "report/report_settings.h"
#include "report/select_screen.h"

#include "screen/draw.h"
#include "screen/field.h"
#include "screen/msgbox.h"
#include "screen/picklist.h"
#include "screen/video.h"
#include "screen/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The longest output file name typed (a path), and the cells of its
// field; a longer name scrolls in the field.
constexpr int kFileNameLen = 255;
constexpr int kFileNameCells = 46;

// The result points into the strings of names, so it holds only while that vector lives and stays
// unchanged; callers keep names in place until pick_list has returned.
std::vector<const char*> pointers(const std::vector<std::string>& names) {
    std::vector<const char*> v;
    for (const std::string& n : names) v.push_back(n.c_str());
    return v;
}

}  // namespace

void act_key() {
    ReportSettings& s = report_settings();
    int no_match = -1;   // the pick lists of this screen ask no type of match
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

namespace {

// One run of the prompt, preset with `name`: the key that ended it, the
// text typed in `name` (trailing blanks dropped).
KeyCode output_file_prompt(std::string& name) {
    creat_w(9, 16, 3, kFileNameCells + 4);
    box_w(BOX_SINGLE, 5);
    printf_wc(1, 1, 5, kFileNameCells + 4, "%s", " Output file ");
    std::vector<char> text(kFileNameLen + 1, 0);
    name.copy(text.data(), std::min<std::size_t>(name.size(), kFileNameLen));
    // Any printable character: a path with blanks, directories or an
    // absolute path is taken as typed.
    const std::string picture(kFileNameCells, 'x');
    InputField f;
    f.row = 2;
    f.col = 3;
    f.buffer = text.data();
    f.picture = picture.c_str();
    f.width = kFileNameLen;
    f.type = IT_CHAR;
    f.edit_colour = 2;
    f.display_colour = 1;
    f.editor = edit_field;
    const KeyCode exits[] = {Enter, Down, Esc, 0};
    const KeyCode key = run_field(&f, exits);
    delete_w();
    name.assign(text.data(), strnlen(text.data(), kFileNameLen));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return key;
}

}  // namespace

void ask_output_file() {
    ReportSettings& s = report_settings();
    std::string name = s.device_name;
    // A name that cannot take a report is refused with the reason, and the
    // prompt comes back with it for mending; Esc keeps the old name.
    while (output_file_prompt(name) != Esc) {
        const std::string refusal = output_file_refusal(name);
        if (refusal.empty()) {
            s.device_name = name;
            return;
        }
        msg_box("%s", refusal.c_str());
    }
}

void act_device() {
    ReportSettings& s = report_settings();
    const std::vector<const char*> list = pointers(s.devices);
    int no_match = -1;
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
        // A file that is there but offers no printer says so, by name.
        const prt::PrtcapState& cap = prt::prtcap_state();
        if (!cap.listed || cap.file.empty()) msg_box(" No printer file found!  Using defaults ");
        else if (cap.binary) msg_box(" %s is not a text file!  Using defaults ", cap.file.c_str());
        else msg_box(" %s holds no printer entry (BEGIN(name) line)!  Using defaults ", cap.file.c_str());
        return;
    }
    const std::vector<const char*> list = pointers(printers);
    int no_match = -1;
    const int chosen = pick_list(list.data(), int(list.size()), " Printer Selection ", s.printer_index, &no_match);
    if (chosen < 1 || chosen > int(printers.size())) return;
    s.printer_index = chosen - 1;
    s.printer_name = printers[size_t(s.printer_index)];
}
