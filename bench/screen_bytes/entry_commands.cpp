// The entry screen's commands on dictionaries of 1,000 and 32,767 entries:
// Top, End, Next at the end of a page (the page scrolls by one row) and a
// Select by entry number, each run many times on the in-memory screen.
// Printed: the median time of each command per size and the ratio of the
// large dictionary's time to the small one's, which should stay under 2
// (the commands read a page, never the table).
//
//     entry_commands [repetitions]
#include "dictionary_fixture.h"
#include "platform/screen_device_mem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Median of the run times of one command (microseconds); before runs
// untimed ahead of each timed run.
template <class Before, class Run>
double median_us(int reps, Before before, Run run) {
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        before();
        const auto a = std::chrono::steady_clock::now();
        run();
        refresh_w();
        const auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

struct Times {
    double top, end, next, select;
};

Times measure(long n, int reps) {
    make_dictionary(n);
    win_reset();
    video_reset();
    key_reset();
    mouse_reset();
    plat::mem_reset(25, 80, true);
    plat::use_mem_devices();
    open_entry_screen();
    EntryState& e = entry_state();
    Times t{};
    t.top = median_us(reps, [] { entry_op(tbl_end); }, [] { entry_op(tbl_top); });
    t.end = median_us(reps, [] { entry_op(tbl_top); }, [] { entry_op(tbl_end); });
    // Next on the last row of the page: from the first page on, each one
    // scrolls by a row.
    long at = n / 2;
    bool placed = false;
    t.next = median_us(
        reps,
        [&] {
            if (!placed || e.row != ENTRY_ROWS - 1) {
                placed = true;
                entry_op(tbl_top);
                for (int i = 0; i < ENTRY_ROWS - 1; ++i) entry_op(tbl_next);
            }
        },
        [] { entry_op(tbl_next); });
    t.select = median_us(
        reps,
        [&] {
            // The entry number typed into the search field, then Enter.
            at = (at * 7 + 13) % n + 1;
            plat::mem_type(std::to_string(at));
            plat::mem_key(13, 0x1C);
        },
        [] { entry_op(tbl_select); });
    close_entry_screen();
    interactive_end();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    Times small, large;
    {
        ScratchDir scratch;
        small = measure(1000, reps);
        // ENTRY_COMMANDS_LARGE: a large dictionary other than 32,767 (a short run).
        const char* v = std::getenv("ENTRY_COMMANDS_LARGE");
        large = measure(v && std::atol(v) > 1000 ? std::atol(v) : 32767, reps);
    }

    std::printf("%-26s %12s %12s %8s\n", "command (median, us)", "1,000", "32,767", "ratio");
    auto line = [](const char* name, double a, double b) {
        std::printf("%-26s %12.1f %12.1f %8.2f  ratio %.2f  target <= 2.00: %s\n", name, a, b, b / a, b / a,
                    b / a <= 2 ? "met" : "MISSED");
    };
    line("Top after End", small.top, large.top);
    line("End after Top", small.end, large.end);
    line("Next at a page end", small.next, large.next);
    line("Select by entry number", small.select, large.select);
    return 0;
}
