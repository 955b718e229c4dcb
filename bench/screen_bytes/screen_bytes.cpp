// How many bytes reach the terminal for typical updates of the screen: one
// character typed into a field, one cell changing away from the cursor, a
// menu bar moving one item, a full repaint.
// Each update runs as it is ("changed") and followed by a full redraw of the
// same change ("redrawn"), on a pseudo-terminal whose other end a thread
// reads and counts. Counters: bytes per update; the time is that of
// composing and sending it.
#include "screen/screen.h"
#include "counted_terminal.h"

#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>


namespace {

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

int main(int argc, char** argv) {
    const std::string c = "bytes_per_update";
    return benchratio::run(
        argc, argv,
        {benchratio::counter_ratio("entry screen, highlight one row: bytes / 100", c,
                                   "BM_EntryHighlightOneRow/redrawn:0", "", 1.0, 100.0),
         benchratio::counter_ratio("one character typed: bytes / a full redraw's", c, "BM_TypeOneCharacter/redrawn:0",
                                   "BM_TypeOneCharacter/redrawn:1", 0.1),
         benchratio::counter_ratio("entry screen, scroll one row / a full redraw", c,
                                   "BM_EntryScrollOneRow/redrawn:0/iterations:400",
                                   "BM_EntryScrollOneRow/redrawn:1/iterations:400", 0.5)});
}
