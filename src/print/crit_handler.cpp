// The device-error handler: the extended error code chooses the message
// and the outcome; a write fault on a serial line looks at the modem
// status first.
#include "print/crit.h"

#include "util/fatal.h"

#include <cstdio>

namespace prt {

namespace {

int port_status() { return plat::port_modem_status(dev_state().port); }

CritOutcome device_error(const plat::PortError& err) { return crit_handler(err); }

constexpr int DSR = 0x20, CTS = 0x10;

CritOutcome serial_check() {
    const CritState& state = crit_state();
    const auto status = state.modem_status ? state.modem_status : port_status;
    int s = status();
    if (s < 0 || !(s & DSR)) {
        crit_msg("Printer Offline...");
        return CRIT_RETRY;
    }
    if (s & CTS) {
        crit_msg("Error writing to COM%d:", dev_state().serial_index + 1);
        return CRIT_ABORT;
    }
    // Data-set-ready without clear-to-send: the printer is busy. Wait for
    // it, but not for ever: one that never clears counts as off line.
    for (int waited = 0; waited < state.cts_limit_ms; waited += state.cts_step_ms) {
        plat::sleep_ms(state.cts_step_ms);
        s = status();
        if (s >= 0 && (s & CTS)) return CRIT_RETRY;
    }
    crit_msg("Printer Offline...");
    return CRIT_RETRY;
}

}  // namespace

CritState& crit_state() {
    static CritState s;
    return s;
}
void crit_reset() { crit_state() = CritState{}; }

void crit_install() { dev_state().device_error = device_error; }

const char* locus_name(int locus) {
    switch (locus) {
    case 2: return "Block device";
    case 3: return "Network";
    case 4: return "Serial device";
    case 5: return "Memory related";
    default: return "Unknown";
    }
}

CritOutcome crit_handler(const plat::PortError& err) {
    const char* where = locus_name(err.locus);
    switch (err.code) {
    case 0x0F: crit_msg("Invalid Drive."); return CRIT_FAIL;
    case 0x13: crit_msg("Disk Is Write-Protected."); return CRIT_FAIL;
    case 0x15: case 0x19: case 0x1A: case 0x1B:
        if (err.locus == 2) crit_msg("Drive Not Ready");
        else crit_msg("Write error.");
        return CRIT_FAIL;
    case 0x1C: crit_msg("Printer Out Of Paper."); return CRIT_FAIL;
    case 0x1D:
        // The modem lines mean something only on a serial line.
        if (err.locus == 4 && dev_state().port.kind == plat::PortKind::Serial) return serial_check();
        crit_msg("Write Fault (%s).", where);
        return CRIT_FAIL;
    case 0x1E: crit_msg("Read Fault (%s).", where); return CRIT_FAIL;
    case 0x1F: crit_msg("General Failure (%s).", where); return CRIT_FAIL;
    default:
        // The program ends: the terminal comes back first, so that the
        // lines stay readable.
        run_exit_hook();
        std::fprintf(stderr, "UNRECOGNIZED EXTENDED ERROR CODE !!!\n");
        std::fprintf(stderr, "Extended Error Code = %2X\n", unsigned(err.code));
        std::fprintf(stderr, "Error Class Code = %2X\n", unsigned(err.error_class));
        std::fprintf(stderr, "Error Locus Code = %d (%s)\n", err.locus, where);
        std::fflush(stderr);
        return CRIT_ABORT;
    }
}

}  // namespace prt
