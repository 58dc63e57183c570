/*
 * Checks the shared count of picture loads: enter() raises it, leave() lowers it but not below
 * zero, and waitForQuiet() blocks its caller until it is back at zero.
 */
#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

class PictureTrafficTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The count is static and outlives each test; the last test below ends with it at 1, which
        // would keep the gate shut for whatever runs next.
        while (PictureTraffic::count() > 0)
            PictureTraffic::leave();
    }
};

} // namespace

TEST_F(PictureTrafficTest, QuietGateOpensAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    PictureTraffic::waitForQuiet();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms);
}

TEST_F(PictureTrafficTest, WaitsUntilEveryLoadHasLeft)
{
    PictureTraffic::enter();
    PictureTraffic::enter();
    PictureTraffic::leave();
    auto waiting = std::async(std::launch::async, [] { PictureTraffic::waitForQuiet(); });
    EXPECT_EQ(waiting.wait_for(150ms), std::future_status::timeout);
    PictureTraffic::leave();
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::ready);
}

TEST_F(PictureTrafficTest, LeavingMoreOftenThanEnteringKeepsTheCountAtZero)
{
    PictureTraffic::leave();
    EXPECT_EQ(PictureTraffic::count(), 0);
    PictureTraffic::enter();
    EXPECT_EQ(PictureTraffic::count(), 1);
}
