// A pseudo-terminal for the screen layer whose other end a thread reads
// and counts, for the benchmarks of bytes sent per screen update. The
// terminal type is xterm-256color, or SCREEN_BYTES_TERM when set; with
// SCREEN_BYTES_DUMP set to a file name, everything the terminal is sent is
// also appended to that file, to see the bytes themselves.
#pragma once

#include "platform/screen_device.h"
#include "platform/terminal.h"
#include "screen/screen.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <thread>
#include <unistd.h>

// A terminal for the screen layer, with a reader counting what it is sent.
struct Terminal {
    int master = -1, slave = -1;
    std::atomic<long long> bytes{0};
    std::atomic<bool> stop{false};
    std::thread reader;
    std::FILE* dump = nullptr;

    Terminal() {
        const char* type = std::getenv("SCREEN_BYTES_TERM");
        ::setenv("TERM", type && *type ? type : "xterm-256color", 1);
        const char* dump_to = std::getenv("SCREEN_BYTES_DUMP");
        if (dump_to && *dump_to) dump = std::fopen(dump_to, "ab");
        ::unsetenv("NO_COLOR");
        if (!plat::open_pty(25, 80, master, slave)) std::abort();
        reader = std::thread([this] {
            char buf[65536];
            struct pollfd p = {master, POLLIN, 0};
            while (!stop) {
                if (::poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) continue;
                if (dump) std::fwrite(buf, 1, static_cast<size_t>(n), dump);
                bytes += n;
            }
        });
        plat::term_use_fds(slave, slave);
        plat::use_devices(plat::term_screen_device(), plat::term_input_device());
        init_w(25, 80);
    }
    ~Terminal() {
        end_w(0);
        plat::term_use_fds(-1, -1);
        stop = true;
        reader.join();
        ::close(slave);
        ::close(master);
        if (dump) std::fclose(dump);
    }
    // Everything sent so far, once the reader has caught up.
    long long settled() {
        long long last = -1;
        while (bytes != last) {
            last = bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return last;
    }
};

// The bytes per iteration sent since before, as the benchmark's counter.
inline void finish(benchmark::State& state, Terminal& t, long long before) {
    const long long sent = t.settled() - before;
    state.counters["bytes_per_update"] =
        benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}
