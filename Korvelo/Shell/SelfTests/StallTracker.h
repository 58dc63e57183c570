#pragma once

#include <chrono>
#include <optional>

// The hang watch's reading of the heartbeat, one pass at a time: a gap above 0.1 s opens
// a stall from the last beat, a gap above 1.5 s samples an open stall once, and only a
// gap below 0.05 s closes it (between the two, a stall neither opens nor ends). A stall
// ends at the main thread's first beat after it, when known: the watcher may notice late
// (a busy machine, or the sampler stopping the process), and its lateness is no stall.
// Pure, so the rules can be checked without a clock.
class StallTracker
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds opensAbove{100};
    static constexpr std::chrono::milliseconds samplesAbove{1500};
    static constexpr std::chrono::milliseconds closesBelow{50};

    // What one pass asks of the watch.
    struct Step
    {
        // A stall opened at this beat.
        std::optional<Clock::time_point> opened;
        // The open stall passed the sampling mark for the first time.
        bool sample = false;
        // A stall ended: when it began (its last beat), and its whole milliseconds.
        std::optional<Clock::time_point> closedFrom;
        std::chrono::milliseconds length{0};
    };

    // `resumed`: the main thread's first beat after its last gap above the opening mark.
    Step pass(Clock::time_point beat, Clock::time_point now, std::optional<Clock::time_point> resumed = std::nullopt);

    bool isStalled() const { return m_start.has_value(); }

private:
    std::optional<Clock::time_point> m_start;
    bool m_sampled = false;
};
