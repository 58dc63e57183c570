/*
 * Turns one heartbeat gap per pass into the step to take, keeping just the open stall's start and
 * whether it was sampled.
 */
#include "Korvelo/Shell/SelfTests/StallTracker.h"

StallTracker::Step StallTracker::pass(Clock::time_point beat, Clock::time_point now, std::optional<Clock::time_point> resumed)
{
    const auto gap = now - beat;
    Step step;
    if (gap > opensAbove && !m_start) {
        // From the last beat before the stall, not from when it was noticed.
        m_start = beat;
        m_sampled = false;
        step.opened = beat;
    }
    if (gap > samplesAbove && m_start && !m_sampled) {
        m_sampled = true;
        step.sample = true;
    } else if (gap < closesBelow && m_start) {
        step.closedFrom = *m_start;
        // With the start at 0 ms, `resumed` at 400 and `now` at 430, the length is 400; a
        // `resumed` not after the start is ignored.
        const Clock::time_point end = resumed && *resumed > *m_start ? *resumed : now;
        step.length = std::chrono::duration_cast<std::chrono::milliseconds>(end - *m_start);
        m_start.reset();
    }
    return step;
}
