// SIGXFSZ caught, so that the file size limit fails a write with EFBIG.
#include "platform/file_size_signal.h"

#include <csignal>
#include <cstring>

namespace plat {

namespace {

void on_file_size(int) {}

}  // namespace

void catch_file_size_signal() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_file_size;
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace plat
