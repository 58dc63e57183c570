#include "Korvelo/EventStressTest/StressState.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Only a gap over a quarter of a second is a stall; every gap counts toward the worst.
TEST(StressState, AStallIsAGapOverAQuarterSecond)
{
    StressState state;
    const auto start = state.lastBeat;
    state.beat(start + 20ms);
    state.beat(start + 20ms + 250ms);
    EXPECT_TRUE(state.stalls.isEmpty());
    state.beat(start + 270ms + 400ms);
    ASSERT_EQ(state.stalls.size(), 1);
    EXPECT_DOUBLE_EQ(state.stalls.first(), 0.4);
    EXPECT_DOUBLE_EQ(state.worstStall, 0.4);
}
