// The ratio lines of a bench: after the benchmarks have run, each line
// divides one result by another (the real time per iteration, or a counter)
// and sets it against its target, as "ratio R  target <= T: met".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace benchratio {

struct Line {
    std::string label;
    std::string top;       // the run name whose result is divided
    std::string bottom;    // the run it is divided by, times `scale` ("": by `scale` alone)
    double target = 0;     // the ratio at most
    std::string counter;   // "" for the real time per iteration, in seconds
    double scale = 1.0;
};

// A line of real times per iteration: top / (bottom * scale), or top / scale
// when bottom is "".
inline Line time_ratio(std::string label, std::string top, std::string bottom, double target, double scale = 1.0) {
    Line l;
    l.label = std::move(label);
    l.top = std::move(top);
    l.bottom = std::move(bottom);
    l.target = target;
    l.scale = scale;
    return l;
}
// The same of a counter of the two runs.
inline Line counter_ratio(std::string label, std::string counter, std::string top, std::string bottom, double target,
                          double scale = 1.0) {
    Line l = time_ratio(std::move(label), std::move(top), std::move(bottom), target, scale);
    l.counter = std::move(counter);
    return l;
}

// Runs the benchmarks as BENCHMARK_MAIN does, then prints the lines.
int run(int argc, char** argv, const std::vector<Line>& lines);

// A size from the environment variable `name` (the benches' small-size
// knobs for a short run), else `standard`.
long size(const char* name, long standard);

}  // namespace benchratio
