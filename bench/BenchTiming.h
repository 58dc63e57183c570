#pragma once

#include <chrono>

// The wall time of one piece of work, for benchmarks that time several methods in the same
// iteration and report their ratio.
namespace BenchTiming {

template<typename Work>
double secondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace BenchTiming
