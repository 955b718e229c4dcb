// Printer and serial ports, and the output stream of printed reports: the
// DOS device names LPT1-LPT3, PRN, COM1-COM4 and AUX mapped onto
// /dev/lp0-2 and /dev/ttyS0-3 or the KOR_LPTn / KOR_COMn overrides, opening
// a file, a device or (an override beginning with "|") a command's input,
// writing with device errors mapped to the DOS extended error codes, serial
// set-up through termios and the modem status lines.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

struct termios;

namespace plat {

// DOS extended error codes the output layer can meet, and the loci.
enum : int {
    EXT_NONE = 0,               // an ordinary failure (no such directory, access denied, a
                                // file that ran out of room: disk full, file size limit)
    EXT_INVALID_DRIVE = 0x0F,
    EXT_WRITE_PROTECT = 0x13,
    EXT_NOT_READY = 0x15,
    EXT_OUT_OF_PAPER = 0x1C,
    EXT_WRITE_FAULT = 0x1D,
    EXT_READ_FAULT = 0x1E,
    EXT_GENERAL = 0x1F,
};
enum : int { LOCUS_UNKNOWN = 1, LOCUS_BLOCK = 2, LOCUS_NETWORK = 3, LOCUS_SERIAL = 4, LOCUS_MEMORY = 5 };

// What a failed open or write reports, as DOS function 0x59 would.
struct PortError {
    int code = EXT_NONE;        // extended error code
    int error_class = 0;
    int locus = LOCUS_UNKNOWN;
    int sys_errno = 0;          // the Linux error behind it (0 for a time-out)
    bool unplaced = false;      // the close could not put the new file in place:
                                // the file of that name is as it was
};

enum class PortKind { File, Parallel, Serial, Pipe, Command };

// An open output stream.
struct OutPort {
    int fd = -1;
    pid_t child = -1;           // the command of a "|" target
    PortKind kind = PortKind::File;
    bool timed = false;         // writes wait at most write_timeout_ms for room
    bool existing = false;      // PORT_KEEP met a file that was there already
    std::string target;         // the path or "|command" opened
    // A file written as a new file that replaces the one at this path when
    // the stream closes ("" when written in place), and its hidden name
    // while it has one (none where the file system makes unnamed files).
    std::string replaces;
    std::string temp;
};

// How port_open treats its target.
enum : unsigned {
    PORT_DEVICE = 0x1,      // a port's own device path: opened as it is, never created
    PORT_NOFOLLOW = 0x2,    // a file whose name may not be a symbolic link (ELOOP)
    PORT_KEEP = 0x4,        // a file that exists is opened without truncation
                            // (existing set); a missing one is created
};

struct PortState {
    // Where the ports live: "<lp_base>0".. and "<com_base>0".. (tests point
    // these at a directory of their own).
    std::string lp_base = "/dev/lp";
    std::string com_base = "/dev/ttyS";
    // How long a write to a pipe, FIFO or terminal device may wait for the
    // reader before it counts as a write fault.
    int write_timeout_ms = 30000;
};
PortState& port_state();
void port_reset();

// The device a port stands for: the KOR_LPTn / KOR_COMn override when it is
// set and not empty, else the /dev path. serial: COMn, else LPTn; n from 1.
std::string port_target(bool serial, int n);
// Whether the port's device comes from a KOR_LPTn / KOR_COMn override.
bool port_overridden(bool serial, int n);
// Whether the port is there: an override is set, or its device opens as a
// device of that kind (a serial line the kernel knows, a character device
// for a parallel port).
bool port_present(bool serial, int n);
// The DOS device names (any case): LPT1-3 and PRN (= LPT1) give serial
// false and their number, COM1-4 and AUX (= COM1) serial true. False for
// any other name (an ordinary file).
bool dos_device_name(const std::string& name, bool& serial, int& n);

// Opens a target for writing: "|command" runs `/bin/sh -c command` with its
// standard input reading the stream (its output goes to /dev/null); a
// port's own device path (PORT_DEVICE) is opened as it is and never
// created; any other name (resolved as user-given names are) is a file whose
// contents the stream replaces: a regular file of ours is written as a new
// file that takes its place at the close (until then the old one stays
// whole), a link, a file of another owner or a directory that takes no new
// file is truncated and written in place, and a device or FIFO is opened
// as it is. PORT_KEEP: an existing file is opened as it is, a missing one
// created. On failure returns false with the error filled in.
bool port_open(OutPort& port, const std::string& target, unsigned how, PortError& err);

// Whether a name typed for an output file can take a report, before it is
// opened: 0, or the errno that says why not: ELOOP a symbolic link (its
// target in link), EISDIR a directory, ENOENT a directory of the path that
// does not exist, ENOTDIR a part of the path that is not a directory,
// EACCES no right to write the file or to create it in its directory,
// ENAMETOOLONG. The name is resolved as port_open resolves it.
int port_file_check(const std::string& target, std::string& link);
// Writes all bytes or fails: returns the count written before the failure
// (all of them on success) and fills err when it is short.
std::size_t port_write(OutPort& port, const char* data, std::size_t size, PortError& err);
// Closes the stream (waits for a command to end); a new file takes the
// place of the old one, whatever was written to it. False when the stream
// could not be completed: a failed final write, a command that ended with a
// failure, or a new file that could not be put in place (err.unplaced: the
// old file is as it was); err says why.
bool port_close(OutPort& port, PortError& err);

// Sets up a serial line from the BIOS parameter byte (baud in bits 5-7,
// parity in bits 3-4, stop bits in bit 2, data bits in bits 0-1). False
// when the stream is not a terminal device.
bool port_serial_setup(OutPort& port, int param);
// The line settings of a parameter byte: raw, with the speed, parity, data
// and stop bits it gives, local, paced by clear-to-send.
void serial_termios(struct termios& t, int param);
// Leaves the line's speed and framing as they are and only makes its output
// raw, so that the bytes written reach the line unchanged.
bool port_serial_raw(OutPort& port);
// Modem status in BIOS form: 0x20 data-set-ready, 0x10 clear-to-send; -1
// when the stream is not a serial line.
int port_modem_status(const OutPort& port);

// Sleeps for the given milliseconds (used between modem-status reads).
void sleep_ms(int ms);

}  // namespace plat
