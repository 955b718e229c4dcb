// The report's output stream: bytes collected in text mode (each line feed
// as CR LF) and written to the device, device errors handed to the hook and
// its outcome applied.
#include "print/device.h"

#include "util/fatal.h"

#include <cstdlib>
#include <cstring>

namespace prt {

namespace {

// Pending bytes are written out once this many have gathered.
constexpr std::size_t FLUSH_AT = 64 * 1024;

bool flush_due(const DeviceState& s) { return s.out.size() >= FLUSH_AT; }

[[noreturn]] void abort_job() {
    // Abort ends the program at once, but never leaves the terminal in
    // full-screen mode.
    run_exit_hook();
    std::exit(1);
}

}  // namespace

void out_bytes(const char* data, std::size_t size) {
    DeviceState& s = dev_state();
    if (s.failed) return;
    const char* end = data + size;
    while (data < end) {
        const void* nl = std::memchr(data, '\n', std::size_t(end - data));
        if (!nl) {
            s.out.append(data, std::size_t(end - data));
            break;
        }
        const char* p = static_cast<const char*>(nl);
        s.out.append(data, std::size_t(p - data));
        s.out += "\r\n";
        data = p + 1;
    }
    if (flush_due(s)) out_flush();
}

void out_byte(char c) {
    DeviceState& s = dev_state();
    if (s.failed) return;
    if (c == '\n') s.out += '\r';
    s.out += c;
    if (flush_due(s)) out_flush();
}

void out_gathered() {
    if (flush_due(dev_state())) out_flush();
}

void out_flush() {
    DeviceState& s = dev_state();
    std::size_t done = 0;
    while (!s.failed && done < s.out.size()) {
        if (s.port.fd < 0) break;
        plat::PortError err;
        done += plat::port_write(s.port, s.out.data() + done, s.out.size() - done, err);
        if (done == s.out.size()) break;
        // A file that ran out of room is no device failure: no box, the
        // report says why.
        const CritOutcome o = s.device_error && err.code != plat::EXT_NONE ? s.device_error(err) : CRIT_FAIL;
        if (o == CRIT_ABORT) abort_job();
        if (o == CRIT_FAIL) {
            // The failure goes back to the report; the rest of this job is
            // dropped instead of meeting the same error at every write.
            s.failed = true;
            s.last_error = err;
        }
    }
    s.out.clear();
}

}  // namespace prt
