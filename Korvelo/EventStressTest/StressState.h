#pragma once

#include "Korvelo/EventStressTest/StressAudit.h"

#include <QList>

#include <chrono>

// What the event stress run measures while it runs, and the ratings it expects to find
// at the end. Main thread only.
struct StressState
{
    using Clock = std::chrono::steady_clock;

    // A gap between two heartbeats longer than this is a stall; the normal gap is 20 ms.
    static constexpr std::chrono::milliseconds stallAbove{250};
    // The run stops itself above this footprint (GB of 10^9 bytes).
    static constexpr double memoryLimit = 16.0;

    double peakMemory = 0;
    Clock::time_point lastBeat = Clock::now();
    double worstStall = 0;
    QList<double> stalls;
    int ratings = 0;
    double worstUpdate = 0;
    StressAudit::Expected expected;
    bool done = false;

    // One heartbeat at `now`: the gap since the last one counts toward the worst stall,
    // and as a stall when over stallAbove.
    void beat(Clock::time_point now)
    {
        const double gap = std::chrono::duration<double>(now - lastBeat).count();
        if (now - lastBeat > stallAbove)
            stalls.append(gap);
        worstStall = std::max(worstStall, gap);
        lastBeat = now;
    }
};
