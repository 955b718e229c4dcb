// Device errors of the report output: the message box drawn straight onto
// the screen device (the cells underneath saved and put back, Enter
// awaited), and the handler that turns a failed open or write into retry,
// abort or fail.
#pragma once

#include "print/device.h"

namespace prt {

struct CritState {
    // Reads the modem status of the open serial line (0x20 data-set-ready,
    // 0x10 clear-to-send; -1 when unknown). Tests put their own in.
    int (*modem_status)() = nullptr;
    // How long the serial check waits for clear-to-send before it treats
    // the printer as off line, and how often it looks.
    int cts_limit_ms = 10000;
    int cts_step_ms = 10;
};
CritState& crit_state();
void crit_reset();

// Makes the handler the output layer's device-error hook (the report
// program calls it once at start-up).
void crit_install();

// The locus names of the messages.
const char* locus_name(int locus);

// The handler for one failed open or write: shows its message, waits for
// Enter and returns the outcome.
CritOutcome crit_handler(const plat::PortError& err);

// The message box: rows 10 to 14, columns 21 to 60 of the screen, the
// message centred on row 11, "Press ENTER..." on row 13, waits for Enter
// (other keys are thrown away) and puts the screen back. Without the window
// system the message goes to standard error and Enter is read from the
// terminal or standard input.
void crit_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace prt
