// Putting the terminal back on every exit path: at a normal end (atexit),
// and on SIGINT, SIGTERM and SIGHUP, whose handlers write bytes prepared in
// advance and reset the terminal modes with async-signal-safe calls only,
// then end the program as the signal would have.
#include "platform/terminal.h"

#include "platform/term_state.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

char restore_bytes[256];
size_t restore_len = 0;

constexpr int exit_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
struct sigaction previous_winch;
bool installed = false;
bool atexit_done = false;

void on_exit_signal(int sig) {
    TermState& t = term_state();
    if (t.open && !t.left) {
        if (restore_len) (void)!::write(t.out_fd, restore_bytes, restore_len);
        if (t.saved_ok) ::tcsetattr(t.in_fd, TCSANOW, &t.saved);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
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
    restore_len = bytes.size() < sizeof restore_bytes ? bytes.size() : sizeof restore_bytes;
    std::memcpy(restore_bytes, bytes.data(), restore_len);
}

void term_install_handlers() {
    TermState& t = term_state();
    if (!atexit_done) {
        std::atexit(at_exit);
        atexit_done = true;
    }
    if (installed) return;
    if (t.wake[0] < 0 && ::pipe2(t.wake, O_CLOEXEC | O_NONBLOCK) != 0) t.wake[0] = t.wake[1] = -1;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_exit_signal;
    for (int i = 0; i < 3; ++i) ::sigaction(exit_signals[i], &sa, &previous[i]);
    sa.sa_handler = on_size_change;
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, &previous_winch);
    installed = true;
}

void term_remove_handlers() {
    if (!installed) return;
    for (int i = 0; i < 3; ++i) ::sigaction(exit_signals[i], &previous[i], nullptr);
    ::sigaction(SIGWINCH, &previous_winch, nullptr);
    installed = false;
}

}  // namespace plat
