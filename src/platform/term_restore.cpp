// Putting the terminal back on every exit path: at a normal end (atexit),
// and on SIGINT, SIGTERM and SIGHUP, whose handlers write bytes prepared in
// advance and reset the terminal modes with async-signal-safe calls only,
// then end the program as the signal would have. A crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) puts the terminal back the same way and then
// hands the signal to the action it had before (the default, or a
// sanitizer's report).
#include "platform/terminal.h"

#include "platform/term_state.h"
#include "platform/workfiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int exit_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int crash_count = sizeof crash_signals / sizeof crash_signals[0];

// What the signal handlers need, prepared before any signal can come: a
// fixed buffer, since a handler may not allocate.
struct RestoreState {
    char bytes[1024] = {};
    size_t len = 0;
    struct sigaction previous[3] = {};
    struct sigaction previous_winch = {};
    struct sigaction previous_crash[crash_count] = {};
    bool installed = false;
    bool atexit_done = false;
};

RestoreState& restore_state() {
    static RestoreState s;
    return s;
}

// The prepared bytes written and the saved modes set, with async-signal-
// safe calls only; false when the full screen is not showing.
bool put_back_now(const TermState& t) {
    if (!t.open || t.left) return false;
    const RestoreState& r = restore_state();
    if (r.len) (void)!::write(t.out_fd, r.bytes, r.len);
    if (t.saved_ok) ::tcsetattr(t.in_fd, TCSANOW, &t.saved);
    return true;
}

void on_exit_signal(int sig) {
    put_back_now(term_state());
    work_files_remove_now();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void on_crash_signal(int sig, siginfo_t* info, void*) {
    TermState& t = term_state();
    const RestoreState& r = restore_state();
    if (put_back_now(t)) t.left = true;
    for (int i = 0; i < crash_count; ++i)
        if (crash_signals[i] == sig) ::sigaction(sig, &r.previous_crash[i], nullptr);
    // A fault the kernel raised comes again when the instruction is run
    // again on return; a signal sent (abort, kill) is sent once more.
    const bool fault = sig != SIGABRT && info && info->si_code > 0;
    if (!fault) ::raise(sig);
}

void on_size_change(int) {
    const int saved_errno = errno;
    const int fd = term_state().wake[1];
    if (fd >= 0) (void)!::write(fd, "w", 1);
    errno = saved_errno;
}

void at_exit() { term_restore(); }

}  // namespace

void term_set_restore_bytes(const std::string& bytes) {
    RestoreState& r = restore_state();
    const size_t len = bytes.size() < sizeof r.bytes ? bytes.size() : sizeof r.bytes;
    r.len = 0;   // a handler meanwhile sends nothing rather than half of it
    std::memcpy(r.bytes, bytes.data(), len);
    r.len = len;
}

void term_install_handlers() {
    TermState& t = term_state();
    RestoreState& r = restore_state();
    if (!r.atexit_done) {
        std::atexit(at_exit);
        r.atexit_done = true;
    }
    if (r.installed) return;
    if (t.wake[0] < 0 && ::pipe2(t.wake, O_CLOEXEC | O_NONBLOCK) != 0) t.wake[0] = t.wake[1] = -1;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_exit_signal;
    for (int i = 0; i < 3; ++i) ::sigaction(exit_signals[i], &sa, &r.previous[i]);
    struct sigaction crash;
    std::memset(&crash, 0, sizeof crash);
    sigemptyset(&crash.sa_mask);
    crash.sa_sigaction = on_crash_signal;
    crash.sa_flags = SA_SIGINFO;
    for (int i = 0; i < crash_count; ++i) ::sigaction(crash_signals[i], &crash, &r.previous_crash[i]);
    sa.sa_handler = on_size_change;
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, &r.previous_winch);
    r.installed = true;
}

void term_remove_handlers() {
    RestoreState& r = restore_state();
    if (!r.installed) return;
    for (int i = 0; i < 3; ++i) ::sigaction(exit_signals[i], &r.previous[i], nullptr);
    for (int i = 0; i < crash_count; ++i) ::sigaction(crash_signals[i], &r.previous_crash[i], nullptr);
    ::sigaction(SIGWINCH, &r.previous_winch, nullptr);
    r.installed = false;
}

}  // namespace plat
