// Printer and serial ports and the report output stream on Linux.
#include "platform/printer_port.h"

#include "platform/files.h"
#include "platform/port_file.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

// The parallel-port driver's device major: there ENOSPC means out of paper.
constexpr unsigned LP_DEVICE_MAJOR = 6;

// SIGPIPE is ignored while a stream is open, so that a reader that goes
// away turns into a write error instead of ending the program.
struct PipeSignalState {
    struct sigaction saved = {};
    // The first stream saves the handler and the last one restores it, so each pipe_signal_off
    // needs exactly one pipe_signal_back.
    int open_streams = 0;
};

PipeSignalState& pipe_signal_state() {
    static PipeSignalState s;
    return s;
}

void pipe_signal_off() {
    PipeSignalState& s = pipe_signal_state();
    // Only the step from 0 to 1 saves the old handler. Saving again with a second stream open
    // would store SIG_IGN as the old state, and the last close would then leave SIGPIPE ignored.
    if (s.open_streams++ > 0) return;
    struct sigaction ign = {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, &s.saved);
}

void pipe_signal_back() {
    PipeSignalState& s = pipe_signal_state();
    // With no stream open the call does nothing, so the count cannot go below zero and a handler
    // that was never saved is not installed.
    if (s.open_streams == 0 || --s.open_streams > 0) return;
    sigaction(SIGPIPE, &s.saved, nullptr);
}

std::string upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The number becomes one character, so n must be a single digit: serial with n = 2 reads KOR_COM2.
// An unset variable and an empty one both count as no override.
std::string override_of(bool serial, int n) {
    const std::string var = std::string(serial ? "KOR_COM" : "KOR_LPT") + char('0' + n);
    return env(var.c_str());
}

bool is_lp_device(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == LP_DEVICE_MAJOR;
}

int locus_of(PortKind kind) { return kind == PortKind::File ? LOCUS_BLOCK : LOCUS_SERIAL; }

// The extended error for a Linux error on a stream of the given kind.
PortError map_error(int e, PortKind kind, bool lp, bool opening) {
    PortError err;
    err.sys_errno = e;
    err.locus = locus_of(kind);
    err.error_class = 4;     // hardware failure
    // A file that runs out of room is no device failure (DOS hands a full
    // disk back to the program as a short write): the caller says why.
    if (kind == PortKind::File && (e == ENOSPC || e == EFBIG || e == EDQUOT)) {
        err.code = EXT_NONE;
        err.error_class = 1;     // out of resource
        return err;
    }
    switch (e) {
    case EROFS:
        err.code = EXT_WRITE_PROTECT;
        err.locus = LOCUS_BLOCK;
        break;
    case ENOSPC:
    case EDQUOT:
        // The same errno has two meanings here: from the parallel-port driver it is a printer out
        // of paper, elsewhere it is a lack of room and is reported with the block locus.
        if (lp) {
            err.code = EXT_OUT_OF_PAPER;
        } else {
            err.code = EXT_GENERAL;
            err.locus = LOCUS_BLOCK;
            err.error_class = 1;     // out of resource
        }
        break;
    case EPIPE:
    case EIO:
        err.code = EXT_WRITE_FAULT;
        break;
    case ENXIO:
    case ENODEV:
        err.code = EXT_NOT_READY;
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EEXIST:
    case ETXTBSY:
        // Not a device failure: the name cannot be opened as asked.
        if (opening) {
            err.code = EXT_NONE;
            err.error_class = 0;
            break;
        }
        // During a write or close these errors say nothing about the name, so they count as a
        // general failure.
        [[fallthrough]];
    default:
        err.code = EXT_GENERAL;
        err.error_class = 0x0D;
    }
    return err;
}

bool open_command(OutPort& port, const std::string& command, PortError& err) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the shell. If the command inherited the write end,
    // it would hold its own input open and never see the end of the stream.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        err = map_error(errno, PortKind::Command, false, true);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        err = map_error(errno, PortKind::Command, false, true);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The command: the stream on its standard input, its own output
        // kept off the full-screen display.
        struct sigaction dfl = {};
        // An ignored signal stays ignored across exec, and SIGPIPE is ignored here while another
        // stream is open, so the command gets the default action back first.
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGPIPE, &dfl, nullptr);
        dup2(fds[0], 0);
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell could not be started. _exit leaves the buffers and exit
        // handlers copied from the parent alone, and the nonzero status makes port_close report a
        // write fault.
        _exit(127);
    }
    // The parent must give up the read end: while it held one, a command that had ended would not
    // cause EPIPE on the next write.
    close(fds[0]);
    port.fd = fds[1];
    port.child = pid;
    port.kind = PortKind::Command;
    port.timed = true;
    // With a blocking descriptor a large write could wait inside write() for as long as the
    // command does not read, past the time limit that port_write applies through poll.
    fcntl(port.fd, F_SETFL, fcntl(port.fd, F_GETFL) | O_NONBLOCK);
    return true;
}

}  // namespace

PortState& port_state() {
    static PortState s;
    return s;
}
void port_reset() { port_state() = PortState{}; }

std::string port_target(bool serial, int n) {
    const std::string o = override_of(serial, n);
    if (!o.empty()) return o;
    // Ports count from 1 and device files from 0, so LPT1 becomes "/dev/lp0" and COM4 "/dev/ttyS3"
    // with the default bases.
    return (serial ? port_state().com_base : port_state().lp_base) + std::to_string(n - 1);
}

bool port_overridden(bool serial, int n) { return !override_of(serial, n).empty(); }

bool port_present(bool serial, int n) {
    // An override counts as present without being opened, since it may be a command or a file that
    // does not exist yet.
    if (!override_of(serial, n).empty()) return true;
    const std::string path = port_target(serial, n);
    const int fd = open(path.c_str(), (serial ? O_RDWR : O_WRONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool present = false;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        if (!serial) {
            present = true;
        } else if (isatty(fd)) {
            struct serial_struct ss = {};
            // A serial line the kernel has no hardware for reports the
            // unknown port type.
            present = ioctl(fd, TIOCGSERIAL, &ss) != 0 || ss.type != PORT_UNKNOWN;
        }
    }
    close(fd);
    return present;
}

bool dos_device_name(const std::string& name, bool& serial, int& n) {
    const std::string u = upper(name);
    if (u == "PRN") { serial = false; n = 1; return true; }
    if (u == "AUX") { serial = true; n = 1; return true; }
    // The exact length keeps names such as LPT10 or LPT1.TXT ordinary files. On a false result
    // serial and n are left as the caller had them.
    if (u.size() == 4 && u.compare(0, 3, "LPT") == 0 && u[3] >= '1' && u[3] <= '3') {
        serial = false;
        n = u[3] - '0';
        return true;
    }
    if (u.size() == 4 && u.compare(0, 3, "COM") == 0 && u[3] >= '1' && u[3] <= '4') {
        serial = true;
        n = u[3] - '0';
        return true;
    }
    return false;
}

bool port_open(OutPort& port, const std::string& target, unsigned how, PortError& err) {
    // The old contents are overwritten without closing anything, so a stream still open in port
    // must go through port_close first.
    port = OutPort{};
    port.target = target;
    err = PortError{};
    if (!target.empty() && target[0] == '|') {
        if (!open_command(port, target.substr(1), err)) return false;
        // Called only once the open has succeeded. A failed open leaves port.fd at -1, and
        // port_close then returns before the matching pipe_signal_back.
        pipe_signal_off();
        return true;
    }
    const bool device = how & PORT_DEVICE;
    const std::string path = device ? target : resolve(dos_path(target));
    // Non-blocking, so that a FIFO without a reader or a serial line without
    // carrier cannot hold the open; files and printer devices block again
    // afterwards.
    const int base = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (how & PORT_NOFOLLOW ? O_NOFOLLOW : 0);
    int fd = -1;
    if (device) {
        // A missing port device is never made into a file.
        fd = open(path.c_str(), base);
    } else if (how & PORT_KEEP) {
        // Made new, or opened as it is; a file that goes between the two
        // tries is made new.
        for (int tries = 0; fd < 0 && tries < 3; ++tries) {
            fd = open(path.c_str(), base | O_CREAT | O_EXCL, 0666);
            if (fd >= 0 || errno != EEXIST) break;
            fd = open(path.c_str(), base);
            if (fd >= 0) port.existing = true;
            else if (errno != ENOENT) break;
        }
    } else {
        fd = port_file_open(port, path, base);
    }
    if (fd < 0) {
        // No descriptor exists to examine, so the kind follows from the flags. With opening set, a
        // name that cannot be opened gives EXT_NONE instead of a device error.
        err = map_error(errno, device ? PortKind::Parallel : PortKind::File, false, true);
        return false;
    }
    struct stat st;
    fstat(fd, &st);
    port.fd = fd;
    // The kind comes from what was actually opened, not from the name: an ordinary path may lead
    // to a FIFO or a terminal.
    if (S_ISFIFO(st.st_mode)) {
        port.kind = PortKind::Pipe;
        port.timed = true;
    } else if (isatty(fd)) {
        port.kind = PortKind::Serial;
        port.timed = true;
    } else {
        port.kind = S_ISREG(st.st_mode) ? PortKind::File : PortKind::Parallel;
        // These streams are not timed, so port_write does not poll for them. Left non-blocking, a
        // busy printer would answer EAGAIN and the write loop would spin.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    pipe_signal_off();
    return true;
}

int port_file_check(const std::string& target, std::string& link) {
    link.clear();
    const std::string path = resolve(dos_path(target));
    if (path.empty()) return ENOENT;
    struct stat st;
    // lstat looks at the name itself, so a symbolic link is reported even when its target is a
    // writable file.
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
            // readlink adds no terminating zero, so the returned length sets the end of the
            // string.
            if (n > 0) link.assign(buf, std::size_t(n));
            return ELOOP;
        }
        if (S_ISDIR(st.st_mode)) return EISDIR;
        return access(path.c_str(), W_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT) return errno;
    // A new file: its directory must be there and take it.
    const std::size_t slash = path.find_last_of('/');
    // The directory part of the path: "a.txt" gives ".", "/a.txt" gives "/", and "/x/a.txt" gives
    // "/x".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (slash != std::string::npos && slash + 1 == path.size()) return EISDIR;
    if (stat(dir.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // Creating an entry needs both the right to write the directory and the right to search it.
    return access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::size_t port_write(OutPort& port, const char* data, std::size_t size, PortError& err) {
    std::size_t done = 0;
    while (done < size) {
        if (port.timed) {
            struct pollfd p = {port.fd, POLLOUT, 0};
            // The limit covers each wait, not the whole call: a slow reader that keeps taking some
            // bytes never times out, however long the report is. A wait broken by a signal starts
            // again in full.
            const int r = poll(&p, 1, port_state().write_timeout_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                // No system call failed here, so sys_errno stays 0, which tells a time-out from a
                // real error.
                err = PortError{EXT_WRITE_FAULT, 4, LOCUS_SERIAL, 0};
                return done;
            }
        }
        const ssize_t n = write(port.fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A write that returns 0 sets no errno, so it is taken as EIO; going round again might
        // never end.
        err = map_error(n < 0 ? errno : EIO, port.kind, is_lp_device(port.fd), false);
        return done;
    }
    return done;
}

bool port_close(OutPort& port, PortError& err) {
    err = PortError{};
    // A stream that never opened or is already closed succeeds without touching the signal count,
    // so closing twice is harmless.
    if (port.fd < 0) return true;
    bool ok = true;
    // The new file is put in place before the plain close below, which runs only if the commit
    // left the descriptor open.
    if (!port.replaces.empty() && port_file_commit(port) != 0) {
        err = map_error(errno, port.kind, false, false);
        err.unplaced = true;
        ok = false;
    }
    // On Linux the descriptor is gone even when close reports EINTR, so that is no failure and
    // close is not repeated. Testing ok last keeps the first error from being overwritten.
    if (port.fd >= 0 && close(port.fd) != 0 && errno != EINTR && ok) {
        err = map_error(errno, port.kind, false, false);
        ok = false;
    }
    port.fd = -1;
    if (port.child > 0) {
        int status = 0;
        // The write end has to be closed by now: a command that reads to the end of its input
        // would otherwise never finish, and this wait would not return.
        while (waitpid(port.child, &status, 0) < 0 && errno == EINTR) {
        }
        // A command killed by a signal fails here just like one with a nonzero exit status.
        if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            err = PortError{EXT_WRITE_FAULT, 4, LOCUS_SERIAL, 0};
            ok = false;
        }
        port.child = -1;
    }
    pipe_signal_back();
    return ok;
}

// Example: 0xE3 is 111 00 0 11 in binary, which gives speed index 7 (9600), no parity, one stop
// bit and size index 3 (8 data bits).
void serial_termios(struct termios& t, int param) {
    static const speed_t speeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
    static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
    cfmakeraw(&t);
    cfsetospeed(&t, speeds[(param >> 5) & 7]);
    cfsetispeed(&t, speeds[(param >> 5) & 7]);
    // cfmakeraw does not reset every framing bit, so odd parity or two stop bits from earlier
    // settings would otherwise remain.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    // The printer's clear-to-send paces the output.
    t.c_cflag |= sizes[param & 3] | CLOCAL | CREAD | CRTSCTS;
    // 1 is odd and 3 is even parity; 0 and 2 both mean none.
    switch ((param >> 3) & 3) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 3: t.c_cflag |= PARENB; break;
    default: break;
    }
    if (param & 0x04) t.c_cflag |= CSTOPB;
}

bool port_serial_setup(OutPort& port, int param) {
    struct termios t;
    // tcgetattr fails on anything but a terminal, which gives the false result; it also supplies
    // the settings that the parameter byte does not cover.
    if (port.fd < 0 || tcgetattr(port.fd, &t) != 0) return false;
    serial_termios(t, param);
    return tcsetattr(port.fd, TCSANOW, &t) == 0;
}

bool port_serial_raw(OutPort& port) {
    struct termios t;
    if (port.fd < 0 || tcgetattr(port.fd, &t) != 0) return false;
    // Output processing could, for example, turn a line feed into carriage return and line feed,
    // which would damage binary printer data.
    t.c_oflag &= ~OPOST;
    return tcsetattr(port.fd, TCSANOW, &t) == 0;
}

// With both lines raised the result is 0x30. 0 means a serial line with neither raised, so callers
// must tell it from -1.
int port_modem_status(const OutPort& port) {
    int bits = 0;
    if (port.fd < 0 || ioctl(port.fd, TIOCMGET, &bits) != 0) return -1;
    int status = 0;
    if (bits & TIOCM_DSR) status |= 0x20;
    if (bits & TIOCM_CTS) status |= 0x10;
    return status;
}

void sleep_ms(int ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in ts, so the loop sleeps only the remainder
    // and not the whole time again.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace plat
