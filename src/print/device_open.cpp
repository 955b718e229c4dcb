// Opening and closing the output device, serial set-up, and printing and
// clearing the page.
#include "print/device.h"

#include "print/emit_text.h"
#include "print/postscript.h"
#include "print/prtcap.h"
#include "platform/screen_device.h"
#include "screen/window.h"
#include "util/fatal.h"
#include "util/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace prt {

namespace {

[[noreturn]] void cannot_open() { fatal("Unable to open device."); }

// Opens the stream, asking the device-error hook about device failures.
// False when it cannot be opened: the reason in s.last_error.
bool open_stream(DeviceState& s, const std::string& device, bool keep) {
    bool serial = false;
    int n = 0;
    const bool is_device = plat::dos_device_name(device, serial, n);
    const std::string target = is_device ? plat::port_target(serial, n) : device;
    // An override names a device or a file of the user's choice, which may
    // be created; a port's own /dev path never is. An output file is never
    // reached through a symbolic link: one planted under its name in a
    // shared directory would send the report (or the truncation) elsewhere.
    const bool overridden = is_device && plat::port_overridden(serial, n);
    unsigned how = 0;
    if (is_device && !overridden) how = plat::PORT_DEVICE;
    if (!is_device) how = plat::PORT_NOFOLLOW | (keep ? plat::PORT_KEEP : 0u);
    for (;;) {
        plat::PortError err;
        if (plat::port_open(s.port, target, how, err)) return true;
        s.last_error = err;
        // Not a device failure (no such directory, a directory, no right
        // to write): no box, the open fails at once.
        if (err.code == plat::EXT_NONE || !s.device_error) return false;
        const CritOutcome o = s.device_error(err);
        if (o == CRIT_ABORT) {
            run_exit_hook();
            std::exit(1);
        }
        if (o == CRIT_FAIL) return false;
    }
}

}  // namespace

int serial_param(const std::string& settings) {
    std::size_t i = 0;
    long baud = 0;
    while (i < settings.size() && std::isdigit(static_cast<unsigned char>(settings[i])) && baud < 1000000)
        baud = baud * 10 + (settings[i++] - '0');
    while (i < settings.size() && std::isdigit(static_cast<unsigned char>(settings[i]))) ++i;
    int p = 0;
    switch (baud) {
    case 150: p = 0x20; break;
    case 300: p = 0x40; break;
    case 600: p = 0x60; break;
    case 1200: p = 0x80; break;
    case 2400: p = 0xA0; break;
    case 4800: p = 0xC0; break;
    case 9600: p = 0xE0; break;
    default: break;    // 110 baud
    }
    if (i < settings.size()) {
        const char parity = settings[i++];
        if (parity == 'E' || parity == 'e') p += 0x18;
        else if (parity == 'O' || parity == 'o') p += 0x08;
    }
    if (i < settings.size()) {
        const char bits = settings[i++];
        if (bits == '7') p += 0x02;
        else if (bits == '8') p += 0x03;
    }
    if (i < settings.size() && settings[i] == '2') p += 0x04;
    return p;
}

bool try_open_dev(const std::string& device, const std::string& settings, const std::string& printer, bool check) {
    DeviceState& s = dev_state();
    if (s.open) close_dev();
    const int warned = prtcap_state().warnings;
    load_printer(printer);
    // Warnings went to standard error, over a full-screen display if one is
    // up: the next refresh redraws every cell.
    if (prtcap_state().warnings != warned && w_initialised()) plat::screen_device().touch();
    s.failed = false;
    s.last_error = plat::PortError{};
    s.out.clear();
    if (!open_stream(s, device, check)) return false;
    s.name = device;
    str_upper(s.name);
    if (s.port.existing) {
        // The check found the file there: it stays exactly as it was.
        plat::PortError ignored;
        plat::port_close(s.port, ignored);
        return true;
    }
    s.open = true;
    // Only the serial device names set a line up (a file whose name merely
    // begins with "COM" is left alone).
    bool serial = false;
    int n = 0;
    if (plat::dos_device_name(s.name, serial, n) && serial && s.name.compare(0, 3, "COM") == 0) {
        s.serial_index = n - 1;
        if (settings.empty()) plat::port_serial_raw(s.port);
        else plat::port_serial_setup(s.port, serial_param(settings));
    }
    s.postscript = has_cap(POSTSCRIPT);
    s.page.lines = page_lines();
    s.page.cols = page_cols();
    const std::size_t cells = std::size_t(s.page.lines) * std::size_t(s.page.cols);
    s.page.chars.assign(cells, 0);
    s.page.attrs.assign(cells, 0);
    if (s.postscript) ps_prolog();
    clear_page();
    return true;
}

void open_dev(const std::string& device, const std::string& settings, const std::string& printer) {
    if (!try_open_dev(device, settings, printer, false)) cannot_open();
}

int close_dev() {
    DeviceState& s = dev_state();
    if (!s.open) return 0;
    if (s.postscript) {
        out_byte(char(4));
        out_byte(char(26));
    }
    out_flush();
    plat::PortError err;
    const bool closed = plat::port_close(s.port, err);
    // A new file that could not take its name outweighs an earlier write
    // failure: nothing of the job is in the file.
    if (!closed && (!s.failed || err.unplaced)) {
        s.failed = true;
        s.last_error = err;
    }
    const bool ok = !s.failed;
    s.page = PageBuffer{};
    s.out.clear();
    s.open = false;
    return ok ? 0 : -1;
}

int print_page() {
    DeviceState& s = dev_state();
    if (!s.open) return -1;
    if (s.postscript) ps_page();
    else emit_text_page();
    // A printer gets each page as soon as it is done; an output file takes
    // the pages in large writes (and at the close).
    if (s.port.kind != plat::PortKind::File) out_flush();
    return s.failed ? -1 : 0;
}

void clear_page() {
    PageBuffer& p = dev_state().page;
    std::fill(p.chars.begin(), p.chars.end(), 0);
    std::fill(p.attrs.begin(), p.attrs.end(), 0);
}

}  // namespace prt
