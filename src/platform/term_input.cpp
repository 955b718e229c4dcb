// Terminal input: raw bytes read with poll (never a busy wait), decoded into
// key pairs and mouse reports; size changes noticed through the signal's
// self-pipe; mouse reporting switched on and off.
#include "platform/workfiles.h"
#include "platform/terminal.h"

#include "platform/term_state.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

namespace {

long long now_ms() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void size_changed(TermState& t, std::vector<InputEvent>& out) {
    char buf[64];
    while (::read(t.wake[0], buf, sizeof buf) > 0) {
    }
    struct winsize ws;
    if (t.open && ::ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        term_resized(ws.ws_row, ws.ws_col);
    InputEvent e;
    e.kind = InputKind::Resize;
    out.push_back(e);
}

// The terminal went away: put it back as far as possible and end as a hang-up does.
[[noreturn]] void hang_up() {
    term_restore();
    work_files_remove_now();
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    std::_Exit(1);
}

void term_collect(std::vector<InputEvent>& out, int timeout_ms) {
    TermState& t = term_state();
    const int fd = t.in_fd >= 0 ? t.in_fd : STDIN_FILENO;
    const size_t before = out.size();
    const long long start = now_ms();
    while (true) {
        int wait = timeout_ms;
        if (!t.decoder.pending.empty()) {
            long long left = t.pending_since_ms + ESC_DELAY_MS - now_ms();
            if (left < 0) left = 0;
            if (wait < 0 || left < wait) wait = static_cast<int>(left);
        }
        struct pollfd p[2] = {{fd, POLLIN, 0}, {t.wake[0], POLLIN, 0}};
        const int n = ::poll(p, t.wake[0] >= 0 ? 2 : 1, wait);
        if (n < 0 && errno != EINTR) hang_up();
        if (n > 0 && t.wake[0] >= 0 && (p[1].revents & POLLIN)) size_changed(t, out);
        if (n > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[4096];
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) hang_up();
            if (got > 0) {
                const int refused = t.decoder.refused;
                decode_keys(t.decoder, buf, static_cast<size_t>(got), out);
                if (t.decoder.refused != refused) term_write("\a");
                if (!t.decoder.pending.empty()) t.pending_since_ms = now_ms();
            }
        }
        if (!t.decoder.pending.empty() && now_ms() - t.pending_since_ms >= ESC_DELAY_MS)
            decode_timeout(t.decoder, out);
        if (out.size() != before) return;
        if (timeout_ms >= 0 && now_ms() - start >= timeout_ms) return;
    }
}

bool term_mouse_report(bool on) {
    TermState& t = term_state();
    if (!t.open) return false;
    if (!on) {
        if (t.mouse_on && !t.left) term_write(MOUSE_OFF);
        t.mouse_on = false;
        return false;
    }
    // Terminals that report mouse events say so in their description, or
    // are of the xterm family.
    const char* term = std::getenv("TERM");
    const bool can = !t.caps.kmous.empty() ||
                     (term && (std::strncmp(term, "xterm", 5) == 0 || std::strncmp(term, "screen", 6) == 0 ||
                               std::strncmp(term, "tmux", 4) == 0 || std::strncmp(term, "rxvt", 4) == 0));
    if (!can) return false;
    if (!t.left) term_write(MOUSE_ON);
    t.mouse_on = true;
    return true;
}

}  // namespace

InputDevice& term_input_device() {
    static InputDevice d = {"terminal", term_collect, term_mouse_report};
    return d;
}

}  // namespace plat
