// The start-up sequence of the report program and its end: back to the
// dictionary program when that started it, else back to the shell.
#include "report/kor_lst_run.h"

#include "records/dict_codepage.h"
#include "help/help.h"
#include "kit/kit.h"
#include "print/crit.h"
#include "print/device.h"
#include "platform/newfile.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "report/report_build.h"
#include "report/report_dbfdata.h"
#include "report/report_print.h"
#include "report/report_settings.h"
#include "report/select_screen.h"
#include "screen/mount_box.h"
#include "screen/mouse.h"
#include "screen/shell_editor.h"
#include "screen/msgbox.h"
#include "screen/video.h"
#include "screen/window.h"
#include "util/alloc.h"
#include "records/chain.h"
#include "records/chain_screen.h"
#include "util/progname.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kDictProgram = "KORAL";
constexpr int kKitType = 1;

// Kit failures (a damaged or foreign DBFDATA) in a message box: the kit's
// own report goes to standard error, which would land over the screen.
void screen_kit_error(int number, const char* text) {
    msg_box("dBASE kit error %d: %s", number, text ? text : "");
}

// Started from a shell, without a dictionary to report on: the file set has
// said why in a box; the screen is given back, the reason is repeated on
// standard error and nothing is created.
[[noreturn]] void end_without_dictionary() {
    chain_release();
    chain_end_screen(true);
    std::fputs("kor_lst: no dictionary (DBFDATA.DBF) could be opened in this directory\n", stderr);
    std::exit(1);
}

}  // namespace

int kor_lst_run(bool from_koral) {
    alloc_init();
    init_prog_name();
    plat::remove_stale_temps_in(".");   // copies a killed program was writing
    report_settings_reset();
    ReportSettings& s = report_settings();

    set_shadow_default(true);
    prt::crit_install();
    kitdb_install(kKitType);
    // The way out of a fatal file-set failure, as of the end: koral only
    // when koral started this run.
    const char* back = from_koral ? kDictProgram : "";
    fileset_state().fatal_program = back;

    init_w(24, 80);
    // The mouse is looked for once the terminal is open: its reports are
    // switched on with the screen.
    mouse_init();
    // Help for kor_lst; the editor of help editing is the user's (ED, else
    // EDITOR) or, without one, the program's own name "q", which help
    // editing asks to replace when no such program is found.
    help_init("kor_lst");
    if (editor_command().empty()) set_editor("q");
    kit_set_error_handler(screen_kit_error);
    msg_install_hooks();
    creat_w(1, 1, screen_rows(), screen_cols());
    set_attr_tables(colour_table, mono_table);
    // DBFDATA's directory on a share whose locks stay here: told before
    // the selection screen.
    mount_box(".");
    mount_box_install(true);

    load_printer_list();
    s.device_name = "File";
    s.serial.clear();
    check_device();
    s.devices = prt::build_dev_list();

    int db = init_file("dbfdef", "", "", kKitType);
    if (db == 0) db = open_report_db();
    // The file set has shown why; back to the dictionary program, or to
    // the shell with the reason.
    if (db < 0 && !from_koral) end_without_dictionary();
    if (db < 0) file_error(-1, db, "OPEN", kDictProgram);
    // An index the kit rebuilt on the way (left behind by a program killed
    // in a change) is named before the first screen.
    std::string notices;
    for (const std::string& notice : kit_take_notices()) notices += (notices.empty() ? "" : " ") + notice;
    if (!notices.empty()) msg_box("%s", notices.c_str());
    dict_codepage_to_screen();

    report_setup(db);
    select_screen();

    delete_w();
    refresh_w();
    report_reset();
    close_file(db);
    prt::free_dev_list();
    s.devices.clear();
    chain(back, static_cast<const char*>(nullptr));
}
