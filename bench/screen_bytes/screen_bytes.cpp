// How many bytes reach the terminal for typical updates of the screen: one
// character typed into a field, one cell changing away from the cursor, a
// menu bar moving one item, a full repaint.
// Each update runs as it is ("changed") and followed by a full redraw of the
// same change ("redrawn"), on a pseudo-terminal whose other end a thread
// reads and counts. Counters: bytes per update; the time is that of
// composing and sending it.
#include "screen/screen.h"
#include "platform/screen_device_mem.h"
#include "platform/terminal.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// A terminal for the screen layer, with a reader counting what it is sent.
struct Terminal {
    int master = -1, slave = -1;
    std::atomic<long long> bytes{0};
    std::atomic<bool> stop{false};
    std::thread reader;

    Terminal() {
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("NO_COLOR");
        if (!plat::open_pty(25, 80, master, slave)) std::abort();
        reader = std::thread([this] {
            char buf[65536];
            struct pollfd p = {master, POLLIN, 0};
            while (!stop) {
                if (::poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) bytes += n;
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

// The screen of a data-entry program: a background, a framed form with
// labels and fields, and an action bar.
const char* const menu[] = {"Add", "Change", "Delete", "Find", "Other", "Exit"};

void draw_screen() {
    fill_w(1, ' ');
    fill_h(1, 1, 12, 80, ' ');
    printf_wc(1, 1, 12, 80, "%s", "Data Dictionary");
    for (int i = 0; i < 6; ++i) put_s(2, 3 + i * 12, 5, menu[i]);
    creat_w(4, 10, 14, 60);
    fill_w(1, ' ');
    box_w(BOX_DOUBLE, 5);
    for (int r = 0; r < 10; ++r) {
        printf_w(2 + r, 3, 5, "Field %2d :", r + 1);
        put_sw(2 + r, 15, 3, 30, "");
    }
    refresh_w();
}

void finish(benchmark::State& state, Terminal& t, long long before) {
    const long long sent = t.settled() - before;
    state.counters["bytes_per_update"] =
        benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}

// Arg 0: the update as it is; 1: the same update followed by a full redraw.
void BM_TypeOneCharacter(benchmark::State& state) {
    Terminal t;
    draw_screen();
    cursor_shape(CUR_INSERT);
    const long long before = t.settled();
    int i = 0;
    for (auto _ : state) {
        const int col = 15 + i % 30;
        put_c(2, col, 3, (i / 30) % 2 ? 'a' : 'b');   // every keystroke changes its cell
        cursor_w(2, col + 1);
        if (state.range(0)) repaint_w();
        refresh_w();
        ++i;
    }
    finish(state, t, before);
}
BENCHMARK(BM_TypeOneCharacter)->ArgName("redrawn")->Arg(0)->Arg(1);

// One cell far from the last one written, with the cursor hidden: a clock
// digit or a status mark changing on its own.
void BM_OneCellElsewhere(benchmark::State& state) {
    Terminal t;
    draw_screen();
    const long long before = t.settled();
    int i = 0;
    for (auto _ : state) {
        const bool top = i % 2;
        put_c(top ? 1 : 12, top ? 2 : 58, top ? 5 : 3, (i / 2) % 2 ? 'x' : 'y');
        if (state.range(0)) repaint_w();
        refresh_w();
        ++i;
    }
    finish(state, t, before);
}
BENCHMARK(BM_OneCellElsewhere)->ArgName("redrawn")->Arg(0)->Arg(1);

void BM_MenuBarMovesOneItem(benchmark::State& state) {
    Terminal t;
    draw_screen();
    Window* form = current_w();
    const long long before = t.settled();
    int selected = 0;
    for (auto _ : state) {
        win_state().current = win_state().root;
        put_s(2, 3 + selected * 12, 5, menu[selected]);
        selected = (selected + 1) % 6;
        put_s(2, 3 + selected * 12, 2, menu[selected]);
        win_state().current = form;
        if (state.range(0)) repaint_w();
        refresh_w();
    }
    finish(state, t, before);
}
BENCHMARK(BM_MenuBarMovesOneItem)->ArgName("redrawn")->Arg(0)->Arg(1);

void BM_FullRepaint(benchmark::State& state) {
    Terminal t;
    draw_screen();
    const long long before = t.settled();
    for (auto _ : state) {
        repaint_w();
        refresh_w();
    }
    finish(state, t, before);
}
BENCHMARK(BM_FullRepaint);

}  // namespace

BENCHMARK_MAIN();
