// Bytes sent for the entry screen's moves on a dictionary of 1,000
// entries: the highlight moving one row inside the page, a move that
// scrolls the page by one row, and Top after End. Arg 1 follows each with a
// full redraw, for comparison.
#include "dictionary_fixture.h"
#include "counted_terminal.h"

namespace {

struct EntryOnTerminal {
    ScratchDir scratch;
    Terminal t;
    EntryOnTerminal() {
        make_dictionary(1000);
        open_entry_screen();
    }
    ~EntryOnTerminal() { close_entry_screen(); }
};

void update(benchmark::State& state) {
    if (state.range(0)) repaint_w();
    refresh_w();
}

// Down and Up in turn on the first rows of the page.
void BM_EntryHighlightOneRow(benchmark::State& state) {
    EntryOnTerminal s;
    const long long before = s.t.settled();
    int i = 0;
    for (auto _ : state) {
        entry_op(i++ % 2 ? tbl_prev : tbl_next);
        update(state);
    }
    finish(state, s.t, before);
}
BENCHMARK(BM_EntryHighlightOneRow)->ArgName("redrawn")->Arg(0)->Arg(1);

// Down on the last row of the page: the page moves up by one row.
void BM_EntryScrollOneRow(benchmark::State& state) {
    EntryOnTerminal s;
    for (int i = 0; i < ENTRY_ROWS - 1; ++i) entry_op(tbl_next);
    refresh_w();
    const long long before = s.t.settled();
    for (auto _ : state) {
        entry_op(tbl_next);
        update(state);
    }
    finish(state, s.t, before);
}
BENCHMARK(BM_EntryScrollOneRow)->ArgName("redrawn")->Arg(0)->Arg(1)->Iterations(400);

// Top from the last page; the End before it is not counted.
void BM_EntryTopAfterEnd(benchmark::State& state) {
    EntryOnTerminal s;
    long long sent = 0;
    for (auto _ : state) {
        entry_op(tbl_end);
        refresh_w();
        const long long before = s.t.settled();
        entry_op(tbl_top);
        update(state);
        sent += s.t.settled() - before;
    }
    state.counters["bytes_per_update"] =
        benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EntryTopAfterEnd)->ArgName("redrawn")->Arg(0)->Arg(1)->Iterations(10);

}  // namespace
