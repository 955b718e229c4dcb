// Test helper: the structure report of the DBFDATA in the current directory
// printed to an output file through the print layer with the built-in
// printer, as kor_lst's Print writes it but without a screen, for the
// end-to-end tests that kill a report in the middle.
// Usage: reportfile NAME. Exit status 0 when the output closed, 1 (with the
// reason on standard error) when it could not be opened or closed.
#include "platform/screen_device_mem.h"
#include "print/device.h"
#include "records/fileset.h"
#include "records/kitdb.h"
#include "report/report_build.h"
#include "report/report_dbfdata.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reportfile NAME\n");
        return 2;
    }
    // The look for Esc reads the in-memory keyboard, which stays empty.
    plat::mem_reset(25, 80, true);
    plat::use_mem_devices();
    kitdb_install(1);
    init_file("dbfdef", "", "", 1);
    const int db = open_report_db();
    if (db < 0) return 3;
    report_setup(db);
    if (!prt::try_open_dev(argv[1], "", "", false)) {
        std::fprintf(stderr, "reportfile: cannot open %s: %s\n", argv[1],
                     std::strerror(prt::dev_state().last_error.sys_errno));
        return 1;
    }
    build_report();
    if (prt::close_dev() != 0) {
        const plat::PortError& err = prt::dev_state().last_error;
        std::fprintf(stderr, "reportfile: %s %s: %s\n", argv[1], err.unplaced ? "not put in place" : "incomplete",
                     std::strerror(err.sys_errno));
        return 1;
    }
    return 0;
}
