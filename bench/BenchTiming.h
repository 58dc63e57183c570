#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

// The wall time of one piece of work, for benchmarks that time several methods in the same
// iteration and report their ratio.
namespace BenchTiming {

// The milliseconds from `start` until now.
inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The value below which the share `p` of `values` lies; `values` must not be empty.
inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

template<typename Work>
double secondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times each of N ways of doing the same work once, in an order that turns with `round`
// so that no way always runs right after the same other one. Before each, `ready(way)`
// runs untimed (dropping the pages of the files to be read); `run(way)` is timed and
// returns false when it failed; `tidy(way)` runs untimed after it. Adds each way's time to
// `seconds`; false, and no further way run, once one failed.
template<std::size_t N, typename Ready, typename Run, typename Tidy>
bool timeInTurn(int round, std::array<double, N> &seconds, Ready ready, Run run, Tidy tidy)
{
    for (std::size_t turn = 0; turn < N; ++turn) {
        const std::size_t way = (turn + std::size_t(round)) % N;
        ready(way);
        bool done = false;
        seconds[way] += secondsOf([&] { done = run(way); });
        tidy(way);
        if (!done)
            return false;
    }
    return true;
}

} // namespace BenchTiming
