// Output devices and the page buffer: the device list ("File" and the ports
// present), opening and closing the output stream of a report, the page
// buffer reports are laid out in, and printing a page through the control
// strings of the current printer (or as PostScript).
//
// The stream is a DOS text stream: every line feed written reaches the
// device as carriage return and line feed. Device errors while it is opened
// or written go to the device-error hook (the critical-error box, once
// crit_install has run); an open that fails ends the program with
// "Unable to open device.".
#pragma once

#include "platform/printer_port.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace prt {

// Print attributes: one 16-bit set of flags per cell.
enum : uint16_t {
    PA_ITALIC = 0x0001,
    PA_BOLD = 0x0002,
    PA_UNDER = 0x0004,
    PA_LQ = 0x0008,          // letter quality
    PA_PROP = 0x0010,        // proportional spacing
    PA_SUB = 0x0020,         // subscript
    PA_SUPER = 0x0040,       // superscript
    PA_DBL_WIDE = 0x0080,
    PA_DBL_HIGH = 0x0100,
    PA_CONDENSED = 0x0200,
    PA_CPI5 = 0x0400,
    PA_CPI10 = 0x0800,
    PA_CPI12 = 0x1000,
    PA_CPI16 = 0x2000,
    PA_BOX = 0x4000,         // line-drawing character
    PA_NONE = 0x8000,        // printer state only: nothing switched on yet
};

// The page: lines x cols cells, each a character (0 = empty) and an
// attribute, row-major; and the line buffer of formatted text.
struct PageBuffer {
    int lines = 0, cols = 0;
    std::vector<uint8_t> chars;
    std::vector<uint16_t> attrs;
    uint8_t ch(int row, int col) const { return chars[std::size_t(row - 1) * cols + (col - 1)]; }
    uint16_t attr(int row, int col) const { return attrs[std::size_t(row - 1) * cols + (col - 1)]; }
    // The cells of a row up to its last character (0: an empty row).
    int used(int row) const {
        const uint8_t* c = chars.data() + std::size_t(row - 1) * cols;
        int len = cols;
        for (uint64_t word = 0; len >= 8; len -= 8) {
            std::memcpy(&word, c + len - 8, sizeof word);
            if (word != 0) break;
        }
        while (len > 0 && c[len - 1] == 0) --len;
        return len;
    }
};

// What the device-error hook decides for a failed open or write.
enum CritOutcome { CRIT_RETRY, CRIT_ABORT, CRIT_FAIL };

struct DeviceState {
    std::vector<std::string> devices;    // the device list; empty until built
    bool open = false;
    std::string name;                    // the device name opened, upper-cased
    int serial_index = 0;                // 0-based serial port opened last
    bool postscript = false;             // the printer opened speaks PostScript
    plat::OutPort port;
    PageBuffer page;
    std::string out;                     // bytes waiting for the stream (already CR LF)
    bool failed = false;                 // a write failed: the rest of this job is dropped
    plat::PortError last_error;          // the failure that set `failed`
    int national = -1;                   // national set in force (-1 none); lasts the whole run
    // Called for every failed open or write; null: the failure goes back
    // to the caller without a box.
    CritOutcome (*device_error)(const plat::PortError& err) = nullptr;
};
DeviceState& dev_state();
// Back to the start: stream closed (without writing), no device list, no
// national set, no hook.
void dev_reset();

// The device list: "File", then "com1".."com4" for the serial ports
// present, then the parallel ports present ("lpt1".."lpt3", one letter
// upper-cased as the pick list's hot key: Lpt1, lPt2, lpT3 when all three
// are there). Built once; free_dev_list empties it.
const std::vector<std::string>& build_dev_list();
void free_dev_list();

// The BIOS parameter byte of a serial settings text such as "9600N81".
int serial_param(const std::string& settings);

// Opens the device: loads the current printer's definition (load_printer
// with the name given), opens the stream (LPT1-3, PRN, COM1-4 and AUX in any
// case reach the ports, anything else is a file), sets a serial port up
// (from the settings text; an empty text leaves the line's speed and
// framing alone), allocates and clears the page and, for a PostScript
// printer, writes the prolog. A stream that cannot be opened ends the
// program with "Unable to open device." (exit code 1, terminal restored).
// An output file is never opened through a symbolic link (ELOOP).
void open_dev(const std::string& device, const std::string& settings, const std::string& printer);
// The same, but a device that cannot be opened returns false instead of
// ending the program: dev_state().last_error says why (code EXT_NONE and
// the errno for a file that cannot be opened as asked; a device failure
// after the device-error hook answered fail). With check set, an output
// file that exists is only opened and closed again, never truncated or
// written (the device is not left open); a missing one is made as for a
// report.
bool try_open_dev(const std::string& device, const std::string& settings, const std::string& printer,
                  bool check = false);
// Closes the device: for a PostScript printer first the bytes 4 and 26;
// writes what is pending, frees the page, closes the stream. Returns 0, or
// -1 when part of the job did not reach the device (a write that failed, a
// print command that ended with a failure); dev_state().last_error says why.
int close_dev();

// Sends the page to the stream (as text through the printer's control
// strings, or as PostScript) and, on a printer, writes it out (an output
// file is written in large blocks); the page is not cleared. Returns 0, or
// -1 once a write of this job has failed (the rest of the job is dropped,
// so the caller may stop printing).
int print_page();
// Every character and attribute of the page back to 0.
void clear_page();

// The stream, for the page writers: bytes go out in text mode (a line feed
// as CR LF); out_flush writes what is pending to the device.
void out_bytes(const char* data, std::size_t size);
inline void out_str(std::string_view s) { out_bytes(s.data(), s.size()); }
void out_byte(char c);
// For a page writer that has put bytes (in text mode) straight into the
// pending bytes: they are written out once enough have gathered.
void out_gathered();
void out_flush();

}  // namespace prt
