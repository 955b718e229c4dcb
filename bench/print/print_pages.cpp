// Emitting full pages to a file: 1,000 pages of 66 lines of 80 columns, the
// attribute changing several times on every line (bold, underline, plain,
// and a rule in line-drawing mode), once as text through the control
// strings of an ESC/P-like printer and once as PostScript. Reports pages
// per second; the text emission should manage at least 2,000.
#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"

#include "../ratio/bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// PRINT_BENCH_PAGES: another count (a short run).
const int PAGES = int(benchratio::size("PRINT_BENCH_PAGES", 1000));

struct Dir {
    std::filesystem::path path;
    Dir() {
        char tmpl[] = "/tmp/print_bench_XXXXXX";
        path = ::mkdtemp(tmpl);
        std::ofstream(path / "prtcap") << "BEGIN(escp)\n"
                                          "BOLD_ON \\EE\nBOLD_OFF \\EF\nUNDER_ON \\E-1\nUNDER_OFF \\E-0\n"
                                          "BOX_ON \\Et1\nBOX_OFF \\Et0\nBOX1_HORIZ \\304\nBOX1_LFT_TEE \\303\n"
                                          "BOX1_RT_TEE \\264\nEND\n"
                                          "BEGIN(ps)\nPOSTSCRIPT\nNUM_LINES 66\nEND\n";
        ::setenv("PATH", path.c_str(), 1);
    }
    ~Dir() { std::filesystem::remove_all(path); }
};

// A report-like page: every line has a plain part, a bold part, an
// underlined part and a plain tail; every eighth line is a rule.
void fill_page(int page) {
    prt::clear_page();
    for (int r = 1; r <= prt::page_lines(); ++r) {
        if (r % 8 == 0) {
            prt::hline(r, 1, 0, 80);
            continue;
        }
        prt::put_fmt(r, 1, 0, "%5d %-10s", page * 100 + r, "CUSTOMER");
        prt::put_text(r, 18, prt::PA_BOLD, "NAME_OF_FIELD");
        prt::put_text(r, 32, prt::PA_UNDER, "C");
        prt::put_fmt(r, 34, 0, "%4d %2d %40s", r * 3, r % 10, "a description of the field's use");
    }
}

void run(benchmark::State& state, const char* printer) {
    Dir dir;
    const std::string out = (dir.path / "out.prn").string();
    for (auto _ : state) {
        prt::open_dev(out, "", printer);
        for (int p = 0; p < PAGES; ++p) {
            fill_page(p);
            prt::print_page();
        }
        prt::close_dev();
    }
    state.SetItemsProcessed(state.iterations() * PAGES);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations() * PAGES), benchmark::Counter::kIsRate);
    state.counters["bytes/page"] = double(std::filesystem::file_size(out)) / PAGES;
}

void BM_TextPages(benchmark::State& state) { run(state, "escp"); }
void BM_PostScriptPages(benchmark::State& state) { run(state, "ps"); }

// The page filling alone, to tell the layout from the emission.
void BM_FillOnly(benchmark::State& state) {
    Dir dir;
    prt::open_dev((dir.path / "out.prn").string(), "", "escp");
    for (auto _ : state)
        for (int p = 0; p < PAGES; ++p) fill_page(p);
    prt::close_dev();
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations() * PAGES), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TextPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostScriptPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // 2,000 text pages a second: PAGES of them in PAGES / 2,000 seconds.
    const double seconds = PAGES / 2000.0;
    return benchratio::run(
        argc, argv,
        {benchratio::time_ratio("text pages: time / that of 2,000 pages a second", "BM_TextPages", "", 1.0, seconds),
         benchratio::time_ratio("PostScript pages / text pages", "BM_PostScriptPages", "BM_TextPages", 3.0)});
}
