#include "Korvelo/Shell/SelfTests/StallTracker.h"

#include <QList>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Clock = StallTracker::Clock;

// One watcher pass: the main thread's last beat, the time of the pass and the main
// thread's first beat after its last long gap (-1: none), all in ms from one origin.
struct Pass
{
    int beat;
    int now;
    int resumed = -1;
};

struct Expected
{
    int opened = 0; // stalls opened
    int samples = 0;
    QList<int> closed = {}; // lengths of the stalls closed, in ms
};

Expected run(const QList<Pass> &passes)
{
    const Clock::time_point origin{};
    StallTracker tracker;
    Expected seen;
    for (const Pass &pass : passes) {
        const std::optional<Clock::time_point> resumed =
            pass.resumed < 0 ? std::nullopt : std::optional(origin + std::chrono::milliseconds(pass.resumed));
        const StallTracker::Step step = tracker.pass(origin + std::chrono::milliseconds(pass.beat),
                                                     origin + std::chrono::milliseconds(pass.now), resumed);
        seen.opened += step.opened ? 1 : 0;
        seen.samples += step.sample ? 1 : 0;
        if (step.closedFrom) {
            EXPECT_EQ(*step.closedFrom - origin, std::chrono::milliseconds(1000)) << "a stall counts from its last beat";
            seen.closed.append(int(step.length.count()));
        }
    }
    return seen;
}

} // namespace

// Passes every 20 ms against a beat that stopped at 1000 ms: where stalls open, are
// sampled and close.
TEST(StallTracker, OpensSamplesOnceAndClosesByTheGap)
{
    struct Row
    {
        const char *name;
        QList<Pass> passes;
        Expected expected;
    };
    const QList<Row> rows{
        {"a-short-block-gives-one-stall-from-its-last-beat",
         {{1000, 1080}, {1000, 1120}, {1000, 1300}, {1300, 1310}}, {1, 0, {310}}},
        {"a-long-block-is-sampled-once",
         {{1000, 1200}, {1000, 2600}, {1000, 3000}, {1000, 5000}, {5000, 5010}}, {1, 1, {4010}}},
        {"a-gap-between-the-marks-neither-ends-nor-opens",
         {{1000, 1200}, {1130, 1200}, {1130, 1210}, {1200, 1230}}, {1, 0, {230}}},
        {"a-gap-of-exactly-the-marks-does-nothing", {{1000, 1100}, {1000, 1050}}, {0, 0, {}}},
        {"sampling-begins-only-above-its-mark", {{1000, 2500}, {2500, 2510}}, {1, 0, {1510}}},
        // The main thread answered at 5000 ms but the watcher was held until 7000 ms.
        {"a-late-watcher-ends-the-stall-at-the-main-threads-answer",
         {{1000, 1200}, {1000, 2600}, {6990, 7000, 5000}}, {1, 1, {4000}}},
        {"an-answer-from-before-the-stall-is-not-its-end", {{1000, 1200}, {1300, 1310, 900}}, {1, 0, {310}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Expected seen = run(row.passes);
        EXPECT_EQ(seen.opened, row.expected.opened);
        EXPECT_EQ(seen.samples, row.expected.samples);
        EXPECT_EQ(seen.closed, row.expected.closed);
    }
}

// Two long blocks with an answer between them are two stalls, each sampled.
TEST(StallTracker, EachStallIsSampledOnItsOwn)
{
    const Clock::time_point origin{};
    StallTracker tracker;
    int samples = 0;
    for (const auto &[beat, now] : {std::pair{0ms, 1600ms}, {1600ms, 1610ms}, {1610ms, 3300ms}, {3300ms, 3310ms}})
        samples += tracker.pass(origin + beat, origin + now).sample ? 1 : 0;
    EXPECT_EQ(samples, 2);
    EXPECT_FALSE(tracker.isStalled());
}
