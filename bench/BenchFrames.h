#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

// The frames of a scroll: a scroll stutters on its slowest frames, not on the typical one,
// so the figures are percentiles of each frame's wall time and of the main thread's CPU
// time, with the wall p95's ratio to the frame budget.
class BenchFrames
{
public:
    // The calling thread's CPU time so far.
    static double threadCpuMs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
    }

    void add(double wallMs, double cpuMs)
    {
        m_wall.push_back(wallMs);
        m_cpu.push_back(cpuMs);
    }

    void report(benchmark::State &state, double budgetMs) const
    {
        if (m_wall.empty())
            return;
        state.counters["wall_p50_ms"] = wallMs(0.50);
        state.counters["wall_p95_ms"] = wallMs(0.95);
        state.counters["wall_p99_ms"] = wallMs(0.99);
        state.counters["cpu_p95_ms"] = cpuMs(0.95);
        state.counters["vs_target"] = wallMs(0.95) / budgetMs;
    }

    // The frames' wall and main-thread CPU times at percentile `p` (0 to 1); some frames
    // must have been added.
    double wallMs(double p) const { return percentile(m_wall, p); }
    double cpuMs(double p) const { return percentile(m_cpu, p); }

private:
    static double percentile(std::vector<double> values, double p)
    {
        std::sort(values.begin(), values.end());
        return values[size_t(p * double(values.size() - 1))];
    }

    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};
